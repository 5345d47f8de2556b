// SPDX-License-Identifier: MIT
// The recipient window "Manage emails": the list of named recipients that
// the choice mode offers, with buttons to add and delete entries. The list
// is the only store of the recipients; the build reads it from here, and
// closing the window writes a one-line summary into the main window.
#pragma once

#include "generator/FormGenerator.h"

#include <QWidget>
#include <vector>

class QCloseEvent;
class QFrame;
class QToolButton;
class QTreeWidget;

namespace mailvane {

class TForm1;

inline constexpr const char* kBlankFieldMessage =
    "You left one of the two feilds blank, please try again.";

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Created hidden, as a tool window of the main window, and registered
    // with it as the window whose list the build reads.
    explicit TForm2(TForm1& form1);
    ~TForm2() override;

    // The entries in list order, as they stand now (names renamed in place
    // included).
    std::vector<Recipient> Recipients() const;

    QFrame* Bevel1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;

    // Handlers.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void PlaceOnScreen();

    TForm1& form1_;
};

} // namespace mailvane
