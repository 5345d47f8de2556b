// SPDX-License-Identifier: MIT
// The check as a whole against a poster standing in for the network: what
// it posts, and each way it ends (a report, no key, no answer, a refused
// signature), with the exit code each gives.
#include "livecheck/LiveCheck.h"

#include "livecheck/CheckRequest.h"
#include "livecheck/Sha256.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace mailvane::livecheck {
namespace {

// Seconds since the Unix epoch, handed to RunLiveCheck as the current time so that signatures and
// clock comparisons come out the same on every run.
constexpr std::int64_t kNow = 1797525438; // Thu, 17 Dec 2026 16:37:18 GMT
// Sixty-four hex digits make a 32-byte key. The "short key" case shows that four digits are not
// taken as a key.
const std::string kKeyHex(64, '7');

// Lacks state_configured, password_file_hidden and forwarded_https, and has memory_limit -1.
// AReportExitsByItsWorstLine shows it is still checked with exit 0.
const std::string kHealthy =
    "{\"mailvane_check\":1,\"php_version\":\"8.2.36\",\"php_sapi\":\"cli-server\","
    "\"mail_function\":true,\"smtp\":null,\"archive\":null,\"state\":null,\"file_uploads\":true,"
    "\"upload_max_filesize\":2097152,\"post_max_size\":8388608,\"max_file_uploads\":20,"
    "\"files\":0,\"file_kb\":0,\"memory_limit\":-1,\"open_basedir\":false,"
    "\"display_errors\":false,\"https\":true,\"test_mail\":null}";

// Each test gets a temporary script holding the key, with settings pointing at it. The poster
// stands in for the network and records what is posted.
class LiveCheckTest : public ::testing::Test {
protected:
    test::TempDir dir;
    CheckSettings settings;
    std::string postedUrl;
    std::string postedBody;
    // Counts the poster's calls, so a case can tell whether the check stopped before posting.
    int posts = 0;

    void SetUp() override {
        settings.Url = "https://www.example.com/forms/contact.php?from=menu";
        settings.ScriptPath = dir.File("contact.php");
        // The key line uses CRLF endings, and RunLiveCheck must find the key in a script written
        // this way.
        test::WriteFile(settings.ScriptPath,
                        "<?php\r\n$mailvane_check_key = \"" + kKeyHex + "\";\r\n");
    }

    // The poster captures the fixture and answer by reference, so it may only be called while Run
    // is still running.
    CheckResult Run(Result<platform::HttpAnswer> answer) {
        const FormPoster poster = [&](const std::string& url, const std::string& body) {
            ++posts;
            postedUrl = url;
            postedBody = body;
            return answer;
        };
        return RunLiveCheck(settings, poster, kNow);
    }

