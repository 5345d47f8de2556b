// SPDX-License-Identifier: MIT
// Tests of the Fields window: fields added, edited, moved and removed
// through its real field dialog, with the mouse and with the keyboard
// only; consent, language and texts; what the build gets from it, and the
// control a refusal is shown on.
#include "app/FieldsWindow.h"

#include "ModalDriver.h"
#include "WindowTests.h"
#include "app/FieldEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using mailvane::FieldEditor;
using mailvane::FieldsWindow;
using mailvane::FormOptions;
using mailvane::InputField;
using mailvane::test::ModalDriver;

namespace {

// Fills in the field dialog with the mouse's help and presses OK; the name
// it made from the label is kept in `madeName`.
ModalDriver::Step FillField(const QString& type, const QString& label, bool required,
                            const QString& choices, QString* madeName = nullptr) {
    return [=](QWidget* dialog) {
        auto* editor = qobject_cast<FieldEditor*>(dialog);
        QVERIFY(editor != nullptr);
        editor->typeBox->setCurrentText(type);
        QTest::keyClicks(editor->labelEdit, label);
        if (madeName != nullptr)
            *madeName = editor->nameEdit->text();
        editor->requiredBox->setChecked(required);
        if (editor->choicesEdit->isEnabled()) {
            for (const QString& choice : choices.split(QLatin1Char('\n'))) {
                QTest::keyClicks(editor->choicesEdit, choice);
                QTest::keyClick(editor->choicesEdit, Qt::Key_Return);
            }
        }
        editor->buttons->button(QDialogButtonBox::Ok)->click();
    };
}

class FieldsWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FieldsWindow> window_;

