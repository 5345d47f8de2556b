// The generated handler script run for real: PHP's built-in web server
// serves it, curl posts the form, and a stand-in sendmail captures each
// mail so the test can read what would have gone out.
#include "generator/FormGenerator.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace mailvane {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Fields = std::vector<std::pair<std::string, std::string>>;

std::optional<std::string> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// A build host that hands the build fixed settings and a fixed path.
class FixedHost : public BuildHost {
public:
    FixedHost(BuildInputs inputs, std::string path)
        : inputs_(std::move(inputs)), path_(std::move(path)) {}
    BuildInputs CurrentInputs() override { return inputs_; }
    void ShowError(const std::string& message) override { errors_.push_back(message); }
    std::optional<std::string> AskScriptPath() override { return path_; }
    void ClearSnippetView() override { snippet_.clear(); }
    void AppendSnippetLine(const std::string& line) override { snippet_.push_back(line); }
    void ShowFormCodePage() override {}
    const StringList& Snippet() const { return snippet_; }

private:
    BuildInputs inputs_;
    std::string path_;
    StringList snippet_;
    StringList errors_;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What a browser makes of the text of an option element.
std::string HtmlDecode(std::string text) {
    text = Replace(text, "&quot;", "\"");
    text = Replace(text, "&lt;", "<");
    text = Replace(text, "&gt;", ">");
    return Replace(text, "&amp;", "&");
}

struct Mail {
    std::vector<std::string> Headers;
    std::string Body;

