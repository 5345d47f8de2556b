// SPDX-License-Identifier: MIT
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
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace mailvane {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Walks PATH entry by entry and returns the first "folder/name" that the process may execute, or
// nothing when no entry has one. An unset PATH falls back to "/usr/bin:/bin", and an empty entry
// stands for the current directory, so PATH "/a::/b" tries /a/php, ./php and /b/php in that order.
std::optional<std::string> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        // The last entry has no colon after it, so emptying `rest` here is what ends the loop once
        // that entry is checked.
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
    // Both values are kept for the host's lifetime, and each call to CurrentInputs or
    // AskScriptPath hands back the same ones.
    FixedHost(BuildInputs inputs, std::string path)
        : inputs_(std::move(inputs)), path_(std::move(path)) {}
    BuildInputs CurrentInputs() override { return inputs_; }
    // Errors are collected in order rather than shown, so a test can count them and read their
    // text.
    void ShowError(const std::string& message) override { errors_.push_back(message); }
    // The script path is always the fixed one, so the build never reaches the point of being asked
    // to cancel.
    std::optional<std::string> AskScriptPath() override { return path_; }
    // Clearing and appending mirror a snippet view. Snippet() therefore holds exactly the lines
    // appended since the last clear.
    void ClearSnippetView() override { snippet_.clear(); }
    void AppendSnippetLine(const std::string& line) override { snippet_.push_back(line); }
    // There is no page to switch to here.
    void ShowFormCodePage() override {}
    const StringList& Snippet() const { return snippet_; }
    const StringList& Errors() const { return errors_; }

private:
    BuildInputs inputs_;
    std::string path_;
    StringList snippet_;
    StringList errors_;
};

// Replaces every occurrence of `from` in the text. The search resumes after the inserted text, so
// a replacement that contains `from` is never scanned again: Replace("aa", "a", "aa") yields
// "aaaa" and stops.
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
    // "&amp;" is decoded last so that an encoded entity stays one level deep: "&amp;lt;" becomes
    // "&lt;", not "<".
    return Replace(text, "&amp;", "&");
}

// One captured message, split at its first blank line. Headers keeps one entry per line, including
// folded continuation lines, and Body is the rest.
struct Mail {
    std::vector<std::string> Headers;
    std::string Body;

