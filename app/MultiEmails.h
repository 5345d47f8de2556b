// SPDX-License-Identifier: MIT
// The recipient window "Manage emails": the list of named recipients that
// the choice mode offers, with buttons to add, delete and move entries;
// names and addresses are edited in place. The list is the only store of
// the recipients; the build reads it from here, and closing the window
// announces the list's one-line summary.
#pragma once

#include "generator/FormGenerator.h"

#include <QWidget>
#include <vector>

class QCloseEvent;
class QFrame;
class QKeyEvent;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mailvane {

inline constexpr const char* kBlankFieldMessage =
    "You left one of the two feilds blank, please try again.";

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Created hidden, as a tool window of `parent` (the main window, which
    // takes it as the window whose list the build reads).
    explicit TForm2(QWidget& parent);
    ~TForm2() override;

    // The entries in list order, as they stand now (names renamed in place
    // included).
    std::vector<Recipient> Recipients() const;

    // The list in one line, "name<address> " for each entry in list order,
    // names as the form's options will post them.
    QString Summary() const;

    QFrame* Bevel1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    // Move the chosen entry one place up or down (the first entry is the
    // form's preselected one).
    QToolButton* moveUpButton = nullptr;
    QToolButton* moveDownButton = nullptr;

    // Shows the window in front with entry `index` chosen and the list
    // focused, as after a refusal that is about that entry.
    void ShowEntry(int index);

    // Handlers.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void FormClose();
    // A name renamed in place: kept as an added one is (see
    // NormaliseOptionText); renamed to nothing, it keeps its old name. An
    // address edited in place is checked as an added one is: left empty,
    // the error of an empty answer is shown and the old address stays.
    void ListView1Edited(QTreeWidgetItem* item, int column);
    void moveUpButtonClick();
    void moveDownButtonClick();

    void setVisible(bool visible) override;

signals:
    // Sent as the window closes with entries in its list (closing it with
    // an emptied list leaves the last summary standing).
    void SummaryChanged(const QString& summary);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window, as "Close" does.
    void keyPressEvent(QKeyEvent* event) override;
    // Delete in the list deletes the chosen entry, as "Delete email" does;
    // Ctrl+Up and Ctrl+Down move it, as "Up" and "Down" do.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // The columns as wide as the drawn layout or their captions need, and
    // the list as wide as the columns.
    void SizeColumns();
    // Moves the chosen entry `by` places, keeping it chosen.
    void MoveChosen(int by);
    // Up and Down answer only where there is somewhere to move to.
    void UpdateMoveButtons();
    // Adds one entry from the two prompts of "Add email".
    void AddEmail();

    bool renaming_ = false;
    bool sized_ = false;
};

} // namespace mailvane