    std::vector<std::string> HeadersNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const std::string& line : Headers) {
            if (line.size() > name.size() && line[name.size()] == ':' &&
                std::equal(name.begin(), name.end(), line.begin(),
                           [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
                found.push_back(line);
        }
        return found;
    }
};

// PHP notices and errors are shown in the page, so any of these means the
// script misbehaved even when the page looks right otherwise.
void ExpectCleanPage(const std::string& page) {
    for (const char* word :
         {"Warning:", "Notice:", "Deprecated:", "Fatal error", "Parse error", "Uncaught"})
        EXPECT_THAT(page, Not(HasSubstr(word))) << page;
}

const std::vector<Recipient> kRecipients = {
    {R"(Sales "EU")", "sales@example.com"},
    {"R&D <lab>", "lab@example.com"},
    {R"(Support $team \ desk)", R"(support$desk@example.com)"},
};

class PhpHandlerTest : public ::testing::Test {
protected:
    test::TempDir root;
    std::string php;
    std::string curl;
    std::string www;
    std::string mailDir;
    std::string failFlag;
    int port = -1;
    std::unique_ptr<test::ChildProcess> server;
    StringList choiceSnippet;

    void SetUp() override {
        const std::optional<std::string> phpPath = FindOnPath("php");
        if (!phpPath)
            GTEST_SKIP() << "php is not installed (Debian package php-cli); the generated "
                            "script can't be run";
        const std::optional<std::string> curlPath = FindOnPath("curl");
        if (!curlPath)
            GTEST_SKIP() << "curl is not installed; the form can't be posted";
        php = *phpPath;
        curl = *curlPath;

        www = root.File("www");
        mailDir = root.File("mail");
        failFlag = root.File("sendmail-fails");
        ASSERT_EQ(::mkdir(www.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(mailDir.c_str(), 0755), 0);

        // Stand-in for sendmail: one file per mail holding its arguments and
        // the message, or a failure exit while the flag file exists.
        const std::string capture = root.File("sendmail.sh");
        test::WriteFile(capture, "#!/bin/sh\n"
                                 "if [ -e '" +
                                     failFlag +
                                     "' ]; then cat >/dev/null; exit 1; fi\n"
                                     "f=$(mktemp '" +
                                     mailDir +
                                     "/mail.XXXXXX') || exit 75\n"
                                     "{ printf 'argv:'; printf ' %s' \"$@\"; printf '\\n'; cat; } "
                                     "> \"$f\"\n");
        ASSERT_EQ(::chmod(capture.c_str(), 0755), 0);

        BuildInputs single;
        single.SingleAddress = "owner@example.com";
        BuildScript(single, "single.php");

        BuildInputs choice;
        choice.Mode = RecipientMode::Choice;
        choice.Recipients = kRecipients;
        choiceSnippet = BuildScript(choice, "choice.php");

        BuildInputs owner;
        owner.SingleAddress = R"(o"wner$box\x@example.com)";
        owner.SubjectPrefix = R"([web "$form" \n])";
        BuildScript(owner, "owner.php");

        BuildInputs addressAndMessage;
        addressAndMessage.SingleAddress = "owner@example.com";
        addressAndMessage.Require = {false, true, false, true};
        BuildScript(addressAndMessage, "address-message.php");

        for (int attempt = 0; attempt < 3 && !server; ++attempt)
            StartServer(capture);
        ASSERT_TRUE(server) << "PHP's built-in web server did not start";
    }

    void TearDown() override {
        if (!server)
            return;
        const int pid = server->Pid();
        server->Kill();
        EXPECT_FALSE(test::PidAlive(pid));
        EXPECT_FALSE(test::PortAcceptsConnections(port)) << "something still listens on " << port;
    }

    StringList BuildScript(const BuildInputs& inputs, const std::string& name) {
        FixedHost host(inputs, www + "/" + name);
        const BuildResult result = Build(host);
        EXPECT_EQ(result.Outcome, BuildOutcome::Built) << result.ErrorMessage;
        return host.Snippet();
    }

    void StartServer(const std::string& capture) {
        port = test::FreeLoopbackPort();
        test::ProcessOptions options;
        options.UnsetEnv = {"PHP_CLI_SERVER_WORKERS", "PHPRC", "PHP_INI_SCAN_DIR"};
        auto child = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{php, "-d", "sendmail_path=" + capture, "-d",
                                     "display_errors=1", "-d", "error_reporting=-1", "-d",
                                     "log_errors=0", "-S", "127.0.0.1:" + std::to_string(port),
                                     "-t", www},
            options);
        const bool up = test::WaitUntil(
            [&] { return test::PortAcceptsConnections(port) || !child->Running(); });
        if (up && child->Running())
            server = std::move(child);
        else
            ADD_FAILURE() << "php -S on port " << port << " failed: " << child->Stderr();
    }

    // Posts the fields to a script and returns the page it answered with.
    std::string Post(const std::string& script, const Fields& fields) {
        std::vector<std::string> argv = {curl, "-sS", "--max-time", "30"};
        for (const auto& [key, value] : fields) {
            argv.push_back("--data-urlencode");
            argv.push_back(key + "=" + value);
        }
        argv.push_back("http://127.0.0.1:" + std::to_string(port) + "/" + script);
        const test::RunResult result = test::Run(argv);
        EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
        return result.Stdout;
    }

    std::vector<Mail> TakeMails() {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(mailDir))
            files.push_back(entry.path().string());
        std::vector<Mail> mails;
        for (const std::string& file : files) {
            std::string text = Replace(test::ReadFile(file), "\r\n", "\n");
            fs::remove(file);
            text = text.substr(text.find('\n') + 1); // the argv line
            const std::size_t blank = text.find("\n\n");
            Mail mail;
            std::string head = text.substr(0, blank);
            mail.Body = blank == std::string::npos ? "" : text.substr(blank + 2);
            for (std::size_t start = 0; start <= head.size();) {
                const std::size_t end = std::min(head.find('\n', start), head.size());
                mail.Headers.push_back(head.substr(start, end - start));
                start = end + 1;
            }
            mails.push_back(mail);
        }
        return mails;
    }

    Mail TakeOneMail() {
        std::vector<Mail> mails = TakeMails();
        EXPECT_EQ(mails.size(), 1u);
        return mails.empty() ? Mail{} : mails.front();
    }
};

Fields CompletePost() {
    return {{"name", "Alice Example"},
            {"email", "alice@example.net"},
            {"subject", "Hello there"},
            {"message", "First line\nsecond line"}};
}

