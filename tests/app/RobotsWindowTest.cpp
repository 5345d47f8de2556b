// SPDX-License-Identifier: MIT
// Tests of the Robots window: its controls and layout (run again at a
// device pixel ratio of 2), that it is made only when first opened, the
// options it gives the build and puts back on "Reset", the fields it
// shows for a refusal, and that it fits small screens (run again on them).
#include "LayoutChecks.h"
#include "WindowFixture.h"
#include "WindowTests.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <utility>

using mailvane::InputField;
using mailvane::RobotOptions;
using mailvane::TForm1;
using mailvane::test::ModalDriver;

namespace {

// Compares these eight fields one at a time, so a failure reports which field differs rather than
// only that two option sets differ.
void CheckSameOptions(const RobotOptions& got, const RobotOptions& want) {
    QCOMPARE(got.MinSeconds, want.MinSeconds);
    QCOMPARE(got.MaxLinks, want.MaxLinks);
    QCOMPARE(got.RateLimit, want.RateLimit);
    QCOMPARE(got.StateDir, want.StateDir);
    QCOMPARE(got.Sites, want.Sites);
    QCOMPARE(got.TrustedProxies, want.TrustedProxies);
    QCOMPARE(got.ScriptFile, want.ScriptFile);
    QCOMPARE(got.HideAddress, want.HideAddress);
}

// A Qt Test object for the Robots window. It reaches the main form through form1_ from
// WindowFixture and is handed out as a QObject by MakeRobotsWindowTest at the end of the file.
class RobotsWindowTest : public mailvane::test::WindowFixture {
    Q_OBJECT

private:
    // Holds the same object names as the rows of the data table below, in the same order. A
    // control added to the window belongs in both lists.
    static QStringList ControlNames() {
        return {QStringLiteral("RobotsWindow"),       QStringLiteral("closeButton"),
                QStringLiteral("robotsPage"),         QStringLiteral("pageBevel"),
                QStringLiteral("robotChecksGroup"),   QStringLiteral("minSecondsCaption"),
                QStringLiteral("minSecondsEdit"),     QStringLiteral("minSecondsHelp"),
                QStringLiteral("maxLinksCaption"),    QStringLiteral("maxLinksEdit"),
                QStringLiteral("maxLinksHelp"),       QStringLiteral("rateLimitCaption"),
                QStringLiteral("rateLimitEdit"),      QStringLiteral("rateLimitHelp"),
                QStringLiteral("countersGroup"),      QStringLiteral("countersCaption"),
                QStringLiteral("countersFolderEdit"), QStringLiteral("countersHelp"),
                QStringLiteral("allowedSitesGroup"),  QStringLiteral("allowedSitesCaption"),
                QStringLiteral("allowedSitesEdit"),   QStringLiteral("allowedSitesHelp"),
                QStringLiteral("trustedProxiesGroup"), QStringLiteral("trustedProxiesCaption"),
                QStringLiteral("trustedProxiesEdit"), QStringLiteral("trustedProxiesHelp"),
                QStringLiteral("scriptFileGroup"),    QStringLiteral("scriptFileCaption"),
                QStringLiteral("scriptFileEdit"),     QStringLiteral("scriptFileHelp"),
                QStringLiteral("confirmationGroup"),  QStringLiteral("hideAddressCheckBox"),
                QStringLiteral("hideAddressHelp")};
    }

private slots:
    // Each row is one control: its object name, its class name and its expected text, with an
    // empty text for widgets that show none. The test slot of the same name without "_data" runs
    // once per row.
    void robotsControlsHaveTheirNamesKindsAndCaptions_data() {
        mailvane::test::ControlTableColumns();
        const auto row = mailvane::test::ControlRow;
        row("RobotsWindow", "QDialog", "");
        row("closeButton", "QToolButton", "Close");
        row("robotsPage", "QWidget", "");
        row("pageBevel", "QFrame", "");
        row("robotChecksGroup", "QGroupBox", "Robot checks");
        row("minSecondsCaption", "QLabel", "Seconds");
        row("minSecondsEdit", "QLineEdit", "");
        row("minSecondsHelp", "QLabel", "least time on the page (needs JavaScript)");
        row("maxLinksCaption", "QLabel", "Links");
        row("maxLinksEdit", "QLineEdit", "");
        row("maxLinksHelp", "QLabel", "most links in a message");
        row("rateLimitCaption", "QLabel", "Per hour");
        row("rateLimitEdit", "QLineEdit", "");
        row("rateLimitHelp", "QLabel", "most emails from one visitor");
        row("countersGroup", "QGroupBox", "Counters folder");
        row("countersCaption", "QLabel", "Folder");
        row("countersFolderEdit", "QLineEdit", "");
        row("countersHelp", "QLabel", "Server folder for the hourly counts, outside the web root.");
        row("allowedSitesGroup", "QGroupBox", "Allowed sites");
        row("allowedSitesCaption", "QLabel", "Sites");
        row("allowedSitesEdit", "QLineEdit", "");
        row("allowedSitesHelp", "QLabel", "Sites the form may be sent from, a space between them.");
        row("trustedProxiesGroup", "QGroupBox", "Trusted proxies");
        row("trustedProxiesCaption", "QLabel", "Proxies");
        row("trustedProxiesEdit", "QLineEdit", "");
        row("trustedProxiesHelp", "QLabel",
            "The CDN's or proxy's addresses, a space between them.");
        row("scriptFileGroup", "QGroupBox", "Page script");
        row("scriptFileCaption", "QLabel", "File");
        row("scriptFileEdit", "QLineEdit", "");
        row("scriptFileHelp", "QLabel",
            "A file beside the script for the page's script (for a CSP).");
        row("confirmationGroup", "QGroupBox", "Confirmation page");
        row("hideAddressCheckBox", "QCheckBox", "Hide the address");
        row("hideAddressHelp", "QLabel", "Shows the recipient's name, never an email address.");
    }