    QStringList ListedNames() const {
        QStringList names;
        for (const mailvane::FormField& field : window_->Options().Fields)
            names << QString::fromStdString(field.Name);
        return names;
    }

private slots:
    void init() {
        window_ = std::make_unique<FieldsWindow>();
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void fieldsWindowGivesTheBuildTheOwnersForm() {
        FieldsWindow& w = *window_;
        QString madeName;
        {
            ModalDriver driver{FillField(QStringLiteral("select"),
                                         QStringLiteral("Topic of the order"), true,
                                         QStringLiteral("Order\nReturn & refund"), &madeName),
                               FillField(QStringLiteral("text"), QStringLiteral("Order no."), false,
                                         QStringLiteral("ignored: a text field has no choices"))};
            w.addButton->click();
            w.addButton->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(madeName, QStringLiteral("topic_of_the_order"));
        QCOMPARE(ListedNames(), QStringList({"topic_of_the_order", "order_no"}));
        QCOMPARE(w.fieldList->currentRow(), 1);
        QVERIFY(!w.downButton->isEnabled());
        w.upButton->click();
        QCOMPARE(ListedNames(), QStringList({"order_no", "topic_of_the_order"}));
        QCOMPARE(w.fieldList->currentRow(), 0);

        // Editing keeps the name the field has, whatever its new label.
        {
            ModalDriver driver{[](QWidget* dialog) {
                auto* editor = qobject_cast<FieldEditor*>(dialog);
                QVERIFY(editor != nullptr);
                QCOMPARE(editor->labelEdit->text(), QStringLiteral("Order no."));
                QVERIFY(!editor->choicesEdit->isEnabled());
                editor->labelEdit->end(false);
                QTest::keyClicks(editor->labelEdit, QStringLiteral(" (from the mail)"));
                editor->requiredBox->setChecked(true);
                editor->buttons->button(QDialogButtonBox::Ok)->click();
            }};
            w.editButton->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        w.consentEdit->setText(QStringLiteral("I agree that my details are kept."));
        w.consentLinkEdit->setText(QStringLiteral("/privacy.html"));
        w.languageBox->setCurrentIndex(w.languageBox->findData(QStringLiteral("de")));
        QTableWidgetItem* button =
            w.textTable->findItems(QStringLiteral("button_send"), Qt::MatchExactly).front();
        QTableWidgetItem* buttonText = w.textTable->item(button->row(), 1);
        QCOMPARE(buttonText->text(), QStringLiteral("Senden"));
        buttonText->setText(QStringLiteral("Bestellen"));

        const FormOptions options = w.Options();
        QCOMPARE(options.Fields.size(), 2u);
        QCOMPARE(QString::fromStdString(options.Fields[0].Label),
                 QStringLiteral("Order no. (from the mail)"));
        QCOMPARE(options.Fields[0].Name, std::string("order_no"));
        QVERIFY(options.Fields[0].Required);
        QVERIFY(options.Fields[0].Choices.empty());
        QCOMPARE(options.Fields[1].Type, std::string("select"));
        QCOMPARE(options.Fields[1].Choices, std::vector<std::string>({"Order", "Return & refund"}));
        QCOMPARE(options.Consent, std::string("I agree that my details are kept."));
        QCOMPARE(options.ConsentLink, std::string("/privacy.html"));
        QCOMPARE(options.Language, std::string("de"));
        // Only the text that differs from the language's own.
        QCOMPARE(options.Texts.size(), 1u);
        QCOMPARE(options.Texts[0].first, std::string("button_send"));
        QCOMPARE(options.Texts[0].second, std::string("Bestellen"));

        // What the window holds builds, and shows in the snippet.
        mailvane::BuildInputs in;
        in.SingleAddress = "shop@example.com";
        in.Delivery.ModernHtml = true;
        in.Form = options;
        QVERIFY(!mailvane::FirstRefusal(in));
        std::string snippet;
        for (const std::string& line : mailvane::BuildFormSnippet(in, "contact.php"))
            snippet += line + "\n";
        QVERIFY(snippet.find("value=\"Bestellen\"") != std::string::npos);
        QVERIFY(snippet.find("<option value=\"Return &amp; refund\">") != std::string::npos);

        // Back to English: the owner's wording stays, the rest follows.
        w.languageBox->setCurrentIndex(0);
        QCOMPARE(buttonText->text(), QStringLiteral("Bestellen"));
        QCOMPARE(w.Options().Texts.size(), 1u);

        w.removeButton->click();
        QCOMPARE(ListedNames(), QStringList({"topic_of_the_order"}));
        w.Reset();
        const FormOptions empty = w.Options();
        QVERIFY(!empty.Any());
    }

    void fieldsWindowWorksFromTheKeyboard() {
        FieldsWindow& w = *window_;
        w.fieldList->setFocus();
        // Keys go where a person's would: to the widget with the focus.
        // Tab until the focus is on `target` (and fail when it never gets
        // there), as a person without a mouse reaches a control.
        const auto tabTo = [&w](QWidget* target) {
            // Back from a dialog, the window is active again, as a window
            // manager makes it (the offscreen platform leaves that to us).
            if (QApplication::focusWidget() == nullptr) {
                w.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&w));
            }
            QVERIFY(QApplication::focusWidget() != nullptr);
            for (int tabs = 0; tabs < 30 && QApplication::focusWidget() != target; ++tabs)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), target);
        };
        const auto press = [&tabTo](QPushButton* button) {
            tabTo(button);
            QTest::keyClick(button, Qt::Key_Space);
        };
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
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget()->objectName(),
                         QStringLiteral("fieldRequiredBox"));
                if (required)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QVERIFY(!dialog->isVisible());
            }};
            press(w.addButton);
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        };
        addByKeys(QStringLiteral("Phone number"), 2, true);   // text, email, tel
        addByKeys(QStringLiteral("Preferred day"), 5, false); // ..., url, number, date
        FormOptions options = w.Options();
        QCOMPARE(options.Fields.size(), 2u);
        QCOMPARE(options.Fields[0].Type, std::string("tel"));
        QCOMPARE(options.Fields[0].Name, std::string("phone_number"));
        QVERIFY(options.Fields[0].Required);
        QCOMPARE(options.Fields[1].Type, std::string("date"));
        QVERIFY(!options.Fields[1].Required);

        // Up, then remove; Escape in the dialog changes nothing.
        press(w.upButton);
        QCOMPARE(ListedNames(), QStringList({"preferred_day", "phone_number"}));
        {
            ModalDriver driver{[](QWidget* dialog) {
                QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                            dialog->isAncestorOf(QApplication::focusWidget()));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }};
            press(w.editButton);
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(w.Options().Fields[0].Label, std::string("Preferred day"));
        press(w.removeButton);
        QCOMPARE(ListedNames(), QStringList({"phone_number"}));

        tabTo(w.consentEdit);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("I agree"));
        tabTo(w.languageBox);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End); // the last: Arabic
        options = w.Options();
        QCOMPARE(options.Consent, std::string("I agree"));
        QCOMPARE(options.Language, std::string("ar"));
        QVERIFY(options.Texts.empty());
    }

    void refusalsOpenTheWindowOnTheirControl() {
        FieldsWindow& w = *window_;
        QCOMPARE(w.FieldWidget(InputField::FormField), w.fieldList);
        QCOMPARE(w.FieldWidget(InputField::Consent), w.consentEdit);
        QCOMPARE(w.FieldWidget(InputField::ConsentLink), w.consentLinkEdit);
        QCOMPARE(w.FieldWidget(InputField::Language), w.languageBox);
        QCOMPARE(w.FieldWidget(InputField::FormText), w.textTable);
        QCOMPARE(w.FieldWidget(InputField::SmtpServer), nullptr);
        // A refused field name is the window's own refusal, end to end.
        mailvane::BuildInputs in;
        in.SingleAddress = "shop@example.com";
        in.Delivery.ModernHtml = true;
        in.Form.Fields = {{"text", "email", "Email again", {}, false}};
        const std::optional<mailvane::Refusal> refusal = mailvane::FirstRefusal(in);
        QVERIFY(refusal);
        QCOMPARE(w.FieldWidget(refusal->Field), w.fieldList);
    }

    void namesMadeFromLabels() {
        QCOMPARE(FieldEditor::NameFromLabel(QStringLiteral("Order no.")),
                 QStringLiteral("order_no"));
        QCOMPARE(FieldEditor::NameFromLabel(QStringLiteral("  Größe / Size ")),
                 QStringLiteral("gr_e_size"));
        QCOMPARE(FieldEditor::NameFromLabel(QStringLiteral("2nd line")),
                 QStringLiteral("f2nd_line"));
        QCOMPARE(FieldEditor::NameFromLabel(QString(40, QLatin1Char('a'))).size(), 32);
        QVERIFY(mailvane::IsFieldName(
            FieldEditor::NameFromLabel(QStringLiteral("電話")).toStdString()));
    }
};

} // namespace

std::unique_ptr<QObject> mailvane::test::MakeFieldsWindowTest() {
    return std::make_unique<FieldsWindowTest>();
}

#include "FieldsWindowTest.moc"