    // Returns whole lines whose name matches case-insensitively and is followed at once by a
    // colon. "to: x" matches "To", but "Top: x" does not, and a folded continuation line is never
    // returned.
    std::vector<std::string> HeadersNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const std::string& line : Headers) {
            // The size check keeps a line that is exactly the name, with no colon, from matching,
            // and it makes indexing line[name.size()] valid.
            if (line.size() > name.size() && line[name.size()] == ':' &&
                std::equal(name.begin(), name.end(), line.begin(),
                           [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
                found.push_back(line);
        }
        return found;
    }

    // The field names, in order; folded lines belong to the field above.
    std::vector<std::string> FieldNames() const {
        std::vector<std::string> names;
        for (const std::string& line : Headers)
            if (!line.empty() && line[0] != ' ' && line[0] != '\t')
                names.push_back(line.substr(0, line.find(':')));
        return names;
    }
};

// The mail's own fields and nothing a visitor could add: Reply-To only for
// a posted address that is one.
void ExpectOnlyOwnFields(const Mail& mail, bool replyTo) {
    // FieldNames is compared as an ordered list, so any extra, missing, repeated or reordered
    // field fails, including a second To or a Bcc.
    std::vector<std::string> expected = {"To", "Subject", "From"};
    if (replyTo)
        expected.push_back("Reply-To");
    for (const char* name :
         {"Date", "Message-ID", "MIME-Version", "Content-Type", "Content-Transfer-Encoding"})
        expected.push_back(name);
    EXPECT_EQ(mail.FieldNames(), expected);
}

// What PHP writes for a warning, notice, deprecation or error, in a page
// (plain or HTML-formatted) or in its log.
const char* const kPhpComplaints[] = {
    "Warning:", "Notice:",        "Deprecated:",   "Fatal error",      "Parse error",
    "Uncaught", "<b>Warning</b>", "<b>Notice</b>", "<b>Deprecated</b>"};

// A form body as a browser encodes it; keys are taken as they are so that
// a test can post "email[]".
std::string FormBody(const Fields& fields) {
    // Keys are copied raw and values go through PercentEncodeFileName. Pairs are joined with '&',
    // so {{"a","1"},{"b","2"}} becomes "a=1&b=2".
    std::string body;
    for (const auto& [key, value] : fields) {
        if (!body.empty())
            body += '&';
        body += key + "=" + PercentEncodeFileName(value);
    }
    return body;
}

struct Response {
    // Stays 0 when curl's output holds no newline, which happens when the status line never
    // arrived.
    int Status = 0;
    std::string Page;
};

// Names with quotes, an ampersand, angle brackets, a dollar sign and a backslash, and an address
// with a dollar sign. These must survive both PHP string quoting and HTML option text. The first
// entry is the one a choice falls back to.
const std::vector<Recipient> kRecipients = {
    {R"(Sales "EU")", "sales@example.com"},
    {"R&D <lab>", "lab@example.com"},
    {R"(Support $team \ desk)", R"(support$desk@example.com)"},
};

// Names PHP's loose comparison takes for one another ("1e1" == "10",
// "00" == "0"), each after the one it would be mistaken for.
const std::vector<Recipient> kNumericRecipients = {
    {"Sales", "sales@example.com"}, {"10", "ten@example.com"},   {"1e1", "e1@example.com"},
    {"0", "zero@example.com"},      {"00", "zeros@example.com"},
};

// Names typed with blanks a browser drops or collapses when it posts the
// option's text.
const std::vector<Recipient> kBlankRecipients = {
    {"Sales", "sales@example.com"},
    {"  Dou  ble ", "double@example.com"},
    {"\tTab \r\n bed\f", "tab@example.com"},
};

// Markup in the owner address. BuildScript writes it straight from the generators, so the tests
// can check the confirmation page's escaping.
const std::string kMarkupOwner = "<script>alert(1)</script>@example.com";

// Each test gets a fresh temporary root holding the web folder, a mail capture folder and the PHP
// error log. It also gets scripts built for every setting the tests use and a PHP server serving
// that folder.
class PhpHandlerTest : public ::testing::Test {
protected:
    test::TempDir root;
    std::string php;
    std::string curl;
    std::string www;
    std::string mailDir;
    std::string failFlag;
    std::string errorLog;
    // Stays -1 until StartServer reports the port it got.
    int port = -1;
    // Null when SetUp skipped or the server failed to start. TearDown then does nothing.
    std::unique_ptr<test::ChildProcess> server;
    // The form snippets of the choice scripts. The choice tests read the option texts from them,
    // because those texts are what a browser posts.
    StringList choiceSnippet;
    StringList numericSnippet;
    StringList blankSnippet;
    // The form lines of scripts saved under names that need encoding.
    std::vector<std::pair<std::string, std::string>> oddNames;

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
        errorLog = root.File("php-errors.log");
        // mkdir fails if the folder already exists, so a reused root stops the test here instead
        // of mixing mails from an earlier run.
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
        // The default settings with one owner address, used by most single-mode tests.
        BuildScript(single, "single.php");

        BuildInputs choice;
        choice.Mode = RecipientMode::Choice;
        choice.Recipients = kRecipients;
        choiceSnippet = BuildScript(choice, "choice.php");

        BuildInputs owner;
        owner.SingleAddress = R"(o"wner$box\x@example.com)";
        // Quotes, a dollar sign and a backslash sequence in owner values. The mail must show them
        // literally rather than as PHP interpolation or escapes.
        owner.SubjectPrefix = R"([web "$form" \n])";
        BuildScript(owner, "owner.php");

        BuildInputs addressAndMessage;
        addressAndMessage.SingleAddress = "owner@example.com";
        // Only the second and fourth flags are set. The missing-field cases show these are Email
        // and Message, in the order Name, Email, Subject, Message.
        addressAndMessage.Require = {false, true, false, true};
        BuildScript(addressAndMessage, "address-message.php");

        // A copy of the choice settings, so the mode stays Choice and only the recipient list
        // differs.
        BuildInputs numeric = choice;
        numeric.Recipients = kNumericRecipients;
        numericSnippet = BuildScript(numeric, "numeric.php");

        BuildInputs blanks = choice;
        blanks.Recipients = kBlankRecipients;
        blankSnippet = BuildScript(blanks, "blanks.php");

        BuildInputs markup;
        markup.SingleAddress = kMarkupOwner;
        BuildScript(markup, "markup.php");

        // '#' and '?' would start a fragment or a query if left raw in a form action. The
        // snippet's second line is the form tag, which is kept, or an empty string if the snippet
        // is shorter.
        for (const std::string name : {"a#b.php", "q?x.php"}) {
            const StringList snippet = BuildScript(single, name);
            oddNames.push_back({name, snippet.size() > 1 ? snippet[1] : ""});
        }

        // StartServer only records failure, so the assertion here is what stops SetUp when no
        // server came up.
        StartServer(capture);
        ASSERT_TRUE(server) << "PHP's built-in web server did not start";
    }

    // A test that skipped has no server and nothing to check. Otherwise the log and the server's
    // stderr must be free of PHP complaints. After the kill, the process must be gone and the port
    // closed.
    void TearDown() override {
        if (!server)
            return;
        ExpectCleanLog();
        for (const char* word : kPhpComplaints)
            EXPECT_THAT(server->Stderr(), Not(HasSubstr(word)));
        const int pid = server->Pid();
        server->Kill();
        EXPECT_FALSE(test::PidAlive(pid));
        EXPECT_FALSE(test::PortAcceptsConnections(port)) << "something still listens on " << port;
    }

    // The snippet, with the script saved as a build saves it. The owner
    // addresses that the build refuses (quotes, markup) still reach the
    // generators here, since the script's own escaping of them is what
    // those cases test.
    StringList BuildScript(const BuildInputs& inputs, const std::string& name) {
        // When the build would refuse these inputs, the script and the snippet come straight from
        // the generators. Otherwise a full Build through FixedHost saves the file, and the snippet
        // is whatever the build put in the view.
        if (FirstRefusal(inputs)) {
            test::WriteFile(www + "/" + name, JoinScriptLines(BuildHandlerScript(inputs)));
            return BuildFormSnippet(inputs, name);
        }
        FixedHost host(inputs, www + "/" + name);
        const BuildResult result = Build(host);
        // The outcome must be Built. On failure, the build's own message is printed alongside.
        EXPECT_EQ(result.Outcome, BuildOutcome::Built) << result.ErrorMessage;
        return host.Snippet();
    }

    void StartServer(const std::string& capture) {
        test::ProcessOptions options;
        // PHPRC and PHP_INI_SCAN_DIR choose which ini files PHP loads, and PHP_CLI_SERVER_WORKERS
        // makes the built-in server start worker processes. Removing them keeps the environment
        // from changing how the server runs.
        options.UnsetEnv = {"PHP_CLI_SERVER_WORKERS", "PHPRC", "PHP_INI_SCAN_DIR"};
        test::PhpServer started =
            test::StartPhpServer(php,
                                 {"-d", "sendmail_path=" + capture, "-d", "display_errors=1", "-d",
                                  "error_reporting=E_ALL", "-d", "html_errors=0", "-d",
                                  "log_errors=1", "-d", "error_log=" + errorLog},
                                 www, options);
        // A failed start is reported with its reason. The ASSERT in SetUp then stops the test.
        if (!started.Process)
            ADD_FAILURE() << started.Failure;
        server = std::move(started.Process);
        port = started.Port;
    }

    // Requests `path` (as it stands in a URL) with the form fields as the
    // body of a POST or as the query of a GET.
    Response Send(const std::string& method, const std::string& path, const Fields& fields) {
        // The path is appended as it stands, so any encoding it needs must already be in it.
        std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + path;
        // -w appends a newline and the HTTP status after the page. A page "ok" with status 200
        // comes back as "ok\n200".
        std::vector<std::string> argv = {curl, "-sS", "--max-time", "30", "-w", "\n%{http_code}"};
        if (method == "POST") {
            // --data-binary posts the encoded body byte for byte. Curl sends it as an ordinary
            // urlencoded form.
            argv.push_back("--data-binary");
            argv.push_back(FormBody(fields));
        } else if (!fields.empty()) {
            url += "?" + FormBody(fields);
        }
        argv.push_back(url);
        const test::RunResult result = test::Run(argv);
        EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
        Response response;
        // rfind is used because the page itself may hold newlines. Only the final one separates it
        // from the status.
        const std::size_t last = result.Stdout.rfind('\n');
        if (last != std::string::npos) {
            response.Page = result.Stdout.substr(0, last);
            response.Status = std::atoi(result.Stdout.c_str() + last + 1);
        }
        return response;
    }

    // Posts the fields to a script and returns the page it answered with.
    std::string Post(const std::string& script, const Fields& fields) {
        // Any status other than 200 fails, and the page is printed to show why.
        const Response response = Send("POST", script, fields);
        EXPECT_EQ(response.Status, 200) << response.Page;
        return response.Page;
    }

    // Nothing PHP complained about may be in the page or in its log, even
    // when the page looks right otherwise.
    void ExpectCleanPage(const std::string& page) {
        // Checks the page for any complaint word, then checks the log.
        for (const char* word : kPhpComplaints)
            EXPECT_THAT(page, Not(HasSubstr(word))) << page;
        ExpectCleanLog();
    }

    // The lines the script writes itself ("mailvane: ..."), and nothing
    // from PHP.
    std::vector<std::string> ScriptLogLines() {
        // Splits the error log into lines. A line containing "] mailvane: " is the script's own,
        // and the part from "mailvane:" on is kept. Any other line counts as a PHP complaint, and
        // there must be none. A missing log reads as empty.
        std::vector<std::string> own;
        std::string complaints;
        const std::string log = test::Exists(errorLog) ? test::ReadFile(errorLog) : "";
        for (std::size_t start = 0; start < log.size();) {
            // min() turns npos into the log's length, so a last line with no trailing newline is
            // still read.
            const std::size_t end = std::min(log.find('\n', start), log.size());
            const std::string line = log.substr(start, end - start);
            if (line.find("] mailvane: ") != std::string::npos)
                own.push_back(line.substr(line.find("] mailvane: ") + 2));
            else
                complaints += line + "\n";
            start = end + 1;
        }
        EXPECT_EQ(complaints, "") << "PHP logged complaints";
        return own;
    }

    // Only the complaint check matters here. The script's own lines are discarded.
    void ExpectCleanLog() { ScriptLogLines(); }

    // Reads every captured mail and deletes its file, so the next call sees only mails sent after
    // this one. Line endings are normalised to "\n". The mails come back in directory iteration
    // order, which is unspecified.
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
            // A mail with no blank line has an empty body, and all of its text counts as head.
            mail.Body = blank == std::string::npos ? "" : text.substr(blank + 2);
            // The `<=` makes the last line count even when it is empty, so a head "A\nB" gives "A"
            // and "B", and an empty head gives one empty line.
            for (std::size_t start = 0; start <= head.size();) {
                const std::size_t end = std::min(head.find('\n', start), head.size());
                mail.Headers.push_back(head.substr(start, end - start));
                start = end + 1;
            }
            mails.push_back(mail);
        }
        return mails;
    }

    // Exactly one mail must be there. When none is, an empty Mail is returned, so later
    // expectations fail instead of indexing into nothing.
    Mail TakeOneMail() {
        std::vector<Mail> mails = TakeMails();
        EXPECT_EQ(mails.size(), 1u);
        return mails.empty() ? Mail{} : mails.front();
    }
};

