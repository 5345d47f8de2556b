// SPDX-License-Identifier: MIT
// The main window's page "Delivery": the options that help the mail arrive,
// each with a line of help under it, and the row "More settings" whose
// buttons open the settings windows (the main window connects them).
#pragma once

#include "app/WindowParts.h"
#include "generator/FormGenerator.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace mailvane {

class DeliveryPage : public QWidget {
    Q_OBJECT
public:
    explicit DeliveryPage(const DesignScale& d);

    // The options on this page; the server and the archive are the
    // Sending window's and stay as they are by default here.
    DeliveryOptions Options() const;
    // Empties the fields and clears the boxes.
    void Reset();
    // The control that edits `field`, or none where it is not on this page.
    QWidget* FieldWidget(InputField field) const;

    QFrame* deliveryBevel = nullptr;
    QGroupBox* senderGroup = nullptr;
    QLabel* senderCaption = nullptr;
    QLineEdit* senderAddressEdit = nullptr;
    QLabel* senderHelp = nullptr;
    QGroupBox* mailAndFormGroup = nullptr;
    QCheckBox* utf8CheckBox = nullptr;
    QLabel* utf8Help = nullptr;
    QCheckBox* spamTrapCheckBox = nullptr;
    QLabel* spamTrapHelp = nullptr;
    QCheckBox* modernHtmlCheckBox = nullptr;
    QLabel* modernHtmlHelp = nullptr;
    QGroupBox* thankYouGroup = nullptr;
    QLabel* thankYouCaption = nullptr;
    QLineEdit* thankYouEdit = nullptr;
    QLabel* thankYouHelp = nullptr;
    // The robot, the sending and the fields settings have windows of their
    // own, opened from one row: a fourth tab would not fit beside the
    // three, nor more than one row on this page. What each holds is the
    // button's tip.
    QGroupBox* moreSettingsGroup = nullptr;
    QToolButton* robotsButton = nullptr;
    QToolButton* sendingButton = nullptr;
    QToolButton* fieldsButton = nullptr;
};

} // namespace mailvane
