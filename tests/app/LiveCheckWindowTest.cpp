// SPDX-License-Identifier: MIT
// Tests of the live check's window, driven as the owner would: the URL
// asked through the real prompt (and offered again), the report shown
// line by line, a check that can't be made, and the window answering
// events while the request is under way on its thread.
#include "app/LiveCheckWindow.h"

#include "ModalDriver.h"
#include "WindowTests.h"
#include "livecheck/CheckRequest.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <future>
#include <memory>

using mailvane::LiveCheckWindow;
using mailvane::test::MessageBoxSeen;
using mailvane::test::ModalDriver;
using mailvane::test::PromptSeen;

namespace {

// This canned report drives the checks below: mail_function false and display_errors true yield
// the "problem" and "warning" lines and the "Something is wrong" summary.
const std::string kHealthy =
    "{\"mailvane_check\":1,\"php_version\":\"8.2.36\",\"php_sapi\":\"cli-server\","
    "\"mail_function\":false,\"smtp\":null,\"archive\":null,\"state\":null,\"file_uploads\":true,"
    "\"upload_max_filesize\":2097152,\"post_max_size\":8388608,\"max_file_uploads\":20,"
    "\"files\":0,\"file_kb\":0,\"memory_limit\":-1,\"open_basedir\":false,"
    "\"display_errors\":true,\"https\":false,\"test_mail\":null}";

// A 200 JSON answer holding `body`. It converts to a successful Result on return.
mailvane::Result<mailvane::platform::HttpAnswer> JsonAnswer(const std::string& body) {
    mailvane::platform::HttpAnswer answer;
    answer.Status = 200;
    answer.ContentType = "application/json";
    answer.Body = body;
    return answer;
}

class LiveCheckWindowTest : public QObject {
    Q_OBJECT

private:
    // There is one directory for the whole test object. init rewrites the script in it before each
    // test function.
    mailvane::test::TempDir dir_;
    QString script_;
    // posts_ is atomic because the poster runs while the window's request is under way on its
    // thread. postedUrl_ is read only after CheckFinished has arrived.
    std::atomic<int> posts_{0};
    std::string postedUrl_;

    // The poster counts each post, records its URL and returns a copy of the same answer `a` every
    // time.
    mailvane::livecheck::FormPoster Answering(mailvane::Result<mailvane::platform::HttpAnswer> a) {
        return [this, a](const std::string& url, const std::string&) {
            ++posts_;
            postedUrl_ = url;
            return a;
        };
    }

private slots:
    // QtTest calls this before each test function. It rewrites the script with a key line, which
    // restores it after saysWhyNothingWasChecked strips the key, and it resets the post count.
    void init() {
        script_ = QString::fromStdString(dir_.File("contact.php"));
        mailvane::test::WriteFile(dir_.File("contact.php"), "<?php\r\n$mailvane_check_key = \"" +
                                                                std::string(64, '5') + "\";\r\n");
        posts_ = 0;
    }

    void asksTheUrlAndShowsTheReport() {
        // With no parent, the window is a top-level window.
        LiveCheckWindow window(nullptr, Answering(JsonAnswer(kHealthy)));
        QSignalSpy finished(&window, &LiveCheckWindow::CheckFinished);
        PromptSeen first;
        {
            // The spaces around the URL are answered on purpose; the post checked below receives
            // the URL without them.
            ModalDriver driver{ModalDriver::AnswerPrompt(
                QStringLiteral("  https://www.example.com/contact.php  "), &first)};
            // CheckLiveForm blocks in the modal prompt, and the driver answers it. True means a
            // check was started.
            QVERIFY(window.CheckLiveForm(script_));
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(first.Title, QStringLiteral("Check the live form"));
        // The spy was made before the check started, so a signal sent early is not missed. The
        // wait gives up after 10 s.
        QVERIFY(finished.wait(10000));
        QCOMPARE(posts_.load(), 1);
        QCOMPARE(postedUrl_, std::string("https://www.example.com/contact.php"));
        QVERIFY(window.isVisible());
        const QStringList lines = window.ReportLines();
        QVERIFY2(lines.size() == 7, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.at(0), QStringLiteral("ok PHP: 8.2.36 (cli-server)"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("problem mail(): is disabled")));
        QVERIFY(lines.at(5).startsWith(QStringLiteral("warning display_errors: on")));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("checkSummaryLabel"))->text(),
                 QStringLiteral("Something is wrong: see the problems above."));
        // Every report line is plain text, whatever the server wrote.
        for (const QLabel* label : window.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);