// Every field filled, with a line break in the message, and no sendto. A choice script receiving
// this therefore falls back to its first recipient.
Fields CompletePost() {
    return {{"name", "Alice Example"},
            {"email", "alice@example.net"},
            {"subject", "Hello there"},
            {"message", "First line\nsecond line"}};
}

// The single-mode success path: the confirmation page, the headers and the body layout.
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
    // The site's own address as the sender, the visitor's name with it, and
    // replies to the visitor.
    EXPECT_THAT(mail.HeadersNamed("From"),
                ::testing::ElementsAre(R"(From: "Alice Example" <owner@example.com>)"));
    EXPECT_THAT(mail.HeadersNamed("Reply-To"),
                ::testing::ElementsAre(R"(Reply-To: "Alice Example" <alice@example.net>)"));
    ExpectOnlyOwnFields(mail, true);
    EXPECT_THAT(mail.Body, HasSubstr("Message from: Alice Example\n"
                                     "Subject: Hello there\n"
                                     "E-mail: alice@example.net\n"
                                     "\n"
                                     "Message: \n"
                                     "First line\nsecond line\n"
                                     "\n"
                                     "Host: 127.0.0.1."));
    // Only the shape of the time and date is checked, since their values depend on when the test
    // runs.
    EXPECT_THAT(mail.Body, ::testing::ContainsRegex("\nTime: [0-9]+:[0-9][0-9]:[0-9][0-9] on "
                                                    "[0-9]+/[0-9][0-9]/[0-9][0-9]"));
}

