// SPDX-License-Identifier: MIT
// "Check the live form" on the Form code page, pressed as the owner would
// after a build: the button comes with the saved script's line, the URL
// is asked through the real prompt, the check posts for the script just
// saved (its key signs the post) and the report window shows what came
// back; the window is made by the first press and kept for the next.
#include "WindowFixture.h"
#include "WindowTests.h"
#include "app/LiveCheckWindow.h"
#include "app/WindowParts.h"
#include "livecheck/CheckRequest.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using mailvane::LiveCheckWindow;
using mailvane::TForm1;
using mailvane::test::ModalDriver;
using mailvane::test::PromptSeen;

namespace {

const std::string kHealthy =
    "{\"mailvane_check\":1,\"php_version\":\"8.3.1\",\"php_sapi\":\"fpm-fcgi\","
    "\"mail_function\":true,\"smtp\":null,\"archive\":null,\"state\":null,\"file_uploads\":true,"
    "\"upload_max_filesize\":2097152,\"post_max_size\":8388608,\"max_file_uploads\":20,"
    "\"files\":0,\"file_kb\":0,\"memory_limit\":-1,\"open_basedir\":false,"
    "\"display_errors\":false,\"https\":true,\"test_mail\":null}";

class LiveCheckButtonTest : public mailvane::test::WindowFixture {
    Q_OBJECT

private slots:
    void checksTheScriptJustSaved() {
        mailvane::test::TempDir dir;
        TForm1& f = *form1_;
        struct Post {
            std::string Url;
            std::string Body;
        };
        auto posts = std::make_shared<std::vector<Post>>();
        f.liveCheckPoster =
            [posts](const std::string& url,
                    const std::string& body) -> mailvane::Result<mailvane::platform::HttpAnswer> {
            posts->push_back({url, body});
            mailvane::platform::HttpAnswer answer;
            answer.Status = 200;
            answer.ContentType = "application/json";
            answer.Body = kHealthy;
            return answer;
        };
        QToolButton* button = f.findChild<QToolButton*>(QStringLiteral("liveCheckButton"));
        QVERIFY(button != nullptr);
        QCOMPARE(mailvane::WithoutMnemonic(button->text()), QStringLiteral("Check the live form"));
        QCOMPARE(button->parentWidget(), static_cast<QWidget*>(f.GroupBox4));
        // Nothing to check before a build saved a script, and nothing of
        // the check is made.
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        QCoreApplication::processEvents();
        QVERIFY(!button->isVisible());
        QVERIFY(f.LiveCheckReport() == nullptr);
        QVERIFY(f.findChild<LiveCheckWindow*>() == nullptr);

        const QString script = Path(dir, "contact.php");
        ModalDriver build{ModalDriver::SaveAs(script)};
        QVERIFY2(PressBuild(build), qPrintable(build.Report()));
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        QCoreApplication::processEvents();
        QVERIFY(button->isVisible());
        QVERIFY(button->geometry().top() > f.lblScriptSaved->geometry().bottom());
        QTRY_VERIFY(f.TabSheet2->layout()->minimumSize().height() <= f.TabSheet2->height());
        QVERIFY(f.GroupBox4->rect().contains(button->geometry()));
        QVERIFY(f.LiveCheckReport() == nullptr);

        PromptSeen asked;
        {
            ModalDriver driver{ModalDriver::AnswerPrompt(
                QStringLiteral("https://www.example.com/contact.php"), &asked)};
            button->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(asked.Title, QStringLiteral("Check the live form"));
        LiveCheckWindow* report = f.LiveCheckReport();
        QVERIFY(report != nullptr);
        QVERIFY(report->isVisible());
        QSignalSpy finished(report, &LiveCheckWindow::CheckFinished);
        if (report->Checking())
            QVERIFY(finished.wait(10000));
        QCOMPARE(posts->size(), std::size_t{1});
        QCOMPARE(posts->front().Url, std::string("https://www.example.com/contact.php"));
        // Signed with the key of the script the build saved.
        const std::optional<std::string> key =
            mailvane::livecheck::CheckKeyOfScript(mailvane::test::ReadFile(script.toStdString()));
        QVERIFY(key.has_value());
        const std::string& body = posts->front().Body;
        const std::size_t at = body.find('=');
        QVERIFY(at != std::string::npos);
        const std::int64_t time = std::stoll(body.substr(at + 1));
        QCOMPARE(body, mailvane::livecheck::CheckFormBody(mailvane::livecheck::SignedCheckField(
                           *key, time, "/contact.php", mailvane::livecheck::CheckRequest::Report)));
        const QStringList lines = report->ReportLines();
        QVERIFY2(lines.size() == 7, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.at(0), QStringLiteral("ok PHP: 8.3.1 (fpm-fcgi)"));
        QCOMPARE(report->findChild<QLabel*>(QStringLiteral("checkSummaryLabel"))->text(),
                 QStringLiteral("Nothing is wrong with the live form."));

        // The second press offers the URL again and reuses the window.
        report->hide();
        PromptSeen again;
        {
            ModalDriver driver{ModalDriver::AnswerPrompt(
                QStringLiteral("https://www.example.com/contact.php"), &again)};
            button->click();
            QVERIFY2(driver.Done(), qPrintable(driver.Report()));
        }
        QCOMPARE(again.InitialText, QStringLiteral("https://www.example.com/contact.php"));
        QCOMPARE(f.LiveCheckReport(), report);
        QTRY_COMPARE(posts->size(), std::size_t{2});
        QTRY_VERIFY(!report->Checking());
        QVERIFY(report->isVisible());
        QCOMPARE(f.findChildren<LiveCheckWindow*>().size(), 1);
    }
};

} // namespace

std::unique_ptr<QObject> mailvane::test::MakeLiveCheckButtonTest() {
    return std::make_unique<LiveCheckButtonTest>();
}

#include "LiveCheckButtonTest.moc"