    static platform::HttpAnswer Answer(int status, const std::string& type, const std::string& body,
                                       const std::string& date = "") {
        platform::HttpAnswer answer;
        answer.Status = status;
        answer.ContentType = type;
        answer.Body = body;
        answer.Date = date;
        return answer;
    }
};

// The signed text is stamp, newline, the URL's path without its query, newline, and then the mode
// word. The post still goes to the full URL, query and all.
TEST_F(LiveCheckTest, PostsTheFieldSignedForTheUrlsPath) {
    // Both modes are run, since the mode word in the signed text is all that differs.
    for (const bool sendTest : {false, true}) {
        settings.SendTest = sendTest;
        const CheckResult result = Run(Answer(200, "application/json", kHealthy));
        EXPECT_EQ(result.Outcome, CheckOutcome::Checked);
        EXPECT_EQ(postedUrl, settings.Url);
        std::string key;
        ASSERT_TRUE(FromHex(kKeyHex, key));
        const std::string stamp = std::to_string(kNow);
        EXPECT_EQ(postedBody, "mailvane-check=" + stamp + "." +
                                  ToHex(HmacSha256(key, stamp + "\n/forms/contact.php\n" +
                                                            (sendTest ? "send-test" : "report"))));
    }
}

// Warnings alone exit 0; any problem line makes it 1.
TEST_F(LiveCheckTest, AReportExitsByItsWorstLine) {
    const CheckResult healthy = Run(Answer(200, "application/json; charset=utf-8", kHealthy));
    ASSERT_EQ(healthy.Outcome, CheckOutcome::Checked);
    EXPECT_EQ(healthy.ExitCode(), 0);
    EXPECT_EQ(
        healthy.Text().rfind("ok       PHP: 8.2.36 (cli-server)\nok       mail(): exists\n", 0), 0u)
        << healthy.Text();

    std::string warned = kHealthy;
    // 22 is the length of "display_errors":false, the text being replaced.
    warned.replace(warned.find("\"display_errors\":false"), 22, "\"display_errors\":true ");
    EXPECT_EQ(Run(Answer(200, "application/json", warned)).ExitCode(), 0);

    std::string broken = kHealthy;
    // 20 is the length of "mail_function":true.
    broken.replace(broken.find("\"mail_function\":true"), 20, "\"mail_function\":false");
    const CheckResult problem = Run(Answer(200, "application/json", broken));
    EXPECT_EQ(problem.ExitCode(), 1);
    EXPECT_NE(problem.Text().find("problem  mail(): is disabled"), std::string::npos);
}

// Every way to no check exits 2 and says which it was.
TEST_F(LiveCheckTest, EachWayToNoCheckSaysWhichItWas) {
    platform::HttpAnswer redirect = Answer(301, "text/html", "");
    redirect.Location = "https://example.com/contact.php";
    const std::string page = "<html><head><title>Contact email error</title>";
    // Script "-" writes the usual keyed script, and an empty Url takes the default. Posts is 0
    // where the check stops before posting. A Date 240 seconds from kNow is still blamed on
    // another build, while 900 seconds off is reported as a clock difference.
    const struct {
        const char* Label;
        std::string Script; // "" leaves the file away
        std::string Url;
        Result<platform::HttpAnswer> Answered;
        CheckOutcome Outcome;
        const char* Says;
        int Posts;
    } cases[] = {
        {"no file", "", "", Answer(200, "application/json", kHealthy), CheckOutcome::NoKey,
         "cannot read", 0},
        {"no key", "<?php\r\necho 1;\r\n", "", Answer(200, "application/json", kHealthy),
         CheckOutcome::NoKey, "holds no check key", 0},
        {"short key", "$mailvane_check_key = \"abcd\";\r\n", "",
         Answer(200, "application/json", kHealthy), CheckOutcome::NoKey, "holds no check key", 0},
        {"not a URL", "-", "www.example.com/contact.php", Answer(200, "application/json", kHealthy),
         CheckOutcome::NoAnswer, "is not an http:// or https:// address", 0},
        {"no answer", "-", "", Error{"Connection refused"}, CheckOutcome::NoAnswer,
         "no answer from https://www.example.com/forms/contact.php?from=menu: Connection "
         "refused",
         1},
        {"not found", "-", "", Answer(404, "text/html", "<h1>Not Found</h1>"),
         CheckOutcome::NoAnswer, "answered with status 404", 1},
        {"redirect", "-", "", redirect, CheckOutcome::NoAnswer,
         "redirects to https://example.com/contact.php", 1},
        {"other JSON", "-", "", Answer(200, "application/json", "{\"ok\":true}"),
         CheckOutcome::NoAnswer, "not a check's answer", 1},
        {"broken JSON", "-", "", Answer(200, "application/json", kHealthy + ","),
         CheckOutcome::NoAnswer, "not a check's answer", 1},
        {"visitor's page", "-", "", Answer(200, "text/html", page), CheckOutcome::Refused,
         "another build's", 1},
        {"visitor's page, clock right", "-", "",
         Answer(200, "text/html", page, "Thu, 17 Dec 2026 16:41:18 GMT"), CheckOutcome::Refused,
         "another build's", 1},
        {"visitor's page, clock off", "-", "",
         Answer(200, "text/html", page, "Thu, 17 Dec 2026 16:52:18 GMT"), CheckOutcome::Refused,
         "differ by 900 seconds", 1},
        {"JSON as HTML", "-", "", Answer(200, "text/html", kHealthy), CheckOutcome::Refused,
         "refused the signature", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // A fresh directory per case, so "no file" really finds no script.
        test::TempDir own;
        settings.ScriptPath = own.File("contact.php");
        if (c.Script == "-")
            test::WriteFile(settings.ScriptPath,
                            "<?php\r\n$mailvane_check_key = \"" + kKeyHex + "\";\r\n");
        else if (!c.Script.empty())
            test::WriteFile(settings.ScriptPath, c.Script);
        settings.Url =
            c.Url.empty() ? "https://www.example.com/forms/contact.php?from=menu" : c.Url;
        // posts lives in the fixture and would otherwise add up across cases.
        posts = 0;
        const CheckResult result = Run(c.Answered);
        EXPECT_EQ(result.Outcome, c.Outcome) << result.Message;
        // Every way to no check gives exit 2, no report lines, and a text that is the message
        // behind "could not check: ".
        EXPECT_EQ(result.ExitCode(), 2);
        EXPECT_TRUE(result.Lines.empty());
        EXPECT_NE(result.Message.find(c.Says), std::string::npos) << result.Message;
        EXPECT_EQ(result.Text(), "could not check: " + result.Message + "\n");
        EXPECT_EQ(posts, c.Posts);
    }
}

// Only the fixed form is read: short day and month names, two-digit day, hour below 24 and a GMT
// suffix. The leap-day entry checks that 29 February is counted.
TEST(HttpDateTest, ReadsTheFormServersSend) {
    EXPECT_EQ(HttpDateSeconds("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    EXPECT_EQ(HttpDateSeconds("Thu, 17 Dec 2026 16:37:18 GMT"), kNow);
    EXPECT_EQ(HttpDateSeconds("Tue, 29 Feb 2000 23:59:59 GMT"), 951868799);
    for (const char* other : {"", "Thu, 17 Dec 2026 16:37:18 UTC",
                              "Thursday, 17-Dec-26 16:37:18 GMT", "Thu, 17 Foo 2026 16:37:18 GMT",
                              "Thu, 17 Dec 2026 24:37:18 GMT", "Thu, 1x Dec 2026 16:37:18 GMT"})
        EXPECT_EQ(HttpDateSeconds(other), std::nullopt) << other;
}

} // namespace
} // namespace mailvane::livecheck
