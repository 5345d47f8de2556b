// SPDX-License-Identifier: MIT
// Tests of the Fields window: its controls and layout (run again at a
// device pixel ratio of 2), that it is made only when first opened from
// the Delivery page, fields added, edited, moved and removed through its
// real field dialog with the mouse and with the keyboard only, consent,
// language, texts and attachments as the build gets them, "Reset", the
// refusals that open it on their control, and that it fits small screens
// (run again on them).
#include "LayoutChecks.h"
#include "WindowFixture.h"
#include "WindowTests.h"
#include "app/FieldEditor.h"
#include "generator/Attachments.h"
#include "generator/KeptKeys.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <utility>

using mailvane::FieldEditor;
using mailvane::FieldsOptions;
using mailvane::FieldsWindow;
using mailvane::FormOptions;
using mailvane::InputField;
using mailvane::TForm1;
using mailvane::test::MessageBoxSeen;
using mailvane::test::ModalDriver;

namespace {

// Fills in the field dialog with the mouse's help and presses OK; the name
// it made from the label is kept in `madeName`.
ModalDriver::Step FillField(const QString& type, const QString& label, bool required,
                            const QString& choices, QString* madeName = nullptr) {
    // The step captures everything by value, so `madeName` must still point at a live QString when
    // the dialog opens. Choices are typed only while the choices box is enabled, so a type without
    // choices ignores `choices`. Each choice is followed by Return so that it ends up on a line of
    // its own.
    return [=](QWidget* dialog) {
        // qobject_cast gives nullptr when the modal is some other dialog. QVERIFY then returns
        // from the step only, and the driver reports that in its report.
        auto* editor = qobject_cast<FieldEditor*>(dialog);
        QVERIFY(editor != nullptr);
        editor->typeBox->setCurrentText(type);
        QTest::keyClicks(editor->labelEdit, label);
        // The name is read right after the label is typed and before anything else is set, so it
        // is the name the dialog made from the label alone, for example "topic_of_the_order" from
        // "Topic of the order".
        if (madeName != nullptr)
            *madeName = editor->nameEdit->text();
        editor->requiredBox->setChecked(required);
        // A "text" field leaves this box disabled. The ignored string passed for it in the build
        // test is never typed.
        if (editor->choicesEdit->isEnabled()) {
            for (const QString& choice : choices.split(QLatin1Char('\n'))) {
                QTest::keyClicks(editor->choicesEdit, choice);
                QTest::keyClick(editor->choicesEdit, Qt::Key_Return);
            }
        }
        // OK accepts the dialog, which ends the modal and hands control back to the click that
        // opened it.
        editor->buttons->button(QDialogButtonBox::Ok)->click();
    };
}

// The table's row of the text `key`.
int TextRow(const FieldsWindow& w, const char* key) {
    // The key is kept in column 0 under kTextKeyRole, not shown as text. A linear search over all
    // rows gives the first match, or -1 when no row holds the key.
    for (int r = 0; r < w.textTable->rowCount(); ++r)
        if (w.textTable->item(r, 0)->data(FieldsWindow::kTextKeyRole).toString() ==
            QLatin1String(key))
            return r;
    // -1 means no row holds `key`.
    return -1;
}

// True when the window holds no field, consent, language or text (Form.Any() is false) and nothing
// of the attachments is set. These are the defaults a fresh window and "Reset" both give.
bool NothingOfTheOwners(const FieldsOptions& options) {
    return !options.Form.Any() && !options.Attachments.Enabled() &&
           options.Attachments.SizeKb.empty() && options.Attachments.Types.empty();
}

// Every slot works on the fixture's main window `form1_`. The fields window hangs off it in
// `fieldsWindow`, and some slots check it is not yet made.
class FieldsWindowTest : public mailvane::test::WindowFixture {
    Q_OBJECT

private:
    // Get() makes the window when it does not exist yet. A window that fails to become active only
    // gives a warning, so the test still runs and fails on its own checks instead.
    FieldsWindow& Opened() {
        FieldsWindow& w = form1_->fieldsWindow.Get();
        w.Open();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("the Fields window did not become active");
        return w;
    }

    // The names come from `fieldsWindow.Current()`, the options the main window sees, and not from
    // the texts in the list widget. So each comparison also proves the change reached the main
    // window.
    QStringList ListedNames() const {
        QStringList names;
        for (const mailvane::FormField& field : form1_->fieldsWindow.Current().Form.Fields)
            names << QString::fromStdString(field.Name);
        return names;
    }

    // Every control the layout check must find inside the window's frame, with the window's own
    // object name first.
    static QStringList ControlNames() {
        return {QStringLiteral("FieldsWindow"),
                QStringLiteral("closeButton"),
                QStringLiteral("fieldsPage"),
                QStringLiteral("pageBevel"),
                QStringLiteral("ownFieldsGroup"),
                QStringLiteral("fieldList"),
                QStringLiteral("addFieldButton"),
                QStringLiteral("editFieldButton"),
                QStringLiteral("removeFieldButton"),
                QStringLiteral("fieldUpButton"),
                QStringLiteral("fieldDownButton"),
                QStringLiteral("ownFieldsHelp"),
                QStringLiteral("consentGroup"),
                QStringLiteral("consentCaption"),
                QStringLiteral("consentEdit"),
                QStringLiteral("consentLinkCaption"),
                QStringLiteral("consentLinkEdit"),
                QStringLiteral("consentHelp"),
                QStringLiteral("languageGroup"),
                QStringLiteral("languageCaption"),
                QStringLiteral("languageBox"),
                QStringLiteral("textsCaption"),
                QStringLiteral("textTable"),
                QStringLiteral("textsHelp"),
                QStringLiteral("attachmentsGroup"),
                QStringLiteral("attachmentCountCaption"),
                QStringLiteral("attachmentCountEdit"),
                QStringLiteral("attachmentCountHelp"),
                QStringLiteral("attachmentSizeCaption"),
                QStringLiteral("attachmentSizeEdit"),
                QStringLiteral("attachmentSizeHelp"),
                QStringLiteral("attachmentTypesCaption"),
                QStringLiteral("attachmentTypesEdit"),
                QStringLiteral("attachmentTypesHelp")};
    }