// The names as the browser submits them: the option texts, decoded.
std::vector<std::string> OfferedNames(const StringList& snippet) {
    std::vector<std::string> offered;
    for (const std::string& line : snippet) {
        for (const std::string open : {"<option selected>", "<option>"}) {
            if (line.rfind(open, 0) == 0 && line.size() >= open.size() + 9)
                offered.push_back(
                    HtmlDecode(line.substr(open.size(), line.size() - open.size() - 9)));
        }
    }
    return offered;
}

TEST_F(PhpHandlerTest, ChoiceModeEachOfferedNameReachesItsAddress) {
    // Each choice script is paired with its snippet and the recipient list it was built from.
    const std::vector<std::tuple<std::string, StringList, std::vector<Recipient>>> forms = {
        {"choice.php", choiceSnippet, kRecipients},
        {"numeric.php", numericSnippet, kNumericRecipients},
        {"blanks.php", blankSnippet, kBlankRecipients},
    };
    for (const auto& [script, snippet, recipients] : forms) {
        const std::vector<std::string> offered = OfferedNames(snippet);
        // Every recipient must appear as an option, in the same order, before the names are posted
        // one by one.
        ASSERT_EQ(offered.size(), recipients.size()) << script;
        for (std::size_t i = 0; i < recipients.size(); ++i) {
            SCOPED_TRACE(script + ": " + recipients[i].Name);
            // The offered text is the normalised name, not the name as typed. For the blank-filled
            // names, that is the text a browser sends.
            EXPECT_EQ(offered[i], NormaliseOptionText(recipients[i].Name));
            Fields post = CompletePost();
            post.push_back({"sendto", offered[i]});
            const std::string page = Post(script, post);
            ExpectCleanPage(page);
            EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: " + recipients[i].Address));
            const Mail mail = TakeOneMail();
            EXPECT_THAT(mail.HeadersNamed("To"),
                        ::testing::ElementsAre("To: " + recipients[i].Address));
        }
    }
}

