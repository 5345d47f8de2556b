// SPDX-License-Identifier: MIT
// Tests of the recipient window: adding, deleting and renaming entries
// through its real prompts, the summary the main window shows, and the
// list reaching the build in choice mode.
#include "WindowFixture.h"
#include "WindowTests.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

using mailvane::TForm1;
using mailvane::TForm2;
using mailvane::test::MessageBoxSeen;
using mailvane::test::ModalDriver;
using mailvane::test::PromptSeen;

namespace {

// Each private slot runs as one QtTest test, and each *_data slot feeds rows to the slot of the
// same name without the suffix. The base fixture supplies form1_ (the main window), form2_ (the
// recipient window) and the helpers AddRecipient, ListNames, PressBuild, Path and ScriptLines.
class RecipientWindowTest : public mailvane::test::WindowFixture {
    Q_OBJECT

private slots:
    // Follows the whole path with RadioButton2 chosen: the recipient window opens without being
    // modal, two entries are added through the two prompts, closing the window fills the summary,
    // and a build is checked both in Memo1's snippet and in the saved script.
    void choiceModeFromPromptsToScript() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        // RadioButton2 is chosen before the window opens;
        // recipientsAddedInSingleModeServeTheChoiceLater shows the list reaches the build only
        // with it chosen.
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(form2_->isVisible());
        // The window must not be modal: no modal widget is active and the main window stays
        // enabled, so both can be used at once.
        QVERIFY(!form2_->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(f.isEnabled());

        PromptSeen name;
        PromptSeen address;
        {
            // ModalDriver answers the modal dialogs in the order its steps are listed, and each
            // PromptSeen records the title, label and initial text of the prompt it answered. The
            // driver lives in its own block, so it is destroyed before AddRecipient and the later
            // drivers run.
            ModalDriver driver{
                ModalDriver::AnswerPrompt(QStringLiteral("Sales"), &name),
                ModalDriver::AnswerPrompt(QStringLiteral("sales@example.com"), &address)};
            form2_->SpeedButton1->click();
            // Done must hold once the click has returned; otherwise Report's text becomes the
            // failure message.
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        // Both prompts open empty, and their titles count the steps, "1/2" and then "2/2".
        QCOMPARE(name.Title, QStringLiteral("Adding new email 1/2"));
        QCOMPARE(name.Label, QStringLiteral("Name/Description"));
        QVERIFY(name.InitialText.isEmpty());
        QCOMPARE(address.Title, QStringLiteral("Adding new email 2/2"));
        QCOMPARE(address.Label, QStringLiteral("Email address"));
        QVERIFY(address.InitialText.isEmpty());
        // The second entry goes below the first, at row 1, with its address in column 1.
        AddRecipient(QStringLiteral("Service Desk"), QStringLiteral("help@example.com"));
        QCOMPARE(form2_->ListView1->topLevelItem(1)->text(1), QStringLiteral("help@example.com"));

        // SpeedButton3 hides the recipient window and writes the summary into Edit2: each entry as
        // name<address> followed by one space, in list order, so the summary always ends in a
        // blank.
        form2_->SpeedButton3->click();
        QVERIFY(!form2_->isVisible());
        QCOMPARE(f.Edit2->text(),
                 QStringLiteral("Sales<sales@example.com> Service Desk<help@example.com> "));

        f.CheckBox1->setChecked(false);
        // The build asks where to save; SaveAs answers that dialog with a path inside the
        // temporary directory.
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        // The snippet is compared line by line, so each option must stand on a line of its own.
        const QStringList snippet = f.Memo1->toPlainText().split(QLatin1Char('\n'));
        QVERIFY(snippet.contains(QStringLiteral("<option selected>Sales</option>")));
        QVERIFY(snippet.contains(QStringLiteral("<option>Service Desk</option>")));
        // The first entry is the preselected option and the second must follow on the very next
        // line: the index of the Sales line plus 1 equals the index of the Service Desk line.
        QCOMPARE(snippet.indexOf(QStringLiteral("<option selected>Sales</option>")) + 1,
                 snippet.indexOf(QStringLiteral("<option>Service Desk</option>")));

        // In the script the entries become cases of a switch (true) on $sendto, in list order,
        // each followed by the $to line for its address.
        const QStringList script = ScriptLines(Path(dir, "contact.php"));
        QVERIFY(script.contains(QStringLiteral("switch (true)")));
        const qsizetype sales = script.indexOf(QStringLiteral("case $sendto === \"Sales\":"));
        const qsizetype desk = script.indexOf(QStringLiteral("case $sendto === \"Service Desk\":"));
        const qsizetype fallback = script.indexOf(QStringLiteral("default:"));
        // sales > 0 also requires some line before the first case; the default case must come
        // after every named one.
        QVERIFY(sales > 0 && desk > sales && fallback > desk);
        QCOMPARE(script.value(sales + 1), QStringLiteral("  $to=\"sales@example.com\";"));
        QCOMPARE(script.value(desk + 1), QStringLiteral("  $to=\"help@example.com\";"));
        // The default case falls back to the address of the first entry in the list.
        QCOMPARE(script.value(fallback + 1), QStringLiteral("  $to=\"sales@example.com\";"));
        QVERIFY(script.contains(QStringLiteral("if ($email != \"\" && "
                                               "$subject1 != \"\" && $message != \"\") {")));
        // Edit1's text must not appear anywhere in the joined script.
        QVERIFY(!script.join(QLatin1Char('\n')).contains(f.Edit1->text()));

        // Closing by the title bar rebuilds the summary too; the list stays.
        f.SpeedButton1->click();
        // Reopening shows both entries again; the list survives the close.
        QCOMPARE(ListNames(),
                 (QStringList{QStringLiteral("Sales"), QStringLiteral("Service Desk")}));
        // Edit2 is overwritten by hand, so the next check proves that close() itself wrote the
        // summary again rather than leaving the old text.
        f.Edit2->setText(QStringLiteral("changed meanwhile"));
        form2_->close();
        QCOMPARE(f.Edit2->text(),
                 QStringLiteral("Sales<sales@example.com> Service Desk<help@example.com> "));
    }

    // Each row holds the two answers and whether an entry should result; the text <cancel> makes
    // the test press Cancel on that prompt instead of typing.
    void incompleteAnswersAddNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("added");
        const QString cancel = QStringLiteral("<cancel>");
        QTest::newRow("both cancelled") << cancel << cancel << false;
        QTest::newRow("name cancelled") << cancel << QStringLiteral("a@example.com") << false;
        QTest::newRow("address cancelled") << QStringLiteral("Sales") << cancel << false;
        // Empty answers differ from cancelled ones: the prompt is accepted with no text, and still
        // nothing is added.
        QTest::newRow("both empty") << QString() << QString() << false;
        QTest::newRow("address empty") << QStringLiteral("Sales") << QString() << false;
        // A name is kept as a browser posts it, so blanks alone are no name;
        // the address is taken as typed.
        QTest::newRow("name of blanks") << QStringLiteral("   ") << QStringLiteral("a@b") << false;
        // The only row that adds an entry: a real name with an address of one blank, which is kept
        // because addresses are not trimmed.
        QTest::newRow("blank address counts")
            << QStringLiteral("Sales") << QStringLiteral(" ") << true;
    }