TEST_F(PhpHandlerTest, SingleModeCompletePostSendsOneMail) {
    const std::string page = Post("single.php", CompletePost());
    ExpectCleanPage(page);
    EXPECT_THAT(page, HasSubstr("<title>Email Sent</title>"));
    EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: owner@example.com</font>"));
    EXPECT_THAT(page, HasSubstr("<b>Subject:</b> Hello there<br>"));
    EXPECT_THAT(page, HasSubstr("<b>From:</b> alice@example.net <br>"));

    const Mail mail = TakeOneMail();
    EXPECT_THAT(mail.HeadersNamed("To"), ::testing::ElementsAre("To: owner@example.com"));
    EXPECT_THAT(mail.HeadersNamed("Subject"),
                ::testing::ElementsAre("Subject: [webform] Hello there"));
    EXPECT_THAT(mail.HeadersNamed("From"),
                ::testing::ElementsAre("From: Alice Example <alice@example.net>"));
    EXPECT_THAT(mail.Body, HasSubstr("Message from: Alice Example\n"
                                     "Subject: Hello there\n"
                                     "E-mail: alice@example.net\n"
                                     "\n"
                                     "Message: \n"
                                     "First line\nsecond line\n"
                                     "\n"
                                     "Host: 127.0.0.1."));
    EXPECT_THAT(mail.Body, ::testing::ContainsRegex("\nTime: [0-9]+:[0-9][0-9]:[0-9][0-9] on "
                                                    "[0-9]+/[0-9][0-9]/[0-9][0-9]"));
}

TEST_F(PhpHandlerTest, ChoiceModeEachOfferedNameReachesItsAddress) {
    // The names as the browser submits them: the option texts, decoded.
    std::vector<std::string> offered;
    for (const std::string& line : choiceSnippet) {
        for (const std::string open : {"<option selected>", "<option>"}) {
            if (line.rfind(open, 0) == 0 && line.size() >= open.size() + 9)
                offered.push_back(
                    HtmlDecode(line.substr(open.size(), line.size() - open.size() - 9)));
        }
    }
    ASSERT_EQ(offered.size(), kRecipients.size());
    for (std::size_t i = 0; i < kRecipients.size(); ++i) {
        SCOPED_TRACE(kRecipients[i].Name);
        EXPECT_EQ(offered[i], kRecipients[i].Name);
        Fields post = CompletePost();
        post.push_back({"sendto", offered[i]});
        const std::string page = Post("choice.php", post);
        ExpectCleanPage(page);
        EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: " + kRecipients[i].Address));
        const Mail mail = TakeOneMail();
        EXPECT_THAT(mail.HeadersNamed("To"),
                    ::testing::ElementsAre("To: " + kRecipients[i].Address));
    }
}

TEST_F(PhpHandlerTest, ChoiceModeUnknownRecipientGoesToTheFirst) {
    for (const std::string tampered :
         {"nobody", "", "lab@example.com", "Sales", R"(Sales \"EU\")", "R&amp;D &lt;lab&gt;"}) {
        SCOPED_TRACE(tampered);
        Fields post = CompletePost();
        post.push_back({"sendto", tampered});
        ExpectCleanPage(Post("choice.php", post));
        const Mail mail = TakeOneMail();
        EXPECT_THAT(mail.HeadersNamed("To"), ::testing::ElementsAre("To: sales@example.com"));
    }
}

struct MissingCase {
    const char* Label;
    const char* Script;
    Fields Post;
    std::vector<std::string> Listed;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.Label;
}

class PhpMissingFieldTest : public PhpHandlerTest,
                            public ::testing::WithParamInterface<MissingCase> {};

TEST_P(PhpMissingFieldTest, ErrorPageListsOnlyTheEmptyFields) {
    const MissingCase& c = GetParam();
    const std::string page = Post(c.Script, c.Post);
    ExpectCleanPage(page);
    EXPECT_THAT(page, HasSubstr("<title>Contact email error</title>"));
    EXPECT_THAT(page, HasSubstr("Email message wasn't sent"));
    for (const char* field : {"Name", "Email", "Subject", "Message"}) {
        const std::string text = std::string(field) + " feild is empty<br>";
        const bool listed = std::find(c.Listed.begin(), c.Listed.end(), field) != c.Listed.end();
        if (listed)
            EXPECT_THAT(page, HasSubstr(text));
        else
            EXPECT_THAT(page, Not(HasSubstr(text)));
    }
    EXPECT_TRUE(TakeMails().empty()) << "a mail went out although a required field was empty";
}

