// SPDX-License-Identifier: MIT
// The window "Sending": the SMTP server the mail goes through instead of
// PHP's mail(), and the folder that keeps a copy of every mail. It keeps
// the settings while it is closed.
#pragma once

#include "app/SettingsWindow.h"

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace mailvane {

// The delivery options this window edits.
struct SendingOptions {
    SmtpOptions Smtp;
    std::string ArchiveDir;
};

class SendingWindow : public SettingsWindow {
    Q_OBJECT
public:
    explicit SendingWindow(QWidget* parent);

    SendingOptions Options() const;
    void Reset() override;
    QWidget* FieldWidget(InputField field) const override;

    QGroupBox* smtpGroup = nullptr;
    QLabel* smtpHostCaption = nullptr;
    QLineEdit* smtpHostEdit = nullptr;
    QLabel* smtpPortCaption = nullptr;
    // Empty: the port of the security chosen, shown as its placeholder.
    QLineEdit* smtpPortEdit = nullptr;
    QLabel* securityCaption = nullptr;
    QRadioButton* startTlsRadio = nullptr;
    QRadioButton* tlsRadio = nullptr;
    QRadioButton* noTlsRadio = nullptr;
    QLabel* smtpUserCaption = nullptr;
    QLineEdit* smtpUserEdit = nullptr;
    QLabel* passwordFileCaption = nullptr;
    // The password file on the server.
    QLineEdit* passwordFileEdit = nullptr;
    QLabel* smtpHelp = nullptr;
    QGroupBox* archiveGroup = nullptr;
    QLabel* archiveCaption = nullptr;
    // The archive folder on the server.
    QLineEdit* archiveFolderEdit = nullptr;
    QLabel* archiveHelp = nullptr;

private:
    void Show(const SendingOptions& options);
    QRadioButton* SecurityButton(SmtpSecurity security) const;
};

} // namespace mailvane