    void incompleteAnswersAddNothing() {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(bool, added);
        const QString cancel = QStringLiteral("<cancel>");
        // Turns a row's text into a driver step: the cancel marker becomes CancelPrompt, any other
        // text, empty included, becomes an answer.
        const auto answer = [&cancel](const QString& text) {
            return text == cancel ? ModalDriver::CancelPrompt() : ModalDriver::AnswerPrompt(text);
        };
        form2_->show();
        MessageBoxSeen seen;
        ModalDriver driver{answer(name), answer(address)};
        // Only rows that add nothing expect the error box after the prompts; PressOk closes it and
        // records its text and icon in seen.
        if (!added)
            driver.Add(ModalDriver::PressOk(&seen));
        form2_->SpeedButton1->click();
        QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        if (added) {
            QCOMPARE(form2_->ListView1->topLevelItemCount(), 1);
            // For these rows the stored name equals name.simplified(): for example "Sales" stays
            // as it is, while the address is compared exactly as typed.
            QCOMPARE(form2_->ListView1->topLevelItem(0)->text(0), name.simplified());
            QCOMPARE(form2_->ListView1->topLevelItem(0)->text(1), address);
        } else {
            // kBlankFieldMessage is the one message for every incomplete row, whether a prompt was
            // cancelled or left empty.
            QCOMPARE(seen.Text, QString::fromLatin1(mailvane::kBlankFieldMessage));
            QCOMPARE(seen.Icon, QMessageBox::Critical);
            QCOMPARE(form2_->ListView1->topLevelItemCount(), 0);
        }
    }