    // Uses Get() rather than IfMade(), because IfMade() stays null until the window has been made,
    // as robotsWindowIsMadeWhenFirstOpened checks.
    void robotsControlsHaveTheirNamesKindsAndCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        mailvane::RobotsWindow& r = form1_->robotsWindow.Get();
        // The window is not a child of itself, so findChild cannot find the "RobotsWindow" row.
        // Its own object name is matched first, and &r stands for it.
        QWidget* widget = name == r.objectName() ? &r : r.findChild<QWidget*>(name);
        mailvane::test::CheckControl(widget, name, kind, caption);
    }

    // The Robots window is a separate dialog opened from the Delivery page. This test checks its
    // frame, the order of its groups, where each help label sits, and that closing keeps what was
    // typed.
    void layoutRobotsWindowShowsItsPageWhole() {
        TForm1& f = *form1_;
        // The Robots button lives on the Delivery page, so that page is made current before the
        // frame check uses the button.
        f.PageControl1->setCurrentWidget(f.deliveryPage);
        mailvane::RobotsWindow& r = f.robotsWindow.Get();
        mailvane::test::CheckSettingsWindowFrame(r, f.deliveryPage->robotsButton,
                                                 QStringLiteral("Robots"), ControlNames());
        // The frame check runs in a helper, so a failure there does not end this slot. This return
        // stops the geometry checks below from running against a window whose frame already
        // failed.
        if (QTest::currentTestFailed())
            return;
        // The robots settings are a window of their own rather than a tab, so the main tab widget
        // still holds its three pages.
        QCOMPARE(f.PageControl1->count(), 3);
        // The strict "<" in these five checks means each group ends above the next one's top. The
        // six groups are therefore stacked in this order with no overlap.
        QVERIFY(r.robotChecksGroup->geometry().bottom() < r.countersGroup->geometry().top());
        QVERIFY(r.countersGroup->geometry().bottom() < r.allowedSitesGroup->geometry().top());
        QVERIFY(r.allowedSitesGroup->geometry().bottom() < r.trustedProxiesGroup->geometry().top());
        QVERIFY(r.trustedProxiesGroup->geometry().bottom() < r.scriptFileGroup->geometry().top());
        QVERIFY(r.scriptFileGroup->geometry().bottom() < r.confirmationGroup->geometry().top());
        // The numbers' help beside the field, the others' under it, each on
        // one line.
        const std::pair<QWidget*, QLabel*> beside[] = {{r.minSecondsEdit, r.minSecondsHelp},
                                                       {r.maxLinksEdit, r.maxLinksHelp},
                                                       {r.rateLimitEdit, r.rateLimitHelp}};
        // The help label for each number starts right of its field's right edge. Its top must also
        // be no lower than the field's bottom, so it sits on the field's row rather than under it.
        for (const auto& [field, help] : beside) {
            QVERIFY2(field->geometry().right() < help->geometry().left(),
                     qPrintable(help->objectName()));
            QVERIFY(field->geometry().bottom() >= help->geometry().top());
        }
        const std::pair<QWidget*, QLabel*> under[] = {{r.countersFolderEdit, r.countersHelp},
                                                      {r.allowedSitesEdit, r.allowedSitesHelp},
                                                      {r.trustedProxiesEdit, r.trustedProxiesHelp},
                                                      {r.scriptFileEdit, r.scriptFileHelp},
                                                      {r.hideAddressCheckBox, r.hideAddressHelp}};
        // For the text fields and the check box, the help label's top must be strictly below the
        // control's bottom.
        for (const auto& [control, help] : under)
            QVERIFY2(control->geometry().bottom() < help->geometry().top(),
                     qPrintable(help->objectName()));
        // A label counts as one line when its height is under two line spacings. For example, with
        // a line spacing of 16 pixels the height must be at most 31.
        for (QLabel* help : {r.minSecondsHelp, r.maxLinksHelp, r.rateLimitHelp, r.countersHelp,
                             r.allowedSitesHelp, r.trustedProxiesHelp, r.scriptFileHelp,
                             r.hideAddressHelp})
            QVERIFY2(help->height() < 2 * QFontMetrics(help->font()).lineSpacing(),
                     qPrintable(help->objectName() + QStringLiteral(" takes more than a line")));
        // Closing keeps what was typed.
        r.minSecondsEdit->setText(QStringLiteral("9"));
        // The close button only hides the window, and the form still reads the typed text.
        // MinSeconds comes back as the string "9", not as a parsed number.
        r.closeButton->click();
        QVERIFY(!r.isVisible());
        QCOMPARE(f.CurrentInputs().Robots.MinSeconds, std::string("9"));
    }