TEST_F(PhpHandlerTest, ChoiceModeUnknownRecipientGoesToTheFirst) {
    // Texts that only resemble a name: unknown text, an empty value, an address, a prefix of a
    // name, a backslash-escaped name and an HTML-encoded name. Each must land on the first
    // recipient.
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

// One missing-field case. Listed holds the field labels the error page must name, and Method
// defaults to POST.
struct MissingCase {
    const char* Label;
    const char* Script;
    Fields Post;
    std::vector<std::string> Listed;
    const char* Method = "POST";
};

// Gives parameterised tests the case's label instead of its raw bytes in test output.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.Label;
}

class PhpMissingFieldTest : public PhpHandlerTest,
                            public ::testing::WithParamInterface<MissingCase> {};

// The error page still answers 200. "Array" in the page would be PHP printing an array as text.
// Each of the four labels must appear exactly when it is listed, and no mail may go out.
TEST_P(PhpMissingFieldTest, ErrorPageListsOnlyTheEmptyFields) {
    const MissingCase& c = GetParam();
    const Response response = Send(c.Method, c.Script, c.Post);
    EXPECT_EQ(response.Status, 200);
    const std::string& page = response.Page;
    ExpectCleanPage(page);
    EXPECT_THAT(page, Not(HasSubstr("Array")));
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

// The cases cover empty fields, fields sent as arrays or nested arrays, a field left out, nothing
// posted at all, and GET requests with and without a query. Fields that are not required are never
// listed.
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
                    {"Email"}},
        // A field sent as an array is no text: it counts as empty.
        MissingCase{
            "NameAsArray",
            "single.php",
            {{"name[]", "Al"}, {"email", "a@example.net"}, {"subject", "s"}, {"message", "m"}},
            {"Name"}},
        MissingCase{"EmailAsArray",
                    "single.php",
                    {{"name", "Al"}, {"email[]", "x"}, {"subject", "s"}, {"message", "m"}},
                    {"Email"}},
        MissingCase{"SubjectAsArray",
                    "choice.php",
                    {{"name", "Al"},
                     {"email", "a@example.net"},
                     {"subject[a]", "s"},
                     {"subject[b]", "t"},
                     {"message", "m"},
                     {"sendto", "R&D <lab>"}},
                    {"Subject"}},
        MissingCase{
            "MessageAsNestedArray",
            "single.php",
            {{"name", "Al"}, {"email", "a@example.net"}, {"subject", "s"}, {"message[x][]", "m"}},
            {"Message"}},
        MissingCase{"EmailMissing",
                    "single.php",
                    {{"name", "Al"}, {"subject", "s"}, {"message", "m"}},
                    {"Email"}},
        MissingCase{"NothingPosted", "single.php", {}, {"Name", "Email", "Subject", "Message"}},
        MissingCase{
            "NothingPostedToChoice", "choice.php", {}, {"Name", "Email", "Subject", "Message"}},
        MissingCase{"OnlyAChoicePosted",
                    "numeric.php",
                    {{"sendto", "1e1"}, {"message", "m"}},
                    {"Name", "Email", "Subject"}},
        MissingCase{"Get", "single.php", {}, {"Name", "Email", "Subject", "Message"}, "GET"},
        // The script reads only the posted form, never the query.
        MissingCase{"GetWithTheFieldsInTheQuery",
                    "choice.php",
                    {{"name", "Al"},
                     {"email", "a@example.net"},
                     {"subject", "s"},
                     {"message", "m"},
                     {"sendto", "Sales"}},
                    {"Name", "Email", "Subject", "Message"},
                    "GET"},
        MissingCase{"GetNotRequiredFieldsAreNotListed",
                    "address-message.php",
                    {},
                    {"Email", "Message"},
                    "GET"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.Label; });

// With only Email and Message required, empty Name and Subject do not stop the mail.
TEST_F(PhpHandlerTest, FieldsThatAreNotRequiredMayStayEmpty) {
    const std::string page =
        Post("address-message.php",
             {{"name", ""}, {"email", "a@example.net"}, {"subject", ""}, {"message", "m"}});
    ExpectCleanPage(page);
    EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: owner@example.com"));
    EXPECT_EQ(TakeMails().size(), 1u);
}