    // Names typed with extra blanks are stored, summarised and built the way
    // the browser will post them.
    void namesWithExtraBlanksAreKeptAsPosted() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        // Worked example: "  Dou  ble " is stored as "Dou ble", and "Sales   and    service" as
        // "Sales and service": blanks at the ends are cut and each inner run becomes one space.
        AddRecipient(QStringLiteral("  Dou  ble "), QStringLiteral("double@example.com"));
        AddRecipient(QStringLiteral("Sales   and    service"), QStringLiteral("s@example.com"));
        QCOMPARE(ListNames(),
                 (QStringList{QStringLiteral("Dou ble"), QStringLiteral("Sales and service")}));
        form2_->SpeedButton3->click();
        // The summary, and later the snippet and the script, carry only the reduced names.
        QCOMPARE(f.Edit2->text(),
                 QStringLiteral("Dou ble<double@example.com> Sales and service<s@example.com> "));

        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        const QStringList snippet = f.Memo1->toPlainText().split(QLatin1Char('\n'));
        QVERIFY(snippet.contains(QStringLiteral("<option selected>Dou ble</option>")));
        QVERIFY(snippet.contains(QStringLiteral("<option>Sales and service</option>")));
        const QStringList script = ScriptLines(Path(dir, "contact.php"));
        QVERIFY(script.contains(QStringLiteral("case $sendto === \"Dou ble\":")));
        QVERIFY(script.contains(QStringLiteral("case $sendto === \"Sales and service\":")));
    }

    // SpeedButton2 with no row selected leaves all three rows; once a real mouse click has
    // selected the middle row, it removes that row alone.
    void deleteRemovesOnlyTheSelectedRow() {
        form2_->show();
        AddRecipient(QStringLiteral("A"), QStringLiteral("a@example.com"));
        AddRecipient(QStringLiteral("B"), QStringLiteral("b@example.com"));
        AddRecipient(QStringLiteral("C"), QStringLiteral("c@example.com"));
        QTreeWidget* list = form2_->ListView1;
        list->clearSelection();
        form2_->SpeedButton2->click();
        QCOMPARE(ListNames(),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        // The click lands at the centre of the row's visual rectangle, so the selection goes
        // through the view's own mouse handling, as a user's click would.
        const QRect row = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(list->selectedItems().size(), 1);
        form2_->SpeedButton2->click();
        QCOMPARE(ListNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    }

    // After a deletion nothing is chosen: pressing the button again (the
    // focus stays on it), by mouse, Enter, Space or the list's Delete key,
    // deletes nothing more.
    void deleteTwiceDeletesOneRow_data() {
        QTest::addColumn<QString>("press");
        QTest::newRow("click") << QStringLiteral("click");
        QTest::newRow("Enter") << QStringLiteral("enter");
        QTest::newRow("Space") << QStringLiteral("space");
        QTest::newRow("Delete key") << QStringLiteral("delete");
    }

    // For each gesture, the first press deletes B; the second must find nothing selected and leave
    // A and C, which is why the same two checks hold after both rounds.
    void deleteTwiceDeletesOneRow() {
        QFETCH(QString, press);
        form2_->show();
        AddRecipient(QStringLiteral("A"), QStringLiteral("a@example.com"));
        AddRecipient(QStringLiteral("B"), QStringLiteral("b@example.com"));
        AddRecipient(QStringLiteral("C"), QStringLiteral("c@example.com"));
        // A tool window must be the active window itself to take the focus.
        form2_->activateWindow();
        // Activation comes back from the window system asynchronously, so QTRY_COMPARE keeps
        // processing events until form2_ is the active window.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(form2_));
        QTreeWidget* list = form2_->ListView1;
        QToolButton* button = form2_->SpeedButton2;
        const QRect row = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(list->selectedItems().size(), 1);
        for (int i = 0; i < 2; ++i) {
            if (press == QLatin1String("delete")) {
                // The Delete key is sent to the list itself, which must hold the focus to receive
                // it.
                list->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(list, Qt::Key_Delete);
            } else if (press == QLatin1String("click")) {
                button->click();
            } else {
                // Enter and Space act on the button only while it has the focus, which needs
                // form2_ to be the active window.
                button->setFocus(Qt::TabFocusReason);
                QVERIFY(button->hasFocus());
                QTest::keyClick(button,
                                press == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Space);
            }
            QCOMPARE(ListNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
            QVERIFY(list->selectedItems().isEmpty());
        }
    }

    // Emptying the list and pressing SpeedButton3 leaves Edit2 holding the last summary instead of
    // clearing it.
    void emptiedListLeavesTheSummaryAsItWas() {
        TForm1& f = *form1_;
        form2_->show();
        AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
        form2_->SpeedButton3->click();
        QCOMPARE(f.Edit2->text(), QStringLiteral("Sales<sales@example.com> "));
        // A disabled button ignores click(), so SpeedButton1 is enabled before it reopens the
        // window.
        f.SpeedButton1->setEnabled(true);
        f.SpeedButton1->click();
        // setCurrentItem selects the only row, so SpeedButton2 has an entry to delete.
        form2_->ListView1->setCurrentItem(form2_->ListView1->topLevelItem(0));
        form2_->SpeedButton2->click();
        QCOMPARE(form2_->ListView1->topLevelItemCount(), 0);
        form2_->SpeedButton3->click();
        QCOMPARE(f.Edit2->text(), QStringLiteral("Sales<sales@example.com> "));
    }

    // Rows choose the gesture that opens the in-place editor: a double-click, or a second,
    // separate click on a row that is already selected.
    void renamingInPlaceChangesTheNextBuild_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double-click") << true;
        QTest::newRow("click on the selected row") << false;
    }

    void renamingInPlaceChangesTheNextBuild() {
        QFETCH(bool, doubleClick);
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
        QTreeWidget* list = form2_->ListView1;
        // Returns the visible line edit in the viewport, which is the open editor; hidden ones are
        // skipped, so nullptr means no edit is open.
        const auto editor = [list]() -> QLineEdit* {
            for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        // Starts an edit on row 0 in the given column, with the gesture chosen by the row.
        const auto gesture = [list, doubleClick](int column) {
            const QPoint at = list->visualRect(list->model()->index(0, column)).center();
            // A real double-click arrives as a click followed by the double
            // click; a rename by click goes to a row that is already selected.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            if (doubleClick)
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at,
                                  QApplication::doubleClickInterval() + 50);
        };

        // The address is edited the same way.
        gesture(1);
        // The editor appears only after events are processed, hence QTRY_VERIFY.
        QTRY_VERIFY(editor() != nullptr);
        QLineEdit* addressField = editor();
        addressField->selectAll();
        QTest::keyClicks(addressField, QStringLiteral("orders@example.com"));
        QTest::keyClick(addressField, Qt::Key_Return);
        QTRY_VERIFY(editor() == nullptr);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("orders@example.com"));
        // The address is put back by hand, and the wait lasts past the double-click interval so
        // the next gesture's first click does not join the last click into a double-click.
        list->topLevelItem(0)->setText(1, QStringLiteral("sales@example.com"));
        QTest::qWait(QApplication::doubleClickInterval() + 100);

        // With the selection cleared, the gesture's first click selects the row anew, and only its
        // second click or double-click opens the editor.
        list->clearSelection();
        gesture(0);
        QTRY_VERIFY(editor() != nullptr);
        QLineEdit* field = editor();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Billing"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(editor() == nullptr);
        QCOMPARE(ListNames(), QStringList{QStringLiteral("Billing")});
        // Renaming column 0 changed the name only; the address in column 1 is unchanged.
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("sales@example.com"));

        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QVERIFY(
            f.Memo1->toPlainText().contains(QStringLiteral("<option selected>Billing</option>")));
        const QStringList script = ScriptLines(Path(dir, "contact.php"));
        QVERIFY(script.contains(QStringLiteral("case $sendto === \"Billing\":")));
        // The build reads the renamed entry, and the old name is gone from the script.
        QVERIFY(!script.contains(QStringLiteral("case $sendto === \"Sales\":")));
    }