    // Nothing of the window exists until it is first opened; a build
    // before that reads the defaults, which are what the window shows once
    // made.
    void robotsWindowIsMadeWhenFirstOpened() {
        // Both IfMade() and a search of the form's children must find nothing, so neither the
        // window nor any of its fields exists before it is first opened.
        TForm1& f = *form1_;
        QVERIFY(f.robotsWindow.IfMade() == nullptr);
        QVERIFY(f.findChild<QWidget*>(QStringLiteral("RobotsWindow")) == nullptr);
        QVERIFY(f.findChild<QWidget*>(QStringLiteral("minSecondsEdit")) == nullptr);
        // A build read now, with no window made, must give the default-constructed RobotOptions.
        CheckSameOptions(f.CurrentInputs().Robots, RobotOptions{});
        // SpeedButton3 is the main window's "Reset". Resetting must not make the window as a side
        // effect.
        f.SpeedButton3->click();
        QVERIFY(f.robotsWindow.IfMade() == nullptr);

        f.PageControl1->setCurrentWidget(f.deliveryPage);
        // Clicking the Delivery page's Robots button is what makes the window and shows it.
        f.deliveryPage->robotsButton->click();
        mailvane::RobotsWindow* made = f.robotsWindow.IfMade();
        QVERIFY(made != nullptr);
        // Waits until the new window is actually exposed, so that it was shown as well as made.
        QVERIFY(QTest::qWaitForWindowExposed(made));
        CheckSameOptions(made->Options(), RobotOptions{});
        // Opened again, it is the same window with what was typed.
        made->minSecondsEdit->setText(QStringLiteral("4"));
        made->closeButton->click();
        f.deliveryPage->robotsButton->click();
        // A second click returns the same object and makes no second RobotsWindow. The text typed
        // before closing is still in the field.
        QCOMPARE(f.robotsWindow.IfMade(), made);
        QCOMPARE(f.findChildren<mailvane::RobotsWindow*>().size(), 1);
        QCOMPARE(made->minSecondsEdit->text(), QStringLiteral("4"));
    }