INSTANTIATE_TEST_SUITE_P(
    Php, PhpMissingFieldTest,
    ::testing::Values(
        MissingCase{"NameEmpty",
                    "single.php",
                    {{"name", ""}, {"email", "a@example.net"}, {"subject", "s"}, {"message", "m"}},
                    {"Name"}},
        MissingCase{"AddressAndMessageEmpty",
                    "single.php",
                    {{"name", "Al"}, {"email", ""}, {"subject", "s"}, {"message", ""}},
                    {"Email", "Message"}},
        MissingCase{"AllEmpty",
                    "single.php",
                    {{"name", ""}, {"email", ""}, {"subject", ""}, {"message", ""}},
                    {"Name", "Email", "Subject", "Message"}},
        MissingCase{"ChoiceSubjectEmpty",
                    "choice.php",
                    {{"name", "Al"},
                     {"email", "a@example.net"},
                     {"subject", ""},
                     {"message", "m"},
                     {"sendto", "R&D <lab>"}},
                    {"Subject"}},
        MissingCase{"NotRequiredFieldsAreNotListed",
                    "address-message.php",
                    {{"name", ""}, {"email", ""}, {"subject", ""}, {"message", "m"}},
                    {"Email"}}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.Label; });

TEST_F(PhpHandlerTest, FieldsThatAreNotRequiredMayStayEmpty) {
    const std::string page =
        Post("address-message.php",
             {{"name", ""}, {"email", "a@example.net"}, {"subject", ""}, {"message", "m"}});
    ExpectCleanPage(page);
    EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: owner@example.com"));
    EXPECT_EQ(TakeMails().size(), 1u);
}

TEST_F(PhpHandlerTest, LineBreaksInSenderAddNoHeader) {
    const std::vector<std::pair<std::string, std::string>> senders = {
        {"Eve\r\nBcc: victim@example.org", "eve@example.net"},
        {"Eve", "eve@example.net\r\nBcc: victim@example.org"},
        {"Eve\nBcc: victim@example.org\n", "eve@example.net\nCc: victim@example.org"},
        {"Eve\rBcc: victim@example.org", "eve@example.net\r\n\r\nInjected body"},
    };
    for (const auto& [name, email] : senders) {
        SCOPED_TRACE(name + " / " + email);
        const std::string page = Post(
            "single.php", {{"name", name}, {"email", email}, {"subject", "s"}, {"message", "m"}});
        ExpectCleanPage(page);
        EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: owner@example.com"));
        const Mail mail = TakeOneMail();
        EXPECT_THAT(mail.HeadersNamed("Bcc"), ::testing::IsEmpty());
        EXPECT_THAT(mail.HeadersNamed("Cc"), ::testing::IsEmpty());
        EXPECT_THAT(mail.HeadersNamed("To"), ::testing::ElementsAre("To: owner@example.com"));
        ASSERT_EQ(mail.HeadersNamed("From").size(), 1u);
        EXPECT_EQ(mail.HeadersNamed("From")[0].rfind("From: Eve", 0), 0u);
        EXPECT_EQ(mail.Headers.size(), 3u) << "To, Subject and From only";
    }
}

TEST_F(PhpHandlerTest, VisitorMarkupComesBackEscaped) {
    const std::string page =
        Post("single.php", {{"name", "Mallory"},
                            {"email", R"(<i>m@example.net</i>)"},
                            {"subject", R"(<b>"hi"</b> & 'bye')"},
                            {"message", R"(<script>alert("x")</script> it's)"}});
    ExpectCleanPage(page);
    EXPECT_THAT(page, Not(HasSubstr("<script>")));
    EXPECT_THAT(page, Not(HasSubstr("<i>m@")));
    // PHP drops the line break after a closing tag, so the next line's
    // indent follows at once.
    EXPECT_THAT(
        page,
        HasSubstr("\n      &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; it's      \r\n"));
    EXPECT_THAT(page,
                HasSubstr("<b>Subject:</b> &lt;b&gt;&quot;hi&quot;&lt;/b&gt; &amp; 'bye'<br>"));
    EXPECT_THAT(page, HasSubstr("<b>From:</b> &lt;i&gt;m@example.net&lt;/i&gt; <br>"));
    TakeMails();
}