// Posts that must send exactly one mail, to `To`, whose body holds each of
// `BodyHas`.
struct SentCase {
    const char* Label;
    const char* Script;
    Fields Post;
    std::string To;
    // Substrings that must each appear somewhere in the mail body. An empty list checks only the
    // recipient and the headers.
    std::vector<std::string> BodyHas;
};

void PrintTo(const SentCase& c, std::ostream* os) {
    *os << c.Label;
}

class PhpSentTest : public PhpHandlerTest, public ::testing::WithParamInterface<SentCase> {};

// The mail may or may not carry Reply-To. Whichever it does, the field list must match that choice
// exactly, and no NUL byte may reach a header or the body.
TEST_P(PhpSentTest, OneMailToTheRightAddress) {
    const SentCase& c = GetParam();
    const std::string page = Post(c.Script, c.Post);
    ExpectCleanPage(page);
    EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: " + c.To + "</font>"));
    const Mail mail = TakeOneMail();
    EXPECT_THAT(mail.HeadersNamed("To"), ::testing::ElementsAre("To: " + c.To));
    ExpectOnlyOwnFields(mail, mail.HeadersNamed("Reply-To").size() == 1);
    for (const std::string& part : c.BodyHas)
        EXPECT_THAT(mail.Body, HasSubstr(part));
    EXPECT_THAT(mail.Body, Not(HasSubstr("Array")));
    for (const std::string& header : mail.Headers)
        EXPECT_EQ(header.find('\0'), std::string::npos) << "NUL byte in a header";
    EXPECT_EQ(mail.Body.find('\0'), std::string::npos) << "NUL byte in the body";
}

// The complete post with one field replaced (or added).
Fields With(Fields fields, const std::string& key, const std::string& value) {
    for (auto& [k, v] : fields) {
        if (k == key) {
            v = value;
            return fields;
        }
    }
    fields.push_back({key, value});
    return fields;
}

// The explicit length is needed because a plain "\0" literal read as a C string gives an empty
// string.
const std::string kNul("\0", 1);

// The complete post sent to a choice script with `sendto` picked.
SentCase Pick(const char* label, const char* script, const std::string& sendto,
              const std::string& to) {
    return {label, script, With(CompletePost(), "sendto", sendto), to, {}};
}