    // Adds one field through the real dialog, pressing Add.
    void AddThroughDialog(FieldsWindow& w, ModalDriver::Step step) {
        // The driver is armed before the click because the click opens a modal dialog and only
        // returns once it closes. The driver runs `step` on that dialog while the click is
        // blocked.
        ModalDriver driver{std::move(step)};
        w.addButton->click();
        QVERIFY2(driver.Done(), qPrintable(driver.Report()));
    }

private slots:
    // One row per control: its object name, its class and the caption it must show. An empty
    // caption is given for controls that have no text.
    void fieldsControlsHaveTheirNamesKindsAndCaptions_data() {
        mailvane::test::ControlTableColumns();
        const auto row = mailvane::test::ControlRow;
        row("FieldsWindow", "QDialog", "");
        row("closeButton", "QToolButton", "Close");
        row("ownFieldsGroup", "QGroupBox", "Your own fields");
        row("fieldList", "QListWidget", "");
        row("addFieldButton", "QPushButton", "Add...");
        row("editFieldButton", "QPushButton", "Edit...");
        row("removeFieldButton", "QPushButton", "Remove");
        row("fieldUpButton", "QPushButton", "Up");
        row("fieldDownButton", "QPushButton", "Down");
        row("ownFieldsHelp", "QLabel",
            "After Subject, in this order. Needs Modern html on the Delivery page.");
        row("consentGroup", "QGroupBox", "Consent");
        row("consentCaption", "QLabel", "Text");
        row("consentEdit", "QLineEdit", "");
        row("consentLinkCaption", "QLabel", "Link");
        row("consentLinkEdit", "QLineEdit", "");
        row("consentHelp", "QLabel",
            "A box the visitor must tick; the email records it and the time.");
        row("languageGroup", "QGroupBox", "Language");
        row("languageCaption", "QLabel", "Form in");
        row("languageBox", "QComboBox", "");
        row("textsCaption", "QLabel", "Texts");
        row("textTable", "QTableWidget", "");
        row("textsHelp", "QLabel",
            "Change any text the visitor reads; the others follow the language.");
        row("attachmentsGroup", "QGroupBox", "Attachments");
        row("attachmentCountCaption", "QLabel", "Files");
        row("attachmentCountEdit", "QLineEdit", "");
        row("attachmentCountHelp", "QLabel", "most in one email, 1 to 10; empty: none");
        row("attachmentSizeCaption", "QLabel", "kB each");
        row("attachmentSizeEdit", "QLineEdit", "");
        row("attachmentSizeHelp", "QLabel", "most kB of one file; empty: 5120");
        row("attachmentTypesCaption", "QLabel", "Types");
        row("attachmentTypesEdit", "QLineEdit", "");
        row("attachmentTypesHelp", "QLabel",
            "File endings, a comma between them. The server checks every file.");
    }

    // The window itself is found by its own object name and every other control by findChild, so a
    // renamed control fails here by name.
    void fieldsControlsHaveTheirNamesKindsAndCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        FieldsWindow& w = form1_->fieldsWindow.Get();
        QWidget* widget = name == w.objectName() ? &w : w.findChild<QWidget*>(name);
        mailvane::test::CheckControl(widget, name, kind, caption);
    }

