// SPDX-License-Identifier: MIT
// Tests of the Sending window: its controls and layout (run again at a
// device pixel ratio of 2), that it is made only when first opened, the
// options it gives the build and puts back on "Reset", the fields it
// shows for a refusal, and that it fits small screens (run again on them).
#include "LayoutChecks.h"
#include "WindowFixture.h"
#include "WindowTests.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <utility>

using mailvane::InputField;
using mailvane::SendingOptions;
using mailvane::SmtpSecurity;
using mailvane::TForm1;
using mailvane::test::ModalDriver;

namespace {

// Compares these six fields one at a time. The security choice is cast to int, so QCOMPARE
// compares and prints plain numbers.
void CheckSameOptions(const SendingOptions& got, const SendingOptions& want) {
    QCOMPARE(got.Smtp.Host, want.Smtp.Host);
    QCOMPARE(got.Smtp.Port, want.Smtp.Port);
    QCOMPARE(int(got.Smtp.Security), int(want.Smtp.Security));
    QCOMPARE(got.Smtp.User, want.Smtp.User);
    QCOMPARE(got.Smtp.PasswordFile, want.Smtp.PasswordFile);
    QCOMPARE(got.ArchiveDir, want.ArchiveDir);
}

// Shows what the build reads for sending. It takes the Smtp and ArchiveDir members of the form's
// current DeliveryOptions and makes a SendingOptions from them, so they can be compared with the
// window's own Options().
SendingOptions BuildsSending(TForm1& form) {
    const mailvane::DeliveryOptions delivery = form.CurrentInputs().Delivery;
    return {delivery.Smtp, delivery.ArchiveDir};
}

// A Qt Test object for the Sending window. It uses form1_ from WindowFixture and is handed out by
// MakeSendingWindowTest.
class SendingWindowTest : public mailvane::test::WindowFixture {
    Q_OBJECT

private:
    // Holds the same 22 object names as the rows of the data table below, in the same order. A new
    // control belongs in both lists.
    static QStringList ControlNames() {
        return {QStringLiteral("SendingWindow"),     QStringLiteral("closeButton"),
                QStringLiteral("sendingPage"),       QStringLiteral("pageBevel"),
                QStringLiteral("smtpGroup"),         QStringLiteral("smtpHostCaption"),
                QStringLiteral("smtpHostEdit"),      QStringLiteral("smtpPortCaption"),
                QStringLiteral("smtpPortEdit"),      QStringLiteral("securityCaption"),
                QStringLiteral("startTlsRadio"),     QStringLiteral("tlsRadio"),
                QStringLiteral("noTlsRadio"),        QStringLiteral("smtpUserCaption"),
                QStringLiteral("smtpUserEdit"),      QStringLiteral("passwordFileCaption"),
                QStringLiteral("passwordFileEdit"),  QStringLiteral("smtpHelp"),
                QStringLiteral("archiveGroup"),      QStringLiteral("archiveCaption"),
                QStringLiteral("archiveFolderEdit"), QStringLiteral("archiveHelp")};
    }

private slots:
    // One row per control: its object name, its class name and its expected text. The slot of the
    // same name runs once per row.
    void sendingControlsHaveTheirNamesKindsAndCaptions_data() {
        mailvane::test::ControlTableColumns();
        const auto row = mailvane::test::ControlRow;
        row("SendingWindow", "QDialog", "");
        row("closeButton", "QToolButton", "Close");
        row("sendingPage", "QWidget", "");
        row("pageBevel", "QFrame", "");
        row("smtpGroup", "QGroupBox", "SMTP server");
        row("smtpHostCaption", "QLabel", "Server");
        row("smtpHostEdit", "QLineEdit", "");
        row("smtpPortCaption", "QLabel", "Port");
        row("smtpPortEdit", "QLineEdit", "");
        row("securityCaption", "QLabel", "Security");
        row("startTlsRadio", "QRadioButton", "starttls");
        row("tlsRadio", "QRadioButton", "tls");
        row("noTlsRadio", "QRadioButton", "none");
        row("smtpUserCaption", "QLabel", "Login");
        row("smtpUserEdit", "QLineEdit", "");
        row("passwordFileCaption", "QLabel", "Password file");
        row("passwordFileEdit", "QLineEdit", "");
        row("smtpHelp", "QLabel",
            "Without a server the web server sends the email. The password is read on the "
            "server, from this file outside the web root.");
        row("archiveGroup", "QGroupBox", "Archive");
        row("archiveCaption", "QLabel", "Folder");
        row("archiveFolderEdit", "QLineEdit", "");
        row("archiveHelp", "QLabel",
            "Folder on the server that keeps a copy of every email, outside the web root.");
    }

    void sendingControlsHaveTheirNamesKindsAndCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        mailvane::SendingWindow& s = form1_->sendingWindow.Get();
        // The window is not its own child, so its own name is matched before searching the
        // children.
        QWidget* widget = name == s.objectName() ? &s : s.findChild<QWidget*>(name);
        mailvane::test::CheckControl(widget, name, kind, caption);
    }