    // Every field reaches the build as typed, the sites split at blanks;
    // "Reset" on the main window empties them all.
    void robotsOptionsAreReadAndResetPutsBackTheDefaults() {
        // Fills every field, then checks the values from the window's Options() and from the
        // form's CurrentInputs() against one expected set.
        TForm1& f = *form1_;
        mailvane::RobotsWindow& r = f.robotsWindow.Get();
        r.minSecondsEdit->setText(QStringLiteral("8"));
        r.maxLinksEdit->setText(QStringLiteral("2"));
        r.rateLimitEdit->setText(QStringLiteral("5"));
        r.countersFolderEdit->setText(QStringLiteral("/var/lib/counts"));
        // Leading, trailing and doubled spaces give no empty entries. This text splits into
        // exactly the two sites listed in typed.Sites below.
        r.allowedSitesEdit->setText(QStringLiteral("  https://a.example  https://b.example:8443 "));
        // The proxy list is split the same way: a leading space and a double space still give two
        // entries.
        r.trustedProxiesEdit->setText(QStringLiteral(" 192.0.2.10  2001:db8::/32"));
        r.scriptFileEdit->setText(QStringLiteral("contact-form.js"));
        r.hideAddressCheckBox->setChecked(true);
        RobotOptions typed;
        typed.MinSeconds = std::string("8");
        typed.MaxLinks = std::string("2");
        typed.RateLimit = std::string("5");
        typed.StateDir = "/var/lib/counts";
        typed.Sites = {"https://a.example", "https://b.example:8443"};
        typed.TrustedProxies = {"192.0.2.10", "2001:db8::/32"};
        typed.ScriptFile = "contact-form.js";
        typed.HideAddress = true;
        // The window and the main form must agree, because the form's build reads its robot
        // options from this window.
        CheckSameOptions(r.Options(), typed);
        CheckSameOptions(f.CurrentInputs().Robots, typed);

        // After "Reset", both the window's options and what the build reads are back to the
        // defaults.
        f.SpeedButton3->click();
        CheckSameOptions(r.Options(), RobotOptions{});
        CheckSameOptions(f.CurrentInputs().Robots, RobotOptions{});
        // The fields' texts are emptied as well, not only the options read from them.
        QVERIFY(r.allowedSitesEdit->text().isEmpty());
        QVERIFY(r.trustedProxiesEdit->text().isEmpty());
        QVERIFY(r.scriptFileEdit->text().isEmpty());
    }

    // FieldWidget maps an InputField to the widget that edits it. The window is asked for each of
    // its seven fields and for fields it does not own.
    void robotsFieldWidgetNamesEachOfItsFields() {
        mailvane::RobotsWindow& r = form1_->robotsWindow.Get();
        // Each of the seven fields owned by this window must map to its own edit.
        const std::pair<InputField, QWidget*> own[] = {
            {InputField::MinSeconds, r.minSecondsEdit},
            {InputField::MaxLinks, r.maxLinksEdit},
            {InputField::RateLimit, r.rateLimitEdit},
            {InputField::StateFolder, r.countersFolderEdit},
            {InputField::AllowedSites, r.allowedSitesEdit},
            {InputField::TrustedProxies, r.trustedProxiesEdit},
            {InputField::ScriptFile, r.scriptFileEdit}};
        for (const auto& [field, widget] : own)
            QCOMPARE(r.FieldWidget(field), widget);
        // None, the address fields and SmtpServer are not edited in this window, so each must give
        // a null widget.
        for (InputField other : {InputField::None, InputField::SingleAddress,
                                 InputField::SenderAddress, InputField::SmtpServer})
            QCOMPARE(r.FieldWidget(other), static_cast<QWidget*>(nullptr));
    }

    // --- fit: run again on small screens at scales 1, 1.5 and 2 ------------

    void fitRobotsWindowStaysWholeWithCloseAndLastFieldInReach() {
        // The check box is passed as the last control, which the fit check needs in reach along
        // with Close.
        mailvane::RobotsWindow& r = form1_->robotsWindow.Get();
        mailvane::test::CheckSettingsWindowFits(r, r.hideAddressCheckBox);
    }

    // A refused setting of the window's last group opens the window with
    // the field focused and in view, wherever the page scrolls.
    void fitRefusalOpensTheRobotsWindowOnItsField() {
        // CheckRefusalOpensOn is given the field, the refused value, and the message from the
        // matching message function for that value, converted by FromBytes.
        mailvane::RobotsWindow& r = form1_->robotsWindow.Get();
        CheckRefusalOpensOn(r, r.allowedSitesEdit, QStringLiteral("www.example.com"),
                            FromBytes(mailvane::SiteMessage("www.example.com")));
        // The window is closed and the field just checked is emptied before the next field is
        // checked. Each check therefore starts with the window hidden and without the previous
        // refused value still typed.
        r.closeButton->click();
        r.allowedSitesEdit->clear();
        CheckRefusalOpensOn(r, r.trustedProxiesEdit, QStringLiteral("proxy.example"),
                            FromBytes(mailvane::TrustedProxyMessage("proxy.example")));
        r.closeButton->click();
        r.trustedProxiesEdit->clear();
        CheckRefusalOpensOn(r, r.scriptFileEdit, QStringLiteral("form.php"),
                            FromBytes(mailvane::ScriptFileMessage("form.php")));
        // The other settings window is not made to be asked.
        QVERIFY(form1_->sendingWindow.IfMade() == nullptr);
    }
};

} // namespace

// Gives the test object to the caller as a QObject, owned through the returned unique_ptr.
std::unique_ptr<QObject> mailvane::test::MakeRobotsWindowTest() {
    return std::make_unique<RobotsWindowTest>();
}

#include "RobotsWindowTest.moc"