    void layoutFieldsWindowShowsItsPageWhole() {
        TForm1& f = *form1_;
        // The Delivery page must be current, because the frame check opens the window from that
        // page's Fields button.
        f.PageControl1->setCurrentWidget(f.deliveryPage);
        FieldsWindow& w = f.fieldsWindow.Get();
        mailvane::test::CheckSettingsWindowFrame(w, f.deliveryPage->fieldsButton,
                                                 QStringLiteral("Fields"), ControlNames());
        // When the frame check has failed, the geometry below is not worth checking.
        if (QTest::currentTestFailed())
            return;
        // The four groups are stacked top to bottom with no overlap; each one ends above the next
        // one's top.
        QVERIFY(w.ownFieldsGroup->geometry().bottom() < w.consentGroup->geometry().top());
        QVERIFY(w.consentGroup->geometry().bottom() < w.languageGroup->geometry().top());
        QVERIFY(w.languageGroup->geometry().bottom() < w.attachmentsGroup->geometry().top());
        // The buttons beside the list, top to bottom in their order.
        QVERIFY(w.fieldList->geometry().right() < w.addButton->geometry().left());
        QPushButton* const buttons[] = {w.addButton, w.editButton, w.removeButton, w.upButton,
                                        w.downButton};
        // The loop starts at 1 so that each button is compared with the one above it: Add, Edit,
        // Remove, Up, Down.
        for (std::size_t i = 1; i < std::size(buttons); ++i)
            QVERIFY(buttons[i - 1]->geometry().bottom() < buttons[i]->geometry().top());
        // Every text has its row, the English wording read-only beside the
        // editable one, the key only in the tips.
        QCOMPARE(static_cast<std::size_t>(w.textTable->rowCount()), mailvane::EnglishTexts().Count);
        // Column 0 holds the read-only English wording and column 1 the editable wording.
        QVERIFY(!(w.textTable->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(w.textTable->item(0, 1)->flags() & Qt::ItemIsEditable);
        int row = 0;
        for (const mailvane::TextEntry& entry : mailvane::EnglishTexts()) {
            const QString key = QString::fromLatin1(entry.Key);
            QCOMPARE(w.textTable->item(row, 0)->text(), QString::fromUtf8(entry.Text));
            QCOMPARE(w.textTable->item(row, 0)->toolTip(), key);
            QCOMPARE(w.textTable->item(row, 1)->toolTip(), key);
            // The English column must show real wording, never the key itself, even though the key
            // is in its tooltip.
            QVERIFY2(w.textTable->item(row, 0)->text() != key, entry.Key);
            ++row;
        }
        QCOMPARE(w.textTable->horizontalHeaderItem(0)->text(), QStringLiteral("English"));
        // More than a handful of rows in view at once.
        QVERIFY(w.textTable->viewport()->height() >= 6 * w.textTable->rowHeight(0));
        // Twelve languages, with English first under the code "en". The keyboard test relies on
        // Arabic being the last.
        QCOMPARE(w.languageBox->count(), 12);
        QCOMPARE(w.languageBox->itemData(0).toString(), QStringLiteral("en"));
    }

    // Nothing of the window exists until it is first opened; a build
    // before that reads the defaults, which are what the window shows once
    // made; opened again, it is the same window with what was typed.
    void fieldsWindowIsMadeWhenFirstOpened() {
        TForm1& f = *form1_;
        // Before any opening, neither the window nor any of its controls exists as a child of the
        // main window.
        QVERIFY(f.fieldsWindow.IfMade() == nullptr);
        QVERIFY(f.findChild<QWidget*>(QStringLiteral("FieldsWindow")) == nullptr);
        QVERIFY(f.findChild<QWidget*>(QStringLiteral("textTable")) == nullptr);
        // A build read now takes the defaults without making the window.
        const mailvane::BuildInputs before = f.CurrentInputs();
        QVERIFY(!before.Form.Any());
        QVERIFY(!before.Attachments.Enabled());
        // SpeedButton3 is the main window's "Reset", as the build test shows; resetting must not
        // make the window either.
        f.SpeedButton3->click();
        QVERIFY(f.fieldsWindow.IfMade() == nullptr);

        f.PageControl1->setCurrentWidget(f.deliveryPage);
        // Only this button makes the window.
        f.deliveryPage->fieldsButton->click();
        FieldsWindow* made = f.fieldsWindow.IfMade();
        QVERIFY(made != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(made));
        QVERIFY(NothingOfTheOwners(made->Options()));
        // A value typed now must still be there when the window is opened again.
        made->attachmentCountEdit->setText(QStringLiteral("2"));
        made->closeButton->click();
        QVERIFY(!made->isVisible());
        f.deliveryPage->fieldsButton->click();
        // The second press shows the same window object rather than making a new one, and only one
        // FieldsWindow child exists.
        QCOMPARE(f.fieldsWindow.IfMade(), made);
        QCOMPARE(f.findChildren<FieldsWindow*>().size(), 1);
        QCOMPARE(made->attachmentCountEdit->text(), QStringLiteral("2"));
        // The other settings windows are not made along with it.
        QVERIFY(f.robotsWindow.IfMade() == nullptr);
        QVERIFY(f.sendingWindow.IfMade() == nullptr);
    }

    // Fields, consent, language, one text and the attachments reach the
    // main window's build as set; the build takes them and the snippet
    // shows them; "Reset" on the main window puts back the defaults.
    void fieldsWindowGivesTheBuildTheOwnersForm() {
        TForm1& f = *form1_;
        FieldsWindow& w = Opened();
        QString madeName;
        {
            // One driver with two steps serves the two Add presses in order, one step per dialog.
            ModalDriver driver{FillField(QStringLiteral("select"),
                                         QStringLiteral("Topic of the order"), true,
                                         QStringLiteral("Order\nReturn & refund"), &madeName),
                               FillField(QStringLiteral("text"), QStringLiteral("Order no."), false,
                                         QStringLiteral("ignored: a text field has no choices"))};
            w.addButton->click();
            w.addButton->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        // The name is made lower case with underscores between the words.
        QCOMPARE(madeName, QStringLiteral("topic_of_the_order"));
        QCOMPARE(ListedNames(), QStringList({"topic_of_the_order", "order_no"}));
        // The new field becomes the current row. Being the last row, it has Down disabled.
        QCOMPARE(w.fieldList->currentRow(), 1);
        QVERIFY(!w.downButton->isEnabled());
        // Up swaps the two fields, and the selection follows the field to row 0.
        w.upButton->click();
        QCOMPARE(ListedNames(), QStringList({"order_no", "topic_of_the_order"}));
        QCOMPARE(w.fieldList->currentRow(), 0);

        // Editing keeps the name the field has, whatever its new label.
        w.fieldList->setCurrentRow(0);
        {
            ModalDriver driver{[](QWidget* dialog) {
                auto* editor = qobject_cast<FieldEditor*>(dialog);
                QVERIFY(editor != nullptr);
                QCOMPARE(editor->labelEdit->text(), QStringLiteral("Order no."));
                QVERIFY(!editor->choicesEdit->isEnabled());
                // end(false) puts the cursor after the label without selecting it, so the typed
                // words are appended to the label rather than replacing it.
                editor->labelEdit->end(false);
                QTest::keyClicks(editor->labelEdit, QStringLiteral(" (from the mail)"));
                editor->requiredBox->setChecked(true);
                editor->buttons->button(QDialogButtonBox::Ok)->click();
            }};
            w.editButton->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QTest::keyClicks(w.consentEdit, QStringLiteral("I agree that my details are kept."));
        QTest::keyClicks(w.consentLinkEdit, QStringLiteral("/privacy.html"));
        // Languages are picked by the code kept as item data, not by the shown name.
        w.languageBox->setCurrentIndex(w.languageBox->findData(QStringLiteral("de")));
        QTableWidgetItem* buttonText = w.textTable->item(TextRow(w, "button_send"), 1);
        // Switching to German fills the editable column with the German wording. A text that is
        // still the language's own is not bold.
        QCOMPARE(buttonText->text(), QStringLiteral("Senden"));
        QVERIFY(!buttonText->font().bold());
        buttonText->setText(QStringLiteral("Bestellen"));
        // Editing a text makes it bold, which marks it as the owner's wording.
        QVERIFY(buttonText->font().bold());
        QTest::keyClicks(w.attachmentCountEdit, QStringLiteral("2"));
        // The spaces around the size are typed on purpose; the build gets "2048" trimmed.
        QTest::keyClicks(w.attachmentSizeEdit, QStringLiteral(" 2048 "));
        QTest::keyClicks(w.attachmentTypesEdit, QStringLiteral("pdf,png"));
        // Closing the window does not clear it: the main window reads the options afterwards.
        w.closeButton->click();

        const mailvane::BuildInputs in = f.CurrentInputs();
        const FormOptions& form = in.Form;
        // The order is the one left after Up, so "order_no" comes first.
        QCOMPARE(form.Fields.size(), 2u);
        QCOMPARE(QString::fromStdString(form.Fields[0].Label),
                 QStringLiteral("Order no. (from the mail)"));
        QCOMPARE(form.Fields[0].Name, std::string("order_no"));
        QVERIFY(form.Fields[0].Required);
        // A text field carries no choices even though the dialog once had some text offered for
        // them.
        QVERIFY(form.Fields[0].Choices.empty());
        QCOMPARE(form.Fields[1].Type, std::string("select"));
        QCOMPARE(form.Fields[1].Choices, std::vector<std::string>({"Order", "Return & refund"}));
        QCOMPARE(form.Consent, std::string("I agree that my details are kept."));
        QCOMPARE(form.ConsentLink, std::string("/privacy.html"));
        QCOMPARE(form.Language, std::string("de"));
        // Only the text that differs from the language's own.
        QCOMPARE(form.Texts.size(), 1u);
        QCOMPARE(form.Texts[0].first, std::string("button_send"));
        QCOMPARE(form.Texts[0].second, std::string("Bestellen"));
        QCOMPARE(in.Attachments.Count, std::string("2"));
        QCOMPARE(in.Attachments.SizeKb, std::string("2048"));
        QCOMPARE(in.Attachments.Types, std::string("pdf,png"));

        // What the window holds builds, and shows in the snippet.
        mailvane::BuildInputs modern = in;
        // Fields of the owner's are refused without modern HTML (see the refusal test), so it is
        // switched on here for the build.
        modern.Delivery.ModernHtml = true;
        // FirstRefusal gives an empty optional when nothing would be refused.
        QVERIFY(!mailvane::FirstRefusal(modern));
        std::string snippet;
        for (const std::string& line : mailvane::BuildFormSnippet(modern, "contact.php"))
            snippet += line + "\n";
        // The owner's button text is used, "&" is escaped in the option value, a dot is put before
        // each type, and attachments make the form multipart.
        QVERIFY(snippet.find("value=\"Bestellen\"") != std::string::npos);
        QVERIFY(snippet.find("<option value=\"Return &amp; refund\">") != std::string::npos);
        QVERIFY(snippet.find("enctype=\"multipart/form-data\"") != std::string::npos);
        QVERIFY(snippet.find("accept=\".pdf,.png\"") != std::string::npos);

        // Back to English: the owner's wording stays, the rest follows.
        w.languageBox->setCurrentIndex(0);
        // The owner's wording survives the change of language and stays the single stored text.
        QCOMPARE(buttonText->text(), QStringLiteral("Bestellen"));
        QCOMPARE(f.CurrentInputs().Form.Texts.size(), 1u);
        // Typed back as the language has it, the text is the language's.
        buttonText->setText(
            QString::fromStdString(mailvane::FormText(FormOptions{}, "button_send")));
        QVERIFY(!buttonText->font().bold());
        QVERIFY(f.CurrentInputs().Form.Texts.empty());

        // Row 0 is "order_no" after the earlier Up.
        w.fieldList->setCurrentRow(0);
        w.removeButton->click();
        QCOMPARE(ListedNames(), QStringList({"topic_of_the_order"}));
        // "Reset" clears the window's controls and the main window's copy alike, and puts the
        // language back to English.
        f.SpeedButton3->click();
        QVERIFY(NothingOfTheOwners(w.Options()));
        QVERIFY(NothingOfTheOwners(f.fieldsWindow.Current()));
        QCOMPARE(w.fieldList->count(), 0);
        QCOMPARE(w.languageBox->currentIndex(), 0);
    }

    // Opened from the Delivery page and used with the keyboard only: Tab,
    // arrows, Space, Return and Escape, as a person without a mouse.
    void fitFieldsWindowWorksFromTheKeyboard() {
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.deliveryPage);
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // The Fields button gets the focus as Tab would give it, and Space presses it as a
        // keyboard user would.
        f.deliveryPage->fieldsButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.deliveryPage->fieldsButton, Qt::Key_Space);
        FieldsWindow* made = f.fieldsWindow.IfMade();
        QVERIFY(made != nullptr);
        FieldsWindow& w = *made;
        // Active in its own right (a dialog also counts as active while
        // its main window is), with the keyboard's focus in it.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&w));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    w.isAncestorOf(QApplication::focusWidget()));

        // Tab until the focus is on `target` (and fail when it never gets
        // there); the control with the focus is in view, wherever the page
        // scrolls.
        const auto tabTo = [&w](QWidget* target) {
            // Back from a dialog, the window is active again, as a window
            // manager makes it (the offscreen platform leaves that to us).
            if (QApplication::focusWidget() == nullptr) {
                // Reactivating the window lets Tab work again.
                w.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&w));
            }
            // If the window still has no focus widget, the focus is put on the list so that Tab
            // has somewhere to start.
            if (QApplication::focusWidget() == nullptr)
                w.fieldList->setFocus(Qt::TabFocusReason);
            // At most 40 Tabs, so a target that the focus never reaches ends the loop and the
            // QCOMPARE below fails instead of looping forever.
            for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != target; ++tabs)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), target);
            // Pending events are processed so that the page has scrolled to the focused control
            // before it is checked to be in view.
            QCoreApplication::processEvents();
            // Only controls inside the scrolling page are checked; the Close button is outside it.
            if (w.page->isAncestorOf(target))
                mailvane::test::CheckFieldInView(w, target);
        };
        // QCOMPARE inside tabTo returns only from tabTo, so the failure is checked here before
        // Space is pressed on the wrong control.
        const auto press = [&tabTo](QPushButton* button) {
            tabTo(button);
            if (!QTest::currentTestFailed())
                QTest::keyClick(button, Qt::Key_Space);
        };
        // `typeSteps` is the number of Down presses from the first type, "text". For example, 2
        // gives "tel" and 5 gives "date", as the calls below note.
        const auto addByKeys = [&press, &w](const QString& label, int typeSteps, bool required) {
            ModalDriver driver{[=](QWidget* dialog) {
                // The dialog opens with the focus on the label.
                QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                            dialog->isAncestorOf(QApplication::focusWidget()));
                QWidget* focus = QApplication::focusWidget();
                QCOMPARE(focus->objectName(), QStringLiteral("fieldLabelEdit"));
                QTest::keyClicks(focus, label);
                // Back to the type, then forward past the name.
                QTest::keyClick(focus, Qt::Key_Backtab);
                for (int step = 0; step < typeSteps; ++step)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                // Three Tabs from the type box: to the label, to the name, and then to the
                // required box.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget()->objectName(),
                         QStringLiteral("fieldRequiredBox"));
                // Space ticks the box only when the field is wanted required.
                if (required)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                // Return accepts the dialog, and it must be closed by then.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QVERIFY(!dialog->isVisible());
            }};
            press(w.addButton);
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        };
        addByKeys(QStringLiteral("Phone number"), 2, true); // text, email, tel
        // The later steps use this field, so the test stops here rather than piling up failures.
        if (QTest::currentTestFailed())
            return;
        addByKeys(QStringLiteral("Preferred day"), 5, false); // ..., url, number, date
        if (QTest::currentTestFailed())
            return;
        // The options are read straight from the window, before it closes.
        FormOptions options = w.Options().Form;
        QCOMPARE(options.Fields.size(), 2u);
        QCOMPARE(options.Fields[0].Type, std::string("tel"));
        QCOMPARE(options.Fields[0].Name, std::string("phone_number"));
        QVERIFY(options.Fields[0].Required);
        QCOMPARE(options.Fields[1].Type, std::string("date"));
        QVERIFY(!options.Fields[1].Required);

        // Up (which then has no use: the focus stays in the window), then
        // remove; Escape in the dialog changes nothing.
        press(w.upButton);
        QCOMPARE(ListedNames(), QStringList({"preferred_day", "phone_number"}));
        QVERIFY(QApplication::focusWidget() != nullptr &&
                w.isAncestorOf(QApplication::focusWidget()));
        {
            ModalDriver driver{[](QWidget* dialog) {
                QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                            dialog->isAncestorOf(QApplication::focusWidget()));
                // An "x" is typed in the edit dialog and Escape then throws it away, so the label
                // stays "Preferred day".
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }};
            press(w.editButton);
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(w.Options().Form.Fields[0].Label, std::string("Preferred day"));
        // Remove takes the current row, which is "preferred_day", moved to row 0 by Up.
        press(w.removeButton);
        QCOMPARE(ListedNames(), QStringList({"phone_number"}));

        tabTo(w.consentEdit);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("I agree"));
        tabTo(w.languageBox);
        // End jumps to the last language, whose code is "ar".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End); // the last: Arabic
        tabTo(w.attachmentTypesEdit);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pdf"));
        // The Close button last of all, and Space closes.
        tabTo(w.closeButton);
        // Space on the Close button closes the window; the build then reads what was typed.
        QTest::keyClick(w.closeButton, Qt::Key_Space);
        QVERIFY(!w.isVisible());
        const mailvane::BuildInputs in = f.CurrentInputs();
        QCOMPARE(in.Form.Consent, std::string("I agree"));
        QCOMPARE(in.Form.Language, std::string("ar"));
        // Changing the language stores no text, since none was edited.
        QVERIFY(in.Form.Texts.empty());
        QCOMPARE(in.Attachments.Types, std::string("pdf"));
    }

    // The field dialog says what the build would refuse of the field as it
    // is typed, and holds OK back until nothing is; the field's own name is
    // no clash when it is edited.
    void fieldDialogSaysWhatTheBuildWouldRefuse() {
        FieldsWindow& w = Opened();
        // "phone" is added first so that a later name can clash with it.
        AddThroughDialog(w, FillField(QStringLiteral("tel"), QStringLiteral("Phone"), false, {}));
        QCOMPARE(ListedNames(), QStringList({"phone"}));
        {
            ModalDriver driver{[](QWidget* dialog) {
                auto* editor = qobject_cast<FieldEditor*>(dialog);
                QVERIFY(editor != nullptr);
                QPushButton* ok = editor->buttons->button(QDialogButtonBox::Ok);
                // Nothing typed yet: no complaint, but nothing to add either.
                QVERIFY(editor->problemLabel->isHidden());
                QVERIFY(!ok->isEnabled());
                // Checks that the problem text holds `part`, is shown, and keeps OK disabled. On
                // failure it prints the whole text.
                const auto says = [editor, ok](const char* part) {
                    QVERIFY2(editor->problemLabel->text().contains(QString::fromLatin1(part)),
                             qPrintable(editor->problemLabel->text()));
                    QVERIFY(!editor->problemLabel->isHidden());
                    QVERIFY(!ok->isEnabled());
                };
                // Selecting all and pressing Delete empties the edit before typing, so the name
                // made from the label is replaced rather than appended to.
                const auto retype = [](QLineEdit* edit, const QString& text) {
                    edit->selectAll();
                    QTest::keyClick(edit, Qt::Key_Delete);
                    QTest::keyClicks(edit, text);
                };
                // The label "Email" makes the name "email", which clashes with one of the form's
                // own names.
                QTest::keyClicks(editor->labelEdit, QStringLiteral("Email"));
                says("is one of the form's own");
                retype(editor->nameEdit, QStringLiteral("phone"));
                says("Two fields are named 'phone'");
                // A name starting with a digit is refused, because names must start with a
                // lower-case letter.
                retype(editor->nameEdit, QStringLiteral("2nd"));
                says("must be a lower-case letter");
                retype(editor->nameEdit, QStringLiteral("work_email"));
                // With a valid, unused name, the problem text hides and OK is enabled again.
                QVERIFY(editor->problemLabel->isHidden());
                QVERIFY(ok->isEnabled());
                // A radio field needs choices, so switching the type alone brings back a refusal.
                editor->typeBox->setCurrentText(QStringLiteral("radio"));
                says("has no choices");
                // Words for people: the choices to add, not a command line.
                QVERIFY(!editor->problemLabel->text().contains(QLatin1String("--")));
                QVERIFY(editor->problemLabel->text().contains(QLatin1String("add at least one "
                                                                            "choice")));
                // One choice is enough to enable OK; no Return is needed after it.
                QTest::keyClicks(editor->choicesEdit, QStringLiteral("Mornings"));
                QVERIFY(ok->isEnabled());
                retype(editor->labelEdit, QString());
                says("has no label");
                // Escape cancels, so nothing of this dialog is added, as the list check after it
                // shows.
                QTest::keyClick(editor->labelEdit, Qt::Key_Escape);
            }};
            w.addButton->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(ListedNames(), QStringList({"phone"}));
        w.fieldList->setCurrentRow(0);
        {
            // Editing "phone" keeps its own name, and that name must not count as a clash with
            // itself.
            ModalDriver driver{[](QWidget* dialog) {
                auto* editor = qobject_cast<FieldEditor*>(dialog);
                QVERIFY(editor != nullptr);
                QVERIFY(editor->problemLabel->isHidden());
                QVERIFY(editor->buttons->button(QDialogButtonBox::Ok)->isEnabled());
                editor->buttons->button(QDialogButtonBox::Ok)->click();
            }};
            w.editButton->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(ListedNames(), QStringList({"phone"}));
    }

    void fieldsFieldWidgetNamesEachOfItsFields() {
        FieldsWindow& w = form1_->fieldsWindow.Get();
        // Each setting of this window paired with the control a refusal of it opens on.
        const std::pair<InputField, QWidget*> own[] = {
            {InputField::FormField, w.fieldList},
            {InputField::Consent, w.consentEdit},
            {InputField::ConsentLink, w.consentLinkEdit},
            {InputField::Language, w.languageBox},
            {InputField::FormText, w.textTable},
            {InputField::Attachments, w.attachmentCountEdit},
            {InputField::AttachmentSize, w.attachmentSizeEdit},
            {InputField::AttachmentTypes, w.attachmentTypesEdit}};
        for (const auto& [field, widget] : own)
            QCOMPARE(w.FieldWidget(field), widget);
        // Settings of other windows, and None, have no control here and give nullptr.
        for (InputField other : {InputField::None, InputField::SingleAddress,
                                 InputField::SenderAddress, InputField::MinSeconds})
            QCOMPARE(w.FieldWidget(other), static_cast<QWidget*>(nullptr));
    }

    // A field of the owner's without the modern form is refused, and the
    // refusal opens the window on its list.
    void fieldRefusalOpensTheFieldsWindowOnItsList() {
        TForm1& f = *form1_;
        FieldsWindow& w = Opened();
        AddThroughDialog(w, FillField(QStringLiteral("tel"), QStringLiteral("Phone"), false, {}));
        w.closeButton->click();
        QVERIFY(!w.isVisible());
        // Modern HTML is off by default, so the field just added is refused.
        QVERIFY(!f.deliveryPage->modernHtmlCheckBox->isChecked());
        const std::optional<mailvane::Refusal> expected = mailvane::FirstRefusal(f.CurrentInputs());
        QVERIFY(expected);
        QCOMPARE(expected->Field, InputField::FormField);
        MessageBoxSeen seen;
        // The driver presses OK on the message box and keeps its text in `seen`.
        ModalDriver driver{ModalDriver::PressOk(&seen)};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));
        // The box shows the refusal's own message.
        QCOMPARE(seen.Text, FromBytes(expected->Message));
        QVERIFY(w.isVisible());
        // The window opens again with the focus on the field list.
        QTRY_COMPARE(w.focusWidget(), static_cast<QWidget*>(w.fieldList));
        // Only the window that holds the refused setting is made.
        QVERIFY(f.robotsWindow.IfMade() == nullptr);
        QVERIFY(f.sendingWindow.IfMade() == nullptr);
    }

    // Set in the window and built with "Build": the snippet and the script
    // written are exactly those the same settings make, and the owner's
    // form is in them.
    void ownFormSetInTheWindowIsBuilt() {
        // The script is saved into a temporary directory.
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.deliveryPage);
        // The click lands 4 pixels from the left edge at half the height, where the check box's
        // indicator is, so the mouse ticks it.
        QTest::mouseClick(f.deliveryPage->modernHtmlCheckBox, Qt::LeftButton, {},
                          QPoint(4, f.deliveryPage->modernHtmlCheckBox->height() / 2));
        FieldsWindow& w = Opened();
        AddThroughDialog(w, FillField(QStringLiteral("radio"), QStringLiteral("Bevorzugter Tag"),
                                      true, QStringLiteral("Montag\nFreitag")));
        w.languageBox->setCurrentIndex(w.languageBox->findData(QStringLiteral("de")));
        QTest::keyClicks(w.consentEdit, QStringLiteral("Ich stimme zu."));
        QTest::keyClicks(w.attachmentCountEdit, QStringLiteral("2"));
        w.closeButton->click();
        // The driver answers the save dialog with "kontakt.php" in the temporary directory.
        ModalDriver driver{ModalDriver::SaveAs(Path(dir, "kontakt.php"))};
        QVERIFY2(PressBuild(driver), qPrintable(driver.Report()));

        // The expected inputs are built from the defaults plus exactly what was set in the main
        // window and the fields window.
        mailvane::BuildInputs expected;
        // The single address is the one the main window holds here, kSampleAddress.
        expected.SingleAddress = mailvane::kSampleAddress;
        expected.Delivery.ModernHtml = true;
        expected.Form.Fields = {
            {"radio", "bevorzugter_tag", "Bevorzugter Tag", {"Montag", "Freitag"}, true}};
        expected.Form.Language = "de";
        expected.Form.Consent = "Ich stimme zu.";
        // Not English: the build makes the mail and the form UTF-8.
        expected.Delivery.Utf8 = true;
        // Only the count was typed, so the attachments are copied from the window.
        expected.Attachments = w.Options().Attachments; // "2", the rest empty
        QCOMPARE(expected.Attachments.Count, std::string("2"));
        const std::string script = mailvane::test::ReadFile(dir.File("kontakt.php"));
        // The check key is made by the build itself, so it is read back from the written script.
        // value_or("") applies when no key is found there.
        expected.CheckKey = mailvane::KeptKey(script, mailvane::kCheckKeyVariable).value_or("");
        const QString snippet = f.Memo1->toPlainText();
        // The snippet shown in Memo1 and the script written must both match what the expected
        // inputs build.
        QCOMPARE(snippet, Joined(mailvane::BuildFormSnippet(expected, "kontakt.php")));
        QCOMPARE(script, mailvane::JoinScriptLines(mailvane::BuildHandlerScript(expected)));
        QVERIFY(snippet.contains(QStringLiteral("lang=\"de\"")));
        QVERIFY(snippet.contains(QStringLiteral("value=\"Freitag\"")));
        QVERIFY(snippet.contains(QStringLiteral("type=\"file\"")));
    }

    // --- fit: run again on small screens at scales 1, 1.5 and 2 ------------

    void fitFieldsWindowStaysWholeWithCloseAndLastFieldInReach() {
        FieldsWindow& w = form1_->fieldsWindow.Get();
        // The window must stay whole on a small screen with Close and the last field, the
        // attachment types, within reach.
        mailvane::test::CheckSettingsWindowFits(w, w.attachmentTypesEdit);
    }

    // A refused attachment type, the window's last field, opens the window
    // with it focused and in view, wherever the page scrolls.
    void fitRefusalOpensTheFieldsWindowOnItsField() {
        TForm1& f = *form1_;
        // Modern HTML is on so that the only refusal left is the attachment type.
        f.deliveryPage->modernHtmlCheckBox->setChecked(true);
        FieldsWindow& w = f.fieldsWindow.Get();
        // A count of 1 turns attachments on, so that their types are checked at all.
        w.attachmentCountEdit->setText(QStringLiteral("1"));
        // "exe" among the types is refused with the message the build gives for that type.
        CheckRefusalOpensOn(w, w.attachmentTypesEdit, QStringLiteral("pdf,exe"),
                            FromBytes(mailvane::AttachmentTypeMessage("exe")));
        QVERIFY(f.robotsWindow.IfMade() == nullptr);
        QVERIFY(f.sendingWindow.IfMade() == nullptr);
    }

    // The box over the texts shows only the rows holding what is typed, in
    // English, in the language's wording or in the key; emptied, all.
    void textFilterNarrowsTheTable() {
        FieldsWindow& w = Opened();
        w.languageBox->setCurrentIndex(w.languageBox->findData(QStringLiteral("de")));
        // Collects the keys of the rows the filter leaves visible.
        const auto shown = [&w] {
            QStringList keys;
            for (int r = 0; r < w.textTable->rowCount(); ++r)
                if (!w.textTable->isRowHidden(r))
                    keys << w.textTable->item(r, 0)->data(FieldsWindow::kTextKeyRole).toString();
            return keys;
        };
        QCOMPARE(shown().size(), w.textTable->rowCount());
        // "senden" matches the German wording of "button_send".
        QTest::keyClicks(w.textFilterEdit, QStringLiteral("senden"));
        QVERIFY(shown().contains(QStringLiteral("button_send")));
        for (const QString& key : shown()) {
            const int r = TextRow(w, key.toLatin1().constData());
            // The filter ignores case. A row counts when its English or German wording, or its
            // key, holds the text.
            QVERIFY2(w.textTable->item(r, 0)->text().contains(QLatin1String("send"),
                                                              Qt::CaseInsensitive) ||
                         w.textTable->item(r, 1)->text().contains(QLatin1String("senden"),
                                                                  Qt::CaseInsensitive) ||
                         key.contains(QLatin1String("senden")),
                     qPrintable(key));
        }
        // Some rows must be hidden, or the filter did nothing.
        QVERIFY(shown().size() < w.textTable->rowCount());
        // The filter also reacts to setText. A full key matches only its own row here.
        w.textFilterEdit->setText(QStringLiteral("button_send"));
        QCOMPARE(shown(), QStringList{QStringLiteral("button_send")});
        w.textFilterEdit->setText(QStringLiteral("no text holds this"));
        QVERIFY(shown().isEmpty());
        // An emptied filter shows every row again.
        w.textFilterEdit->clear();
        QCOMPARE(shown().size(), w.textTable->rowCount());
    }

    void namesMadeFromLabels() {
        // Letters are made lower case, the dot is dropped, and the space becomes an underscore.
        QCOMPARE(FieldEditor::NameFromLabel(QStringLiteral("Order no.")),
                 QStringLiteral("order_no"));
        // Letters keep their reading: marks go, the letters without one
        // are written out.
        const struct {
            const char* Label;
            const char* Name;
        } readable[] = {
            {"  Größe / Size ", "grosse_size"}, {"Größe über Straße", "grosse_uber_strasse"},
            {"Æble og Øl", "aeble_og_ol"},      {"Crème brûlée", "creme_brulee"},
            {"Łódź, Đà Nẵng", "lodz_da_nang"},  {"Þórður Œuvre", "thordur_oeuvre"},
            {"Ça va? № 5", "ca_va_no_5"},       {"ﬁle", "file"},
            {"STRASSE ẞ", "strasse_ss"},
        };
        for (const auto& c : readable)
            QCOMPARE(FieldEditor::NameFromLabel(QString::fromUtf8(c.Label)),
                     QString::fromLatin1(c.Name));
        // A name may not start with a digit, so "f" is put in front of it.
        QCOMPARE(FieldEditor::NameFromLabel(QStringLiteral("2nd line")),
                 QStringLiteral("f2nd_line"));
        // A name is cut to at most 32 characters; for example, 40 "a"s give 32.
        QCOMPARE(FieldEditor::NameFromLabel(QString(40, QLatin1Char('a'))).size(), 32);
        // A label without Latin letters still gives a name that IsFieldName accepts.
        QVERIFY(mailvane::IsFieldName(
            FieldEditor::NameFromLabel(QStringLiteral("電話")).toStdString()));
    }
};

} // namespace

// The test object is made on request and handed to the caller, which owns it through the
// unique_ptr.
std::unique_ptr<QObject> mailvane::test::MakeFieldsWindowTest() {
    return std::make_unique<FieldsWindowTest>();
}

#include "FieldsWindowTest.moc"