    // The SMTP server and the archive in a window of their own, opened from
    // the Delivery page: fixed size, every caption left of its field, the
    // main window's size unchanged.
    void layoutSendingWindowShowsItsPageWhole() {
        TForm1& f = *form1_;
        f.PageControl1->setCurrentWidget(f.deliveryPage);
        mailvane::SendingWindow& s = f.sendingWindow.Get();
        mailvane::test::CheckSettingsWindowFrame(s, f.deliveryPage->sendingButton,
                                                 QStringLiteral("Sending"), ControlNames());
        if (QTest::currentTestFailed())
            return;
        // The sending settings open in their own window, so the main tab widget keeps three pages.
        QCOMPARE(f.PageControl1->count(), 3);
        // The SMTP group ends strictly above the archive group's top.
        QVERIFY(s.smtpGroup->geometry().bottom() < s.archiveGroup->geometry().top());
        // The Security caption is paired with the first radio button, startTlsRadio, which stands
        // for the whole row of choices.
        const std::pair<QLabel*, QWidget*> rows[] = {
            {s.smtpHostCaption, s.smtpHostEdit},         {s.smtpPortCaption, s.smtpPortEdit},
            {s.securityCaption, s.startTlsRadio},        {s.smtpUserCaption, s.smtpUserEdit},
            {s.passwordFileCaption, s.passwordFileEdit}, {s.archiveCaption, s.archiveFolderEdit}};
        // Each caption must end left of its control. Their vertical ranges must overlap, so the
        // caption sits on the control's row.
        for (const auto& [label, control] : rows) {
            QVERIFY2(label->geometry().right() < control->geometry().left(),
                     qPrintable(label->objectName()));
            // On the control's row.
            QVERIFY2(label->geometry().top() <= control->geometry().bottom() &&
                         control->geometry().top() <= label->geometry().bottom(),
                     qPrintable(label->objectName() + QStringLiteral(" is not on its row")));
            // Only the line edits are checked as the caption's buddy. The Security caption is
            // paired with a radio button and is skipped here.
            if (qobject_cast<QLineEdit*>(control) != nullptr)
                QCOMPARE(label->buddy(), control);
        }
        // The three choices in one row, in the order of the words.
        QCOMPARE(s.tlsRadio->y(), s.startTlsRadio->y());
        // The strict "<" checks on x below keep starttls, tls and none in that order from left to
        // right, without overlap.
        QCOMPARE(s.noTlsRadio->y(), s.startTlsRadio->y());
        QVERIFY(s.startTlsRadio->geometry().right() < s.tlsRadio->x());
        QVERIFY(s.tlsRadio->geometry().right() < s.noTlsRadio->x());
        // The port field still shows five digits.
        QVERIFY(s.smtpPortEdit->contentsRect().width() >=
                QFontMetrics(s.smtpPortEdit->font()).horizontalAdvance(QStringLiteral("65535")));
        // Each help label's bottom-right corner, mapped into the window's coordinates, must lie
        // inside the window, so the label is not cut off at the bottom or right.
        for (QLabel* help : {s.smtpHelp, s.archiveHelp})
            QVERIFY2(s.rect().contains(help->mapTo(&s, help->rect().bottomRight())),
                     qPrintable(help->objectName()));
        // Closing keeps what was typed.
        s.smtpHostEdit->setText(QStringLiteral("smtp.example.com"));
        s.closeButton->click();
        QVERIFY(!s.isVisible());
        // Closing hides the window, and the form still reads the typed host as a std::string.
        QCOMPARE(f.CurrentInputs().Delivery.Smtp.Host, std::string("smtp.example.com"));
    }

    // Nothing of the window exists until it is first opened; a build
    // before that reads the defaults, which are what the window shows once
    // made.
    void sendingWindowIsMadeWhenFirstOpened() {
        TForm1& f = *form1_;
        // Before the window is first opened, neither the window nor its host field is a child of
        // the form.
        QVERIFY(f.sendingWindow.IfMade() == nullptr);
        QVERIFY(f.findChild<QWidget*>(QStringLiteral("SendingWindow")) == nullptr);
        QVERIFY(f.findChild<QWidget*>(QStringLiteral("smtpHostEdit")) == nullptr);
        // Without a window, the build reads the default SendingOptions.
        CheckSameOptions(BuildsSending(f), SendingOptions{});
        f.SpeedButton3->click();
        // "Reset" (SpeedButton3) must not make the window.
        QVERIFY(f.sendingWindow.IfMade() == nullptr);

        f.PageControl1->setCurrentWidget(f.deliveryPage);
        // Clicking the Delivery page's Sending button makes and shows the window.
        f.deliveryPage->sendingButton->click();
        mailvane::SendingWindow* made = f.sendingWindow.IfMade();
        QVERIFY(made != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(made));
        CheckSameOptions(made->Options(), SendingOptions{});
        // A new window has starttls chosen, and the port field's placeholder shows 587, the port
        // for that choice.
        QVERIFY(made->startTlsRadio->isChecked());
        QCOMPARE(made->smtpPortEdit->placeholderText(), QStringLiteral("587"));
        made->smtpHostEdit->setText(QStringLiteral("smtp.example.com"));
        made->closeButton->click();
        f.deliveryPage->sendingButton->click();
        // Opening it again returns the same window, only one exists, and the typed host is kept.
        QCOMPARE(f.sendingWindow.IfMade(), made);
        QCOMPARE(f.findChildren<mailvane::SendingWindow*>().size(), 1);
        QCOMPARE(made->smtpHostEdit->text(), QStringLiteral("smtp.example.com"));
    }