        // The next question offers the URL again; a cancelled one checks
        // nothing and keeps the report.
        PromptSeen second;
        {
            // A cancelled prompt makes CheckLiveForm return false, and nothing is posted.
            ModalDriver driver{ModalDriver::CancelPrompt(&second)};
            QVERIFY(!window.CheckLiveForm(script_));
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(second.InitialText, QStringLiteral("https://www.example.com/contact.php"));
        // LastUrl is called on the class, not on this window, so the remembered URL does not
        // belong to one window.
        QCOMPARE(LiveCheckWindow::LastUrl(), QStringLiteral("https://www.example.com/contact.php"));
        QCOMPARE(posts_.load(), 1);
        QCOMPARE(window.ReportLines().size(), 7);
        // Close only hides the window; the object stays alive until the end of the scope.
        window.findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        QVERIFY(!window.isVisible());
    }

    // "Send a test mail" asks first; a yes checks again (the URL offered
    // as before) with the request for the test mail, a no sends nothing.
    // "Copy report" puts the whole report on the clipboard as text.
    void sendsATestMailOnlyWhenToldAndCopiesTheReport() {
        // The poster copies each posted body into `body`, which is read only after CheckFinished.
        std::string body;
        LiveCheckWindow window(nullptr,
                               [this, &body](const std::string& url, const std::string& posted) {
                                   ++posts_;
                                   postedUrl_ = url;
                                   body = posted;
                                   return JsonAnswer(kHealthy);
                               });
        QSignalSpy finished(&window, &LiveCheckWindow::CheckFinished);
        const QString url = QStringLiteral("https://www.example.com/contact.php");
        {
            ModalDriver driver{ModalDriver::AnswerPrompt(url)};
            QVERIFY(window.CheckLiveForm(script_));
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QVERIFY(finished.wait(10000));
        QCOMPARE(posts_.load(), 1);
        // The signature of the body says which kind of check it asks for.
        const auto asked = [&body](mailvane::livecheck::CheckRequest kind) {
            const std::string field = body.substr(body.find('=') + 1);
            const std::int64_t time = std::stoll(field.substr(0, field.find('.')));
            return mailvane::livecheck::CheckFormBody(mailvane::livecheck::SignedCheckField(
                       std::string(32, '\x55'), time, "/contact.php", kind)) == body;
        };
        QVERIFY(asked(mailvane::livecheck::CheckRequest::Report));

        MessageBoxSeen question;
        {
            // The driver records the question box's title, text, icon and buttons, then answers
            // No.
            ModalDriver driver{[&question](QWidget* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                QVERIFY(box != nullptr);
                question = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
                box->button(QMessageBox::No)->click();
            }};
            window.sendTestButton->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(question.Title, QStringLiteral("Send a test mail"));
        QVERIFY(question.Buttons.testFlag(QMessageBox::Yes));
        // The count is still 1, so the No answer posted nothing.
        QCOMPARE(posts_.load(), 1);

        PromptSeen prompt;
        {
            // The handlers answer the dialogs in turn: Yes to the question, then the URL to the
            // prompt.
            ModalDriver driver{[](QWidget* dialog) {
                                   auto* box = qobject_cast<QMessageBox*>(dialog);
                                   QVERIFY(box != nullptr);
                                   box->button(QMessageBox::Yes)->click();
                               },
                               ModalDriver::AnswerPrompt(url, &prompt)};
            window.sendTestButton->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(prompt.InitialText, url);
        QVERIFY(finished.wait(10000));
        QCOMPARE(posts_.load(), 2);
        QVERIFY(asked(mailvane::livecheck::CheckRequest::SendTest));

        // The clipboard is cleared first, so old text cannot pass the comparison.
        QGuiApplication::clipboard()->clear();
        window.copyReportButton->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, window.ReportText());
        // Each report line must appear followed by a newline in the copied text.
        for (const QString& line : window.ReportLines())
            QVERIFY2(copied.contains(line + QLatin1Char('\n')), qPrintable(line));
        QVERIFY(copied.startsWith(QStringLiteral("What the script found on its host:\n")));
        QVERIFY(copied.endsWith(QStringLiteral("Something is wrong: see the problems above.\n")));
        // Each line is selectable by mouse and by keyboard too.
        for (const QLabel* label : window.findChildren<QLabel*>(QStringLiteral("reportLine")))
            QVERIFY(label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    }

    void saysWhyNothingWasChecked() {
        // The poster fails, so the report is a single line naming the URL and the error.
        LiveCheckWindow window(nullptr, Answering(mailvane::Error{"Connection refused"}));
        QSignalSpy finished(&window, &LiveCheckWindow::CheckFinished);
        QVERIFY(
            window.StartCheck(QStringLiteral("http://127.0.0.1:9/contact.php"), script_, false));
        QVERIFY(finished.wait(10000));
        QCOMPARE(window.ReportLines(),
                 QStringList{QStringLiteral(
                     "no answer from http://127.0.0.1:9/contact.php: Connection refused")});
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("checkSummaryLabel"))->text(),
                 QStringLiteral("Nothing was checked."));

        // No key in the file: nothing is posted.
        mailvane::test::WriteFile(dir_.File("contact.php"), "<?php\r\n");
        // The count is reset so that the next check shows nothing was posted for a script without
        // a key.
        posts_ = 0;
        QVERIFY(
            window.StartCheck(QStringLiteral("http://127.0.0.1:9/contact.php"), script_, false));
        QVERIFY(finished.wait(10000));
        QCOMPARE(posts_.load(), 0);
        // value(0) gives an empty string when there are no lines, so an empty report fails here
        // instead of reading out of range.
        QVERIFY(window.ReportLines().value(0).contains(QStringLiteral("holds no check key")));
    }

    // While the request waits for the server, the window goes on answering
    // events, says it is checking and takes no second check.
    void staysResponsiveWhileChecking() {
        // The poster blocks on the shared future until the test calls set_value. A shared_future
        // is copyable, which the poster's lambda needs.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        LiveCheckWindow window(nullptr, [released](const std::string&, const std::string&) {
            released.wait();
            return JsonAnswer(kHealthy);
        });
        QSignalSpy finished(&window, &LiveCheckWindow::CheckFinished);
        QVERIFY(
            window.StartCheck(QStringLiteral("https://example.com/contact.php"), script_, true));
        QVERIFY(window.Checking());
        // While a check runs, a second StartCheck is refused.
        QVERIFY(
            !window.StartCheck(QStringLiteral("https://example.com/other.php"), script_, false));
        // The timer can only tick while events are processed, and QTRY_VERIFY keeps processing
        // them. Five ticks at 10 ms show the event loop ran during the blocked request.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(10);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 5000);
        QVERIFY(window.Checking());
        QCOMPARE(finished.count(), 0);
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("checkHeadingLabel"))
                    ->text()
                    .startsWith(QStringLiteral("Checking https://example.com/contact.php")));
        // Releasing the poster lets the request end, and CheckFinished follows.
        release.set_value();
        QVERIFY(finished.wait(10000));
        QVERIFY(!window.Checking());
        QCOMPARE(window.ReportLines().size(), 7);
    }

    // However long the report, the window stays within the screen and the
    // report scrolls.
    void reportWindowStaysOnTheScreen() {
        // A space after every 50 'x' characters (at indices 50, 101, ...) splits the 20000
        // characters into 392 wrappable words.
        std::string message(20000, 'x');
        for (std::size_t i = 50; i < message.size(); i += 51)
            message[i] = ' ';
        LiveCheckWindow window(nullptr, Answering(mailvane::Error{message}));
        QSignalSpy finished(&window, &LiveCheckWindow::CheckFinished);
        QVERIFY(
            window.StartCheck(QStringLiteral("https://example.com/contact.php"), script_, false));
        QVERIFY(finished.wait(10000));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect room = window.screen()->availableGeometry();
        // Only the frame's size is compared with the free area, not its position.
        QVERIFY2(window.frameGeometry().width() <= room.width() &&
                     window.frameGeometry().height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())
                                .arg(room.width())
                                .arg(room.height())));
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("reportScrollArea"));
        // QTRY gives the layout time to settle. The report's content must end up taller than its
        // viewport, so the report scrolls instead of growing the window.
        QTRY_VERIFY_WITH_TIMEOUT(scroll->widget()->height() > scroll->viewport()->height(), 5000);
    }
};

} // namespace

// This factory hands out a fresh test object; the caller owns it.
std::unique_ptr<QObject> mailvane::test::MakeLiveCheckWindowTest() {
    return std::make_unique<LiveCheckWindowTest>();
}

#include "LiveCheckWindowTest.moc"
