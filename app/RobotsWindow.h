// SPDX-License-Identifier: MIT
// The window "Robots": the layers that keep robots' posts from becoming
// mail (least time on the page, most links, most emails an hour, the
// counters' folder, the allowed sites, the trusted proxies, the page
// script's own file) and the address kept off the
// confirmation page. It keeps the settings while it is closed.
#pragma once

#include "app/SettingsWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace mailvane {

class RobotsWindow : public SettingsWindow {
    Q_OBJECT
public:
    explicit RobotsWindow(QWidget* parent);

    // The robot layers as the fields hold them (the key is the build's).
    RobotOptions Options() const;
    void Reset() override;
    QWidget* FieldWidget(InputField field) const override;

    QGroupBox* robotChecksGroup = nullptr;
    QLabel* minSecondsCaption = nullptr;
    QLineEdit* minSecondsEdit = nullptr;
    QLabel* minSecondsHelp = nullptr;
    QLabel* maxLinksCaption = nullptr;
    QLineEdit* maxLinksEdit = nullptr;
    QLabel* maxLinksHelp = nullptr;
    QLabel* rateLimitCaption = nullptr;
    QLineEdit* rateLimitEdit = nullptr;
    QLabel* rateLimitHelp = nullptr;
    QGroupBox* countersGroup = nullptr;
    QLabel* countersCaption = nullptr;
    QLineEdit* countersFolderEdit = nullptr;
    QLabel* countersHelp = nullptr;
    QGroupBox* allowedSitesGroup = nullptr;
    QLabel* allowedSitesCaption = nullptr;
    // The sites, a space between them.
    QLineEdit* allowedSitesEdit = nullptr;
    QLabel* allowedSitesHelp = nullptr;
    QGroupBox* trustedProxiesGroup = nullptr;
    QLabel* trustedProxiesCaption = nullptr;
    // The proxies' ADDRESS[/PREFIX], a space between them.
    QLineEdit* trustedProxiesEdit = nullptr;
    QLabel* trustedProxiesHelp = nullptr;
    QGroupBox* scriptFileGroup = nullptr;
    QLabel* scriptFileCaption = nullptr;
    QLineEdit* scriptFileEdit = nullptr;
    QLabel* scriptFileHelp = nullptr;
    QGroupBox* confirmationGroup = nullptr;
    QCheckBox* hideAddressCheckBox = nullptr;
    QLabel* hideAddressHelp = nullptr;

private:
    void Show(const RobotOptions& options);
};

} // namespace mailvane