TEST_F(PhpHandlerTest, EightBitTextIsShownUnchanged) {
    // Latin-1 "café" and UTF-8 "naïve": neither may vanish or change.
    const std::string latin1 = "caf\xE9";
    const std::string utf8 = "na\xC3\xAFve";
    const std::string page =
        Post("single.php",
             {{"name", "N"}, {"email", "n@example.net"}, {"subject", utf8}, {"message", latin1}});
    ExpectCleanPage(page);
    EXPECT_THAT(page, HasSubstr("<b>Subject:</b> " + utf8 + "<br>"));
    EXPECT_THAT(page, HasSubstr("\n      " + latin1 + "      \r\n"));
    TakeMails();
}

TEST_F(PhpHandlerTest, FailingMailIsNotReportedAsSent) {
    test::WriteFile(failFlag, "");
    const std::string page = Post("single.php", CompletePost());
    ExpectCleanPage(page);
    EXPECT_THAT(page, HasSubstr("<title>Email Sent</title>"));
    EXPECT_THAT(page, Not(HasSubstr("sucesfully")));
    EXPECT_THAT(page, HasSubstr("<font color=\"#000000\">Email message wasn't sent</font>"));
    EXPECT_TRUE(TakeMails().empty());
}

TEST_F(PhpHandlerTest, OwnerValuesWithQuotesAndDollarsAreMailedLiterally) {
    for (const char* script : {"owner.php", "choice.php"}) {
        const test::RunResult lint = test::Run({php, "-l", www + "/" + script});
        EXPECT_EQ(lint.ExitCode, 0) << script << ": " << lint.Stdout << lint.Stderr;
    }
    std::string page = Post("owner.php", CompletePost());
    ExpectCleanPage(page);
    EXPECT_THAT(page, HasSubstr(R"(Email was sucesfully sent to: o&quot;wner$box\x@example.com)"));
    Mail mail = TakeOneMail();
    EXPECT_THAT(mail.HeadersNamed("To"), ::testing::ElementsAre(R"(To: o"wner$box\x@example.com)"));
    EXPECT_THAT(mail.HeadersNamed("Subject"),
                ::testing::ElementsAre(R"(Subject: [web "$form" \n] Hello there)"));

    Fields post = CompletePost();
    post.push_back({"sendto", R"(Support $team \ desk)"});
    page = Post("choice.php", post);
    ExpectCleanPage(page);
    mail = TakeOneMail();
    EXPECT_THAT(mail.HeadersNamed("To"), ::testing::ElementsAre("To: support$desk@example.com"));
}

// Every mode and flag combination, with hostile owner values, is a script
// PHP accepts.
TEST(PhpLintTest, EveryCombinationPassesPhpLint) {
    const std::optional<std::string> php = FindOnPath("php");
    if (!php)
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    test::TempDir dir;
    for (RecipientMode mode : {RecipientMode::Single, RecipientMode::Choice}) {
        for (unsigned bits = 1; bits < 16; ++bits) {
            BuildInputs in;
            in.Mode = mode;
            in.SingleAddress = R"(a"b$c\@example.com)";
            in.SubjectPrefix = R"($x "y" \)";
            in.Recipients = kRecipients;
            in.Require = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
            const std::string path = dir.File("lint.php");
            FixedHost host(in, path);
            ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
            const test::RunResult lint = test::Run({*php, "-n", "-l", path});
            EXPECT_EQ(lint.ExitCode, 0)
                << "mode " << int(mode) << ", flags " << bits << ": " << lint.Stdout << lint.Stderr;
        }
    }
}

} // namespace
} // namespace mailvane
