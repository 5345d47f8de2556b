// SPDX-License-Identifier: MIT
// main() of app_test: runs the window tests, the start-up tests and the
// branding tests as one executable, with the real widgets and the real
// modal dialogs (answered by ModalDriver). Run with `--screenshots DIR` it
// writes the README pictures instead.
#include "BrandedProgramTest.h"
#include "ModalDriver.h"
#include "TestObjects.h"
#include "WindowTests.h"
#include "app/FieldEditor.h"
#include "app/Main.h"
#include "app/MultiEmails.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <memory>
#include <vector>

using mailvane::TForm1;
using mailvane::TForm2;
using mailvane::test::ModalDriver;

namespace {

bool SavePicture(QWidget* window, const QString& path) {
    QCoreApplication::processEvents();
    if (!window->grab().save(path, "PNG")) {
        qCritical("cannot write %s", qPrintable(path));
        return false;
    }
    qInfo("wrote %s", qPrintable(path));
    return true;
}

// The pictures of the README, taken from the real windows: the setup page,
// the recipient window with two entries, the code page after a build and
// the delivery page with a sender address and two options, the sending
// window with an SMTP server and an archive, and the fields window with a
// shop's own fields, a consent box and German.
int WriteScreenshots(const QString& folder) {
    QDir().mkpath(folder);
    mailvane::test::TempDir scratch;
    TForm1 form1;
    auto* form2 = new TForm2(form1);
    form1.SetRecipientWindow(form2);
    form1.show();
    if (!QTest::qWaitForWindowExposed(&form1))
        return 1;
    bool ok = SavePicture(&form1, folder + QStringLiteral("/main-setup.png"));

    form1.RadioButton2->click();
    form1.SpeedButton1->click();
    if (!QTest::qWaitForWindowExposed(form2))
        return 1;
    {
        ModalDriver driver{ModalDriver::AnswerPrompt(QStringLiteral("Sales")),
                           ModalDriver::AnswerPrompt(QStringLiteral("sales@example.com")),
                           ModalDriver::AnswerPrompt(QStringLiteral("Service")),
                           ModalDriver::AnswerPrompt(QStringLiteral("service@example.com"))};
        form2->SpeedButton1->click();
        form2->SpeedButton1->click();
        ok = ok && driver.Done();
    }
    ok = ok && SavePicture(form2, folder + QStringLiteral("/recipients.png"));
    form2->close();

    ModalDriver driver{ModalDriver::SaveAs(QString::fromStdString(scratch.File("contact.php")))};
    form1.SpeedButton2->click();
    ok = ok && driver.Done();
    ok = ok && SavePicture(&form1, folder + QStringLiteral("/main-code.png"));

    form1.PageControl1->setCurrentWidget(form1.deliveryPage);
    form1.deliveryPage->senderAddressEdit->setText(QStringLiteral("forms@example.com"));
    form1.deliveryPage->utf8CheckBox->setChecked(true);
    form1.deliveryPage->spamTrapCheckBox->setChecked(true);
    ok = ok && SavePicture(&form1, folder + QStringLiteral("/main-delivery.png"));

    form1.deliveryPage->sendingButton->click();
    if (!QTest::qWaitForWindowExposed(&form1.sendingWindow.Get()))
        return 1;
    form1.sendingWindow.Get().smtpHostEdit->setText(QStringLiteral("smtp.example.com"));
    form1.sendingWindow.Get().smtpUserEdit->setText(QStringLiteral("forms@example.com"));
    form1.sendingWindow.Get().passwordFileEdit->setText(QStringLiteral("/home/site/smtp-password"));
    form1.sendingWindow.Get().archiveFolderEdit->setText(QStringLiteral("/home/site/mail-archive"));
    ok = ok && SavePicture(&form1.sendingWindow.Get(), folder + QStringLiteral("/sending.png"));
    form1.sendingWindow.Get().hide();

    form1.deliveryPage->fieldsButton->click();
    mailvane::FieldsWindow& fields = form1.fieldsWindow.Get();
    if (!QTest::qWaitForWindowExposed(&fields))
        return 1;
    const auto fieldOf = [](const char* type, const char* label, const char* choices) {
        return ModalDriver::Step([=](QWidget* dialog) {
            auto* editor = qobject_cast<mailvane::FieldEditor*>(dialog);
            if (editor == nullptr)
                return;
            editor->typeBox->setCurrentText(QString::fromLatin1(type));
            editor->labelEdit->setText(QString::fromUtf8(label));
            editor->nameEdit->setText(
                mailvane::FieldEditor::NameFromLabel(editor->labelEdit->text()));
            editor->requiredBox->setChecked(true);
            editor->choicesEdit->setPlainText(QString::fromUtf8(choices));
            editor->buttons->button(QDialogButtonBox::Ok)->click();
        });
    };
    {
        ModalDriver driver{fieldOf("select", "Worum geht es?", "Bestellung\nR\u00fccksendung"),
                           fieldOf("text", "Bestellnummer", "")};
        fields.addButton->click();
        fields.addButton->click();
        ok = ok && driver.Done();
    }
    fields.consentEdit->setText(QStringLiteral("Ich bin einverstanden, dass meine Angaben "
                                               "gespeichert werden."));
    fields.consentLinkEdit->setText(QStringLiteral("/datenschutz.html"));
    fields.languageBox->setCurrentIndex(fields.languageBox->findData(QStringLiteral("de")));
    fields.attachmentCountEdit->setText(QStringLiteral("2"));
    ok = ok && SavePicture(&fields, folder + QStringLiteral("/fields.png"));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The tests drive Qt's own dialogs, never a platform's native ones.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Mailvane"));
    if (argc == 3 && std::strcmp(argv[1], "--screenshots") == 0)
        return WriteScreenshots(QString::fromLocal8Bit(argv[2]));
    // Closing the main window in a test must not end the test run.
    QApplication::setQuitOnLastWindowClosed(false);
    const std::unique_ptr<QObject> tests[] = {
        mailvane::test::MakeMainWindowTest(),      mailvane::test::MakeBuildFromWindowTest(),
        mailvane::test::MakeRecipientWindowTest(), mailvane::test::MakeFieldsWindowTest(),
        mailvane::test::MakeRobotsWindowTest(),    mailvane::test::MakeSendingWindowTest(),
        mailvane::test::MakeProgramStartTest(),    mailvane::test::MakeIconsTest(),
        mailvane::test::MakeLiveCheckWindowTest(), mailvane::test::MakeLiveCheckButtonTest(),
        mailvane::test::MakeKeyboardTest()};
    std::vector<QObject*> objects;
    for (const std::unique_ptr<QObject>& test : tests)
        objects.push_back(test.get());
#ifndef MAILVANE_BRANDED_TESTS_APART
    // The Windows build checks the branded program from outside, as
    // processes under Wine (tests/app/windows); elsewhere its tests run here.
    const std::unique_ptr<QObject> branded = mailvane::test::MakeBrandedProgramTest();
    objects.push_back(branded.get());
    const std::unique_ptr<QObject> files = mailvane::test::MakeProgramFilesTest();
    objects.push_back(files.get());
#endif
    return mailvane::test::RunTestObjects(objects, argc, argv);
}