// The cases cover NUL bytes in every field, a choice that is an array or absent, "0" as a filled
// value, numeric-looking names matched only as exact text, and blank-filled names matched only in
// the collapsed form a browser posts.
INSTANTIATE_TEST_SUITE_P(
    Php, PhpSentTest,
    ::testing::Values(
        // NUL bytes are dropped, so mail() never sees one.
        SentCase{"NulInName",
                 "single.php",
                 With(CompletePost(), "name", "Alice" + kNul + " Example" + kNul),
                 "owner@example.com",
                 {"Message from: Alice Example\n"}},
        SentCase{"NulInEmail",
                 "single.php",
                 With(CompletePost(), "email", kNul + "alice@exam" + kNul + "ple.net"),
                 "owner@example.com",
                 {"E-mail: alice@example.net\n"}},
        SentCase{"NulInSubject",
                 "single.php",
                 With(CompletePost(), "subject", "Hello" + kNul + " there"),
                 "owner@example.com",
                 {"Subject: Hello there\n"}},
        SentCase{"NulInMessage",
                 "single.php",
                 With(CompletePost(), "message", "First" + kNul + kNul + " line"),
                 "owner@example.com",
                 {"Message: \nFirst line\n"}},
        SentCase{"NulOnlyInEveryField",
                 "choice.php",
                 {{"name", "A" + kNul},
                  {"email", kNul + "a@example.net"},
                  {"subject", "S" + kNul},
                  {"message", kNul + "M"},
                  {"sendto", "R&D <lab>"}},
                 "lab@example.com",
                 {"Message from: A\nSubject: S\nE-mail: a@example.net\n\nMessage: \nM\n"}},
        SentCase{"NulInTheChoiceMatchesNoName",
                 "choice.php",
                 With(CompletePost(), "sendto", "R&D <lab>" + kNul),
                 "sales@example.com",
                 {}},
        SentCase{"ChoiceAsArrayGoesToTheFirst",
                 "choice.php",
                 With(CompletePost(), "sendto[]", "R&D <lab>"),
                 "sales@example.com",
                 {}},
        SentCase{
            "ChoiceMissingGoesToTheFirst", "choice.php", CompletePost(), "sales@example.com", {}},
        SentCase{
            "ArraysInFieldsNotRequired",
            "address-message.php",
            {{"name[]", "N"}, {"email", "a@example.net"}, {"subject[]", "S"}, {"message", "m"}},
            "owner@example.com",
            {"Message from: \nSubject: \nE-mail: a@example.net\n"}},
        // "0" is a filled field like any other text.
        SentCase{"NameZero",
                 "single.php",
                 With(CompletePost(), "name", "0"),
                 "owner@example.com",
                 {"Message from: 0\n"}},
        SentCase{"EmailZero",
                 "single.php",
                 With(CompletePost(), "email", "0"),
                 "owner@example.com",
                 {"E-mail: 0\n"}},
        SentCase{"SubjectZero",
                 "single.php",
                 With(CompletePost(), "subject", "0"),
                 "owner@example.com",
                 {"Subject: 0\n"}},
        SentCase{"MessageZero",
                 "single.php",
                 With(CompletePost(), "message", "0"),
                 "owner@example.com",
                 {"Message: \n0\n"}},
        SentCase{
            "EveryFieldZero",
            "numeric.php",
            {{"name", "0"}, {"email", "0"}, {"subject", "0"}, {"message", "0"}, {"sendto", "0"}},
            "zero@example.com",
            {"Message from: 0\nSubject: 0\nE-mail: 0\n\nMessage: \n0\n"}},
        // The choice is matched as text, never as a number.
        Pick("Choice10", "numeric.php", "10", "ten@example.com"),
        Pick("Choice1e1", "numeric.php", "1e1", "e1@example.com"),
        Pick("Choice0", "numeric.php", "0", "zero@example.com"),
        Pick("Choice00", "numeric.php", "00", "zeros@example.com"),
        Pick("ChoiceNumericLookAlikesGoToTheFirst", "numeric.php", "10.0", "sales@example.com"),
        Pick("ChoiceUpperCaseExponentGoesToTheFirst", "numeric.php", "1E1", "sales@example.com"),
        Pick("ChoiceLeadingBlankGoesToTheFirst", "numeric.php", " 10", "sales@example.com"),
        // The browser posts the names collapsed; that text is the label.
        Pick("ChoiceCollapsedBlanks", "blanks.php", "Dou ble", "double@example.com"),
        Pick("ChoiceCollapsedTabsAndLineBreaks", "blanks.php", "Tab bed", "tab@example.com"),
        Pick("ChoiceAsTypedIsNoLabel", "blanks.php", "  Dou  ble ", "sales@example.com")),
    [](const ::testing::TestParamInfo<SentCase>& info) { return info.param.Label; });

// Each odd-named script must exist. Its form tag's action must hold no raw '#' or '?', and posting
// to that action must reach the script and send one mail.
TEST_F(PhpHandlerTest, ScriptNamesThatNeedEncodingReceiveThePost) {
    ASSERT_EQ(oddNames.size(), 2u);
    for (const auto& [name, formLine] : oddNames) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(test::Exists(www + "/" + name));
        const std::string open = "<form method=\"post\" action=\"";
        // The form line must begin with the tag's opening up to the action value, or the slicing
        // below would cut the wrong text.
        ASSERT_EQ(formLine.rfind(open, 0), 0u) << formLine;
        // Drops the tag opening in front and the closing `">` at the end, leaving only the action
        // value.
        const std::string action = formLine.substr(open.size(), formLine.size() - open.size() - 2);
        EXPECT_EQ(action.find_first_of("#?"), std::string::npos) << action;
        // The action is a relative URL: the server decodes it back to the
        // file's own name.
        const std::string page = Post(action, CompletePost());
        ExpectCleanPage(page);
        EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: owner@example.com</font>"));
        EXPECT_EQ(TakeMails().size(), 1u);
    }
}

// The owner address is HTML-escaped on the page, but the To header carries it unchanged.
TEST_F(PhpHandlerTest, OwnerAddressMarkupIsEscapedOnTheConfirmationPage) {
    const std::string page = Post("markup.php", CompletePost());
    ExpectCleanPage(page);
    EXPECT_THAT(page, Not(HasSubstr("<script>")));
    EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: "
                                "&lt;script&gt;alert(1)&lt;/script&gt;@example.com</font>"));
    const Mail mail = TakeOneMail();
    EXPECT_THAT(mail.HeadersNamed("To"), ::testing::ElementsAre("To: " + kMarkupOwner));
}