    // Every field reaches the build as typed; "Reset" on the main window
    // empties them and chooses starttls again, its port shown.
    void sendingOptionsAreReadAndResetPutsBackTheDefaults() {
        TForm1& f = *form1_;
        mailvane::SendingWindow& s = f.sendingWindow.Get();
        s.smtpHostEdit->setText(QStringLiteral("smtp.example.com"));
        // A typed port is kept as text ("2465") and is not checked against the chosen security.
        s.smtpPortEdit->setText(QStringLiteral("2465"));
        s.tlsRadio->setChecked(true);
        // The placeholder follows the chosen security: tls shows 465 here, and none shows 25
        // further down.
        QCOMPARE(s.smtpPortEdit->placeholderText(), QStringLiteral("465"));
        s.smtpUserEdit->setText(QStringLiteral("forms@example.com"));
        s.passwordFileEdit->setText(QStringLiteral("/home/site/pw"));
        s.archiveFolderEdit->setText(QStringLiteral("/home/site/archive"));
        SendingOptions typed;
        typed.Smtp.Host = std::string("smtp.example.com");
        typed.Smtp.Port = std::string("2465");
        typed.Smtp.Security = SmtpSecurity::Tls;
        typed.Smtp.User = "forms@example.com";
        typed.Smtp.PasswordFile = "/home/site/pw";
        typed.ArchiveDir = "/home/site/archive";
        CheckSameOptions(s.Options(), typed);
        // The window's options and what the build reads from the form must agree.
        CheckSameOptions(BuildsSending(f), typed);
        s.noTlsRadio->setChecked(true);
        QCOMPARE(int(s.Options().Smtp.Security), int(SmtpSecurity::None));
        QCOMPARE(s.smtpPortEdit->placeholderText(), QStringLiteral("25"));

        // "Reset" empties the fields and chooses starttls again, so the placeholder is back to
        // 587.
        f.SpeedButton3->click();
        CheckSameOptions(s.Options(), SendingOptions{});
        CheckSameOptions(BuildsSending(f), SendingOptions{});
        QVERIFY(s.startTlsRadio->isChecked());
        QCOMPARE(s.smtpPortEdit->placeholderText(), QStringLiteral("587"));
    }

    void sendingFieldWidgetNamesEachOfItsFields() {
        mailvane::SendingWindow& s = form1_->sendingWindow.Get();
        // The security choice maps to noTlsRadio, the last of the three radio buttons, rather than
        // to the first.
        const std::pair<InputField, QWidget*> own[] = {
            {InputField::SmtpServer, s.smtpHostEdit},
            {InputField::SmtpPort, s.smtpPortEdit},
            {InputField::SmtpSecurity, s.noTlsRadio},
            {InputField::SmtpUser, s.smtpUserEdit},
            {InputField::SmtpPasswordFile, s.passwordFileEdit},
            {InputField::ArchiveFolder, s.archiveFolderEdit}};
        for (const auto& [field, widget] : own)
            QCOMPARE(s.FieldWidget(field), widget);
        // MinSeconds belongs to the Robots window, and None and the address fields to neither
        // window, so each gives a null widget.
        for (InputField other : {InputField::None, InputField::SingleAddress,
                                 InputField::SenderAddress, InputField::MinSeconds})
            QCOMPARE(s.FieldWidget(other), static_cast<QWidget*>(nullptr));
    }

    // --- fit: run again on small screens at scales 1, 1.5 and 2 ------------

    void fitSendingWindowStaysWholeWithCloseAndLastFieldInReach() {
        mailvane::SendingWindow& s = form1_->sendingWindow.Get();
        // The archive folder field is passed as the last field, which must stay in reach along
        // with Close.
        mailvane::test::CheckSettingsWindowFits(s, s.archiveFolderEdit);
    }

    // A refused setting of the window's last group opens the window with
    // the field focused and in view, wherever the page scrolls.
    void fitRefusalOpensTheSendingWindowOnItsField() {
        mailvane::SendingWindow& s = form1_->sendingWindow.Get();
        // The refused archive folder value comes with the message ArchiveFolderMessage builds for
        // it, converted by FromBytes.
        CheckRefusalOpensOn(s, s.archiveFolderEdit, QStringLiteral("mail-archive"),
                            FromBytes(mailvane::ArchiveFolderMessage("mail-archive")));
        // The other settings window is not made to be asked.
        QVERIFY(form1_->robotsWindow.IfMade() == nullptr);
    }
};

} // namespace

std::unique_ptr<QObject> mailvane::test::MakeSendingWindowTest() {
    return std::make_unique<SendingWindowTest>();
}

#include "SendingWindowTest.moc"