    // A name renamed in place is kept as an added one is; renamed to
    // nothing (or to blanks alone) it keeps the name it had.
    void renamedNamesAreKeptAsAddedOnesAre_data() {
        // typed is put into the editor; kept is what the list must hold afterwards.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "Billing"
                               << "Billing";
        QTest::newRow("blanks around") << "  Billing \t"
                                       << "Billing";
        QTest::newRow("runs inside") << "Sales   and \t service"
                                     << "Sales and service";
        // A no-break space is not treated as a blank: it and the ordinary space next to it are
        // kept exactly as typed.
        QTest::newRow("no-break space is no blank") << "Sales\u00a0 team"
                                                    << "Sales\u00a0 team";
        // An empty or blank-only rename leaves the name the row had before.
        QTest::newRow("nothing") << ""
                                 << "Old name";
        QTest::newRow("blanks alone") << " \t  "
                                      << "Old name";
    }

    void renamedNamesAreKeptAsAddedOnesAre() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        AddRecipient(QStringLiteral("Old name"), QStringLiteral("old@example.com"));
        QTreeWidget* list = form2_->ListView1;
        // editItem opens the editor directly, without a mouse gesture or focus handling.
        list->editItem(list->topLevelItem(0), 0);
        QLineEdit* field = nullptr;
        QTRY_VERIFY((field = list->viewport()->findChild<QLineEdit*>()) != nullptr);
        // setText puts in the whole text at once, tabs included.
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
        // Either no line edit or only a hidden one means the edit has closed.
        QTRY_VERIFY(list->viewport()->findChild<QLineEdit*>() == nullptr ||
                    !list->viewport()->findChild<QLineEdit*>()->isVisible());
        QCOMPARE(ListNames(), QStringList{kept});
        // Summary() gives the same name<address> form as Edit2, here for one entry.
        QCOMPARE(form2_->Summary(), kept + QStringLiteral("<old@example.com> "));
        // A later rename to nothing gives back this name, not the first.
        list->topLevelItem(0)->setText(0, QString());
        QCOMPARE(ListNames(), QStringList{kept});
    }

    // Delete in the list deletes the chosen entry as "Delete email" does;
    // Escape closes the window as "Close" does, and only cancels a rename
    // while one is open.
    void deleteAndEscapeKeysInTheList() {
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        AddRecipient(QStringLiteral("A"), QStringLiteral("a@example.com"));
        AddRecipient(QStringLiteral("B"), QStringLiteral("b@example.com"));
        AddRecipient(QStringLiteral("C"), QStringLiteral("c@example.com"));
        QTreeWidget* list = form2_->ListView1;
        list->setFocus(Qt::OtherFocusReason);
        list->setCurrentItem(list->topLevelItem(1));
        // The Delete key in the focused list removes the current row, B.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(ListNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        // Nothing chosen: nothing deleted.
        list->clearSelection();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(ListNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

        list->editItem(list->topLevelItem(0), 0);
        QLineEdit* field = nullptr;
        QTRY_VERIFY((field = list->viewport()->findChild<QLineEdit*>()) != nullptr);
        field->setText(QStringLiteral("Renamed"));
        // Delete and Escape belong to the editor while it is open.
        QTest::keyClick(field, Qt::Key_Delete);
        // While the editor is open, Delete edits its text instead of removing a row, so two rows
        // remain.
        QCOMPARE(list->topLevelItemCount(), 2);
        QTest::keyClick(field, Qt::Key_Escape);
        // Escape in the editor cancels the rename only: the window stays open and the names are
        // unchanged.
        QVERIFY(form2_->isVisible());
        QCOMPARE(ListNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

        list->setFocus(Qt::OtherFocusReason);
        // With the list focused and no editor open, Escape closes the window, and the close writes
        // the summary into Edit2 as Close does.
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!form2_->isVisible());
        QCOMPARE(f.Edit2->text(), QStringLiteral("A<a@example.com> C<c@example.com> "));
        // From a button of the window too.
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        // Escape sent to SpeedButton2 closes the window as well.
        QTest::keyClick(form2_->SpeedButton2, Qt::Key_Escape);
        QVERIFY(!form2_->isVisible());
    }

    // The recipient window has the focus again after "Add email", whatever
    // came of it, also where the window manager put the main window in
    // front as the last prompt closed.
    void addEmailGivesTheFocusBackToTheRecipientWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        // errorBox tells whether an error box follows the two prompts; the first row adds an
        // entry, the others do not.
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("added") << "Sales"
                               << "sales@example.com" << false;
        QTest::newRow("address left empty") << "Sales" << QString() << true;
        QTest::newRow("name of blanks") << "   "
                                        << "sales@example.com" << true;
    }

    void addEmailGivesTheFocusBackToTheRecipientWindow() {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(bool, errorBox);
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        // Waiting until form2_ is active, not only exposed, makes the final focus check start from
        // form2_ being active.
        QVERIFY(QTest::qWaitForWindowActive(form2_));
        // As some window managers do: the main window comes to the front
        // as soon as the last dialog has gone.
        const auto mainWindowToFront = [&f](ModalDriver::Step answer) {
            return [&f, answer](QWidget* dialog) {
                answer(dialog);
                f.activateWindow();
                QCoreApplication::processEvents();
            };
        };
        // The wrap goes on the last dialog: the address prompt when no error follows, otherwise
        // the error box's OK.
        ModalDriver driver{ModalDriver::AnswerPrompt(name),
                           errorBox ? ModalDriver::AnswerPrompt(address)
                                    : mainWindowToFront(ModalDriver::AnswerPrompt(address))};
        if (errorBox)
            driver.Add(mainWindowToFront(ModalDriver::PressOk()));
        form2_->SpeedButton1->click();
        QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        QCOMPARE(form2_->ListView1->topLevelItemCount(), errorBox ? 0 : 1);
        // Whatever came of the prompts, form2_ must end active; QTRY_COMPARE gives the activation
        // time to arrive.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(form2_));
    }

    // A build refused for one recipient's name or address opens the
    // recipient window with that entry chosen and the list focused, so
    // F2 mends it at once.
    void refusedRecipientOpensTheWindowOnItsEntry_data() {
        QTest::addColumn<QString>("badName");
        QTest::addColumn<QString>("badAddress");
        // entry is the row the refused recipient ends at: 1 after Sales alone, 2 after Sales and
        // Billing.
        QTest::addColumn<int>("entry");
        QTest::newRow("address without @") << "Service"
                                           << "service mysite.example" << 1;
        // Adding a second "Sales" is accepted; only the build refuses the duplicate name.
        QTest::newRow("name already in the list") << "Sales"
                                                  << "more@example.com" << 2;
    }

    void refusedRecipientOpensTheWindowOnItsEntry() {
        QFETCH(QString, badName);
        QFETCH(QString, badAddress);
        QFETCH(int, entry);
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
        if (entry == 2)
            AddRecipient(QStringLiteral("Billing"), QStringLiteral("billing@example.com"));
        AddRecipient(badName, badAddress);
        // The window is closed first, so the later isVisible check proves that the refusal
        // reopened it.
        form2_->close();
        QVERIFY(!form2_->isVisible());

        MessageBoxSeen seen;
        ModalDriver driver{ModalDriver::PressOk(&seen)};
        // The build's refusal is one error box; PressOk closes it and records its text and icon.
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        // The message names the offending part: the address for row 1, the name for row 2.
        QVERIFY2(seen.Text.contains(entry == 1 ? badAddress : badName), qPrintable(seen.Text));
        QVERIFY(form2_->isVisible());
        QTreeWidget* list = form2_->ListView1;
        const QList<QTreeWidgetItem*> chosen = list->selectedItems();
        QCOMPARE(chosen.size(), 1);
        // Exactly the offending row is selected, and it is the current item too, so F2 edits it.
        QCOMPARE(list->indexOfTopLevelItem(chosen.first()), entry);
        QCOMPARE(list->currentItem(), chosen.first());
        // The focus reaches the list only after the window shows, hence the retry.
        QTRY_COMPARE(form2_->focusWidget(), static_cast<QWidget*>(list));
    }

    // F2 edits the current cell: the name, or after Right the address,
    // which is checked as a new one is (empty: the blank-answer error and
    // the old address back) and kept once it is sound.
    void addressEditedWithF2IsCheckedAndKept() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowActive(form2_));
        AddRecipient(QStringLiteral("Sales"), QStringLiteral("sales@example.com"));
        // An address without @ is accepted when added, so the build or an edit must catch it
        // later.
        AddRecipient(QStringLiteral("Service"), QStringLiteral("service mysite.example"));
        QTreeWidget* list = form2_->ListView1;
        const auto editor = [list]() -> QLineEdit* {
            for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        list->setFocus(Qt::OtherFocusReason);
        list->setCurrentItem(list->topLevelItem(1), 0);
        // Right moves the current column from the name to the address, and F2 then edits that
        // cell.
        QTest::keyClick(list, Qt::Key_Right);
        QCOMPARE(list->currentColumn(), 1);
        QTest::keyClick(list, Qt::Key_F2);
        QTRY_VERIFY(editor() != nullptr);
        QCOMPARE(editor()->text(), QStringLiteral("service mysite.example"));

        // Emptied: refused, and the address stays.
        {
            // The error box opens while the editor commits, so the driver is polled with
            // QTRY_VERIFY rather than checked once.
            MessageBoxSeen seen;
            ModalDriver driver{ModalDriver::PressOk(&seen)};
            editor()->clear();
            QTest::keyClick(editor(), Qt::Key_Return);
            QTRY_VERIFY(driver.Done());
            QCOMPARE(seen.Text, QString::fromLatin1(mailvane::kBlankFieldMessage));
            QCOMPARE(seen.Icon, QMessageBox::Critical);
        }
        QTRY_VERIFY(editor() == nullptr);
        // The refused edit leaves the earlier address in place.
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("service mysite.example"));

        // The list is focused again for F2; its current cell is still row 1's address.
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_F2);
        QTRY_VERIFY(editor() != nullptr);
        editor()->selectAll();
        QTest::keyClicks(editor(), QStringLiteral("service@mysite.example"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QTRY_VERIFY(editor() == nullptr);
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("service@mysite.example"));
        // The name stayed, and the build takes the mended address.
        QCOMPARE(ListNames(), (QStringList{QStringLiteral("Sales"), QStringLiteral("Service")}));
        form2_->close();
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        const QString script = ScriptLines(Path(dir, "contact.php")).join(QLatin1Char('\n'));
        QVERIFY(script.contains(QStringLiteral("\"service@mysite.example\"")));
        // Only the mended address reaches the script, and the Edit2 summary shows it as well.
        QVERIFY(!script.contains(QStringLiteral("service mysite.example")));
        QCOMPARE(f.Edit2->text(),
                 QStringLiteral("Sales<sales@example.com> Service<service@mysite.example> "));
    }

    // "Up" and "Down" (and Ctrl+Up, Ctrl+Down in the list) move the chosen
    // entry; the first one is the form's preselected choice.
    void upAndDownMoveTheChosenEntry() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowExposed(form2_));
        AddRecipient(QStringLiteral("A"), QStringLiteral("a@example.com"));
        AddRecipient(QStringLiteral("B"), QStringLiteral("b@example.com"));
        AddRecipient(QStringLiteral("C"), QStringLiteral("c@example.com"));
        QTreeWidget* list = form2_->ListView1;
        // Returns the one selected name, or an empty string when no row or several rows are
        // selected.
        const auto chosen = [list] {
            const QList<QTreeWidgetItem*> items = list->selectedItems();
            return items.size() == 1 ? items.first()->text(0) : QString();
        };
        // Nothing chosen: nothing to move.
        list->clearSelection();
        // With no selection, both move buttons are disabled.
        QVERIFY(!form2_->moveUpButton->isEnabled());
        QVERIFY(!form2_->moveDownButton->isEnabled());

        // On the last row only Up is enabled.
        list->setCurrentItem(list->topLevelItem(2));
        QVERIFY(form2_->moveUpButton->isEnabled());
        QVERIFY(!form2_->moveDownButton->isEnabled());
        form2_->moveUpButton->click();
        QCOMPARE(ListNames(), (QStringList{"A", "C", "B"}));
        // Two moves bring C from the bottom to the top, and the selection follows the entry; on
        // the first row Up is disabled and a click on it changes nothing.
        form2_->moveUpButton->click();
        QCOMPARE(ListNames(), (QStringList{"C", "A", "B"}));
        QCOMPARE(chosen(), QStringLiteral("C"));
        QVERIFY(!form2_->moveUpButton->isEnabled());
        form2_->moveUpButton->click();
        QCOMPARE(ListNames(), (QStringList{"C", "A", "B"}));
        form2_->moveDownButton->click();
        QCOMPARE(ListNames(), (QStringList{"A", "C", "B"}));

        list->setFocus(Qt::OtherFocusReason);
        // Ctrl+Down moves the selected C past B to the end, and the selection stays on C.
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(ListNames(), (QStringList{"A", "B", "C"}));
        QCOMPARE(chosen(), QStringLiteral("C"));
        // Two Ctrl+Up presses bring C back to the top.
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(ListNames(), (QStringList{"C", "A", "B"}));
        // A plain Up only moves the choice.
        QTest::keyClick(list, Qt::Key_Down);
        // The key only moved the selection from C to the next row, A; the order is unchanged.
        QCOMPARE(chosen(), QStringLiteral("A"));
        QCOMPARE(ListNames(), (QStringList{"C", "A", "B"}));

        // Closing writes the new order into Edit2, and the first entry, C, becomes the preselected
        // option in the build.
        form2_->close();
        QCOMPARE(f.Edit2->text(),
                 QStringLiteral("C<c@example.com> A<a@example.com> B<b@example.com> "));
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "contact.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        QVERIFY(f.Memo1->toPlainText().contains(QStringLiteral("<option selected>C</option>")));
    }

    // The window opens centred over the main window, and the list has the
    // keyboard.
    void opensCentredOverTheMainWindowWithTheListFocused() {
        TForm1& f = *form1_;
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.RadioButton2->click();
        f.SpeedButton1->click();
        QVERIFY(QTest::qWaitForWindowActive(form2_));
        // frameGeometry includes the window frames, so the centres of whole windows are compared;
        // manhattanLength adds the x and y gaps, and up to 4 pixels in all is allowed.
        const QPoint over = f.frameGeometry().center();
        const QPoint centre = form2_->frameGeometry().center();
        QVERIFY2((over - centre).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("main window centre %1,%2, recipient window %3,%4")
                                .arg(over.x())
                                .arg(over.y())
                                .arg(centre.x())
                                .arg(centre.y())));
        // The list gets the keyboard focus once the window is active; QTRY_COMPARE waits for that.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form2_->ListView1));
    }

    // Entries added while RadioButton2 is not chosen stay out of Memo1, yet serve the build as
    // soon as RadioButton2 is chosen, without being added again.
    void recipientsAddedInSingleModeServeTheChoiceLater() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        form2_->show();
        AddRecipient(QStringLiteral("Support"), QStringLiteral("support@example.com"));
        form2_->close();
        ModalDriver single{ModalDriver::SaveAs(Path(dir, "single.php"))};
        QVERIFY2(PressBuild(single), qPrintable(single.Report()));
        QVERIFY(!f.Memo1->toPlainText().contains(QStringLiteral("Support")));
        f.RadioButton2->click();
        ModalDriver choice{ModalDriver::SaveAs(Path(dir, "choice.php"))};
        QVERIFY2(PressBuild(choice), qPrintable(choice.Report()));
        QVERIFY(
            f.Memo1->toPlainText().contains(QStringLiteral("<option selected>Support</option>")));
    }

    // --- the prompts and the summary as a first-time user meets them ------

    void addEmailPromptsShowTheirWholeTitleAndPrompt() {
        PromptSeen first;
        PromptSeen second;
        ModalDriver driver{ModalDriver::AnswerPrompt(QStringLiteral("Sales"), &first),
                           ModalDriver::AnswerPrompt(QStringLiteral("s@example.com"), &second)};
        form2_->SpeedButton1->click();
        QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        // Both prompts must be wide enough for their title bar and label text.
        for (const PromptSeen* seen : {&first, &second}) {
            // The title bar shows "title — program" in a bold font, with the
            // window's icon and buttons beside it.
            QFont bold = form2_->font();
            bold.setBold(true);
            // The width needed is the bold text "title — display name" plus 100 pixels for the
            // icon and buttons; each label must be at least as wide as its text in form2_'s font.
            const QString shown = seen->Title + QStringLiteral(" \u2014 ") +
                                  QGuiApplication::applicationDisplayName();
            QVERIFY2(seen->Width >= QFontMetrics(bold).horizontalAdvance(shown) + 100,
                     qPrintable(QStringLiteral("%1: %2 px").arg(seen->Title).arg(seen->Width)));
            QVERIFY2(seen->LabelWidth >= form2_->fontMetrics().horizontalAdvance(seen->Label),
                     qPrintable(seen->Label));
        }
        QCOMPARE(first.Title, QStringLiteral("Adding new email 1/2"));
        QCOMPARE(second.Title, QStringLiteral("Adding new email 2/2"));
    }

    void summaryToolTipHoldsTheWholeSummary() {
        TForm1& f = *form1_;
        // Before any entry is added, Edit2 and its tooltip hold kSampleSummary.
        QCOMPARE(f.Edit2->toolTip(), QString::fromLatin1(mailvane::kSampleSummary));
        AddRecipient(QStringLiteral("Service department"), QStringLiteral("service@example.com"));
        AddRecipient(QStringLiteral("Sales department"), QStringLiteral("sales@example.com"));
        form2_->close();
        const QString whole = QStringLiteral(
            "Service department<service@example.com> Sales department<sales@example.com> ");
        QCOMPARE(f.Edit2->text(), whole);
        // This guard makes sure the tooltip is tested in a case where the field cannot show the
        // whole text.
        QVERIFY2(f.Edit2->fontMetrics().horizontalAdvance(whole) > f.Edit2->width(),
                 "the summary must be too long for its field here");
        QCOMPARE(f.Edit2->toolTip(), whole);
        f.SpeedButton3->click();
        // After SpeedButton3 on the main window, the tooltip is kSampleSummary again.
        QCOMPARE(f.Edit2->toolTip(), QString::fromLatin1(mailvane::kSampleSummary));
    }

    // The main window shows the summary of the recipient window it reads,
    // and of no other: a second recipient window, named in its place, takes
    // over the summary and the build's list, and the first one no longer
    // reaches Edit2.
    void onlyTheNamedRecipientWindowReachesTheSummary() {
        TForm1& f = *form1_;
        QCOMPARE(f.RecipientWindow(), form2_);
        TForm2* first = form2_;
        // Constructing a second TForm2 for f does not make f read it; only SetRecipientWindow
        // changes which window f reads.
        auto* second = new TForm2(f);
        QCOMPARE(f.RecipientWindow(), first);
        f.SetRecipientWindow(second);
        QCOMPARE(f.RecipientWindow(), second);

        // form2_ still points at the first window, so this entry goes there, and closing it leaves
        // Edit2 at the sample summary.
        AddRecipient(QStringLiteral("Old"), QStringLiteral("old@example.com"));
        first->close();
        QCOMPARE(f.Edit2->text(), QString::fromLatin1(mailvane::kSampleSummary));

        // form2_ is pointed at the second window, so AddRecipient works on that one.
        form2_ = second;
        AddRecipient(QStringLiteral("New"), QStringLiteral("new@example.com"));
        QCOMPARE(second->Summary(), QStringLiteral("New<new@example.com> "));
        second->close();
        QCOMPARE(f.Edit2->text(), QStringLiteral("New<new@example.com> "));
        // CurrentInputs takes its recipients from the second window too: exactly one entry, with
        // its address.
        const std::vector<mailvane::Recipient> read = f.CurrentInputs().Recipients;
        QCOMPARE(read.size(), std::size_t(1));
        QCOMPARE(read[0].Address, std::string("new@example.com"));
    }
};

} // namespace

// Returns a new instance owned by the caller; the .moc include below is needed because this
// Q_OBJECT class is defined in a source file.
std::unique_ptr<QObject> mailvane::test::MakeRecipientWindowTest() {
    return std::make_unique<RecipientWindowTest>();
}

#include "RecipientWindowTest.moc"