// Each CR or LF in the owner address or the subject prefix makes Build refuse with exactly one
// error. No file is written, so the server answers 404 for it, and no mail goes out across all the
// cases.
TEST_F(PhpHandlerTest, LineBreaksInOwnerValuesAreRefusedByTheBuild) {
    struct Case {
        std::string Address;
        std::string Prefix;
    };
    for (const Case& c : {Case{"ownera\nb@example.com", "[webform]"},
                          Case{"owner@example.com\r\nBcc: x@example.org", "[webform]"},
                          Case{"owner@example.com", "[web]\r\nBcc: x@example.org"},
                          Case{"owner@example.com", "[web\rform]"}}) {
        SCOPED_TRACE(c.Address + " / " + c.Prefix);
        BuildInputs in;
        in.SingleAddress = c.Address;
        in.SubjectPrefix = c.Prefix;
        FixedHost host(in, www + "/broken.php");
        EXPECT_EQ(Build(host).Outcome, BuildOutcome::Refused);
        ASSERT_EQ(host.Errors().size(), 1u);
        EXPECT_THAT(host.Errors()[0], HasSubstr("holds a control character"));
        EXPECT_FALSE(test::Exists(www + "/broken.php"));
        EXPECT_EQ(Send("POST", "broken.php", CompletePost()).Status, 404);
    }
    EXPECT_TRUE(TakeMails().empty());
}

TEST_F(PhpHandlerTest, LineBreaksInSenderAddNoHeader) {
    // CR, LF and CRLF in the name or the email, set to open Bcc, Cc or a new body.
    const std::vector<std::pair<std::string, std::string>> senders = {
        {"Eve\r\nBcc: victim@example.org", "eve@example.net"},
        {"Eve", "eve@example.net\r\nBcc: victim@example.org"},
        {"Eve\nBcc: victim@example.org\n", "eve@example.net\nCc: victim@example.org"},
        {"Eve\rBcc: victim@example.org", "eve@example.net\r\n\r\nInjected body"},
    };
    // None of these may add a Bcc or Cc field or a second To, and From must still start with the
    // visitor's quoted name. Reply-To appears only for the one sender whose email is a plain
    // address.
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
        EXPECT_EQ(mail.HeadersNamed("From")[0].rfind("From: \"Eve", 0), 0u);
        ExpectOnlyOwnFields(mail, email == "eve@example.net");
    }
}

// Markup in the posted address, subject and message must come back as entities. Single quotes stay
// as they are. The mail is taken only to clear the folder.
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

// Eight-bit text is not HTML-escaped or recoded. Both byte sequences must come back unchanged on
// the page.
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
    // The page is checked for complaints here. ScriptLogLines below checks the log while reading
    // the script's lines.
    for (const char* word : kPhpComplaints)
        EXPECT_THAT(page, Not(HasSubstr(word))) << page;
    EXPECT_THAT(page, HasSubstr("<title>Email message wasn't sent</title>"));
    EXPECT_THAT(page, Not(HasSubstr("sucesfully")));
    EXPECT_THAT(page, HasSubstr("<font color=\"#000000\">Email message wasn't sent</font>"));
    EXPECT_TRUE(TakeMails().empty());
    // The site owner learns of it in the error log, and only there.
    EXPECT_THAT(
        ScriptLogLines(),
        ::testing::ElementsAre("mailvane: mail not sent: mail() failed for owner@example.com"));
}

// Both scripts with quote, dollar and backslash values must pass `php -l`. Those values must then
// reach the page, entity-escaped, and the headers literally.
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

    // Picking the recipient whose name holds a dollar sign and a backslash must reach its address,
    // which also holds a dollar sign.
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
    // Needs no server, only the php binary. It skips when that binary is missing.
    const std::optional<std::string> php = FindOnPath("php");
    if (!php)
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    test::TempDir dir;
    for (RecipientMode mode : {RecipientMode::Single, RecipientMode::Choice}) {
        // Masks 1 to 15 give every combination of required fields with at least one set, for both
        // modes: 30 scripts in all. Each is written over the same file.
        for (unsigned bits = 1; bits < 16; ++bits) {
            BuildInputs in;
            in.Mode = mode;
            in.SingleAddress = R"(a"b$c\@example.com)";
            in.SubjectPrefix = R"($x "y" \)";
            in.Recipients = kRecipients;
            // Bit 1 is Name, 2 is Email, 4 is Subject and 8 is Message. For example, bits 10 (8|2)
            // give {false, true, false, true}, the address-and-message setting.
            in.Require = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
            // The address is one the build refuses; the generator's output
            // must stay valid PHP all the same.
            const std::string path = dir.File("lint.php");
            test::WriteFile(path, JoinScriptLines(BuildHandlerScript(in)));
            // -n ignores any php.ini, so only the generated text decides whether the script
            // passes.
            const test::RunResult lint = test::Run({*php, "-n", "-l", path});
            EXPECT_EQ(lint.ExitCode, 0)
                << "mode " << int(mode) << ", flags " << bits << ": " << lint.Stdout << lint.Stderr;
        }
    }
}

} // namespace
} // namespace mailvane
