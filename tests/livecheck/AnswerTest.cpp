// SPDX-License-Identifier: MIT
// Reading the script's answer: the strict JSON reader on a table of texts
// it must take and refuse, and the report's judgement of the facts.
#include "livecheck/CheckReport.h"
#include "livecheck/Json.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace mailvane::livecheck {
namespace {

TEST(JsonTest, TakesValuesAsTheyAreWritten) {
    const std::optional<JsonValue> v =
        ParseJson(" {\"a\": [1, -2.5e2, 0, true, false, null], \"s\": \"x\\\"\\\\\\/\\b\\f\\n\\r\\t"
                  "\\u00e9\\ud83d\\ude00\", \"o\": {}, \"e\": []}\n");
    ASSERT_TRUE(v);
    // Items() hands back the array's elements in the order written, so a[n] is the n-th literal in
    // the text.
    const std::vector<JsonValue>& a = v->Member("a")->Items();
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0].Number(), 1.0);
    EXPECT_EQ(a[1].Number(), -250.0);
    EXPECT_EQ(a[3].Boolean(), true);
    EXPECT_EQ(a[4].Boolean(), false);
    EXPECT_TRUE(a[5].IsNull());
    // The escaped quote, backslash and slash come back as single characters. Each control escape
    // becomes its one byte.
    EXPECT_EQ(v->Member("s")->String(), "x\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(v->Member("o")->Type(), JsonValue::Kind::Object);
    // Member gives nullptr for a name the object does not hold, so callers can test presence
    // without a separate lookup.
    EXPECT_EQ(v->Member("missing"), nullptr);
    // An accessor of the wrong kind gives nullopt rather than converting, both number to string
    // and string to number.
    EXPECT_EQ(a[0].String(), std::nullopt);
    EXPECT_EQ(v->Member("s")->Number(), std::nullopt);
}

TEST(JsonTest, RefusesEverythingElse) {
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    for (const std::string& text : {std::string(""),
                                    std::string(" "),
                                    std::string("{"),
                                    std::string("{\"a\":1,}"),
                                    std::string("[1,]"),
                                    std::string("[01]"),
                                    std::string("[1.]"),
                                    std::string("[.5]"),
                                    std::string("[+1]"),
                                    std::string("[1e]"),
                                    std::string("{\"a\" 1}"),
                                    std::string("{a:1}"),
                                    std::string("{'a':1}"),
                                    std::string("[\"a\nb\"]"),
                                    std::string("[\"\\x\"]"),
                                    std::string("[\"\\ud800\"]"),
                                    std::string("[\"\\udc00\"]"),
                                    std::string("[\"\\u12\"]"),
                                    std::string("[tru]"),
                                    std::string("[nul]"),
                                    std::string("{} {}"),
                                    std::string("{}x"),
                                    std::string("{\"a\":1,\"a\":2}"),
                                    std::string("<html>"),
                                    std::string("[\"unterminated]"),
                                    deep}) {
        // Streaming the text into the failure names the entry that was wrongly taken.
        EXPECT_FALSE(ParseJson(text)) << text;
    }
    // Depth alone is what is refused: the same shape with fewer levels parses.
    EXPECT_TRUE(ParseJson(std::string(30, '[') + std::string(30, ']')));
}

// A healthy answer, changed one fact at a time.
std::string Answer(const std::string& changes = "") {
    // The changes text is placed just before the closing brace, so a non-empty one must start with
    // its own comma.
    return "{\"mailvane_check\":1,\"php_version\":\"8.2.36\",\"php_sapi\":\"apache2handler\","
           "\"mail_function\":true,\"smtp\":null,\"archive\":null,\"state\":null,"
           "\"state_configured\":false,\"password_file_hidden\":false,\"file_uploads\":true,"
           "\"upload_max_filesize\":2097152,\"post_max_size\":8388608,\"max_file_uploads\":20,"
           "\"files\":0,\"file_kb\":0,\"memory_limit\":134217728,"
           "\"open_basedir\":false,\"display_errors\":false,\"https\":true,"
           "\"forwarded_https\":false,\"test_mail\":null" +
           changes + "}";
}

// Members given twice are refused by the reader, so a change replaces the
// whole answer's member through a second object level: the tests build
// the answer with the member left out and appended.
std::string Without(const std::string& answer, const std::string& member) {
    // The closing quote and colon are part of the search, so "state" cannot match
    // "state_configured". The first match wins, even one inside a nested object.
    const std::size_t at = answer.find("\"" + member + "\":");
    // An absent member leaves the text as it was, so With can also add a member that the healthy
    // answer lacks.
    if (at == std::string::npos)
        return answer;
    // The scan runs from the member's name to the first comma, or the first unmatched closing
    // bracket, at depth zero. Nested braces and brackets are counted, so an object value like
    // kFolder is cut out whole.
    std::size_t end = at;
    int depth = 0;
    for (; end < answer.size(); ++end) {
        const char c = answer[end];
        if (c == '{' || c == '[')
            ++depth;
        if (c == '}' || c == ']') {
            if (depth == 0)
                break;
            --depth;
        }
        if (c == ',' && depth == 0)
            break;
    }
    // The member and the comma after it are dropped. When the member was last, end sits on the
    // closing brace, which is kept.
    std::string out = answer.substr(0, at) + answer.substr(end + (answer[end] == ',' ? 1 : 0));
    // A removed last member leaves its leading comma. For example, {"a":1,"b":2} without b first
    // becomes {"a":1,}, and this step erases that comma to give {"a":1}.
    if (out.size() >= 2 && out[out.size() - 2] == ',')
        out.erase(out.size() - 2, 1);
    return out;
}

// The healthy answer with members replaced: {member, value} pairs.
std::string With(std::initializer_list<std::pair<std::string, std::string>> changes) {
    // Each change removes the member and then inserts the new one before the final brace, so a
    // replaced member moves to the end of the object.
    std::string answer = Answer();
    for (const auto& [member, value] : changes) {
        answer = Without(answer, member);
        answer.insert(answer.size() - 1, ",\"" + member + "\":" + value);
    }
    return answer;
}

// The single-member form wraps its pair into the list form.
std::string With(const std::string& member, const std::string& value) {
    return With({{member, value}});
}

// Failures are recorded with EXPECT so the test goes on. The empty vector returned then makes Find
// give nullptr, which the callers' ASSERT stops on.
std::vector<ReportLine> Report(const std::string& answer) {
    const std::optional<JsonValue> value = ParseJson(answer);
    EXPECT_TRUE(value) << answer;
    if (!value)
        return {};
    const std::optional<std::vector<ReportLine>> lines = ReportFromAnswer(*value);
    EXPECT_TRUE(lines) << answer;
    return lines.value_or(std::vector<ReportLine>{});
}

// Gives the first line for the item, as a pointer into lines that is valid only while that vector
// lives.
const ReportLine* Find(const std::vector<ReportLine>& lines, const std::string& item) {
    for (const ReportLine& line : lines)
        if (line.Item == item)
            return &line;
    return nullptr;
}

// smtp, archive, state and test_mail are null in the healthy answer, and their items are absent
// from the expected list: a null fact leaves its item out of the report.
TEST(ReportTest, AHealthySiteIsOkThroughout) {
    const std::vector<ReportLine> lines = Report(Answer());
    std::vector<std::string> items;
    for (const ReportLine& line : lines) {
        items.push_back(line.Item);
        EXPECT_EQ(line.Of, Level::Ok) << FormatReportLine(line);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"PHP", "mail()", "uploads", "memory_limit",
                                               "open_basedir", "display_errors", "HTTPS"}));
    // The level name is padded so the item starts at the tenth character: "ok" plus seven spaces
    // here, "problem" plus two elsewhere.
    EXPECT_EQ(FormatReportLine(lines[0]), "ok       PHP: 8.2.36 (apache2handler)");
}

// A folder whose every flag has the passing value. Folder turns one of them at a time.
const std::string kFolder =
    "{\"path\":\"/srv/mail\",\"absolute\":true,\"exists\":true,\"writable\":true,"
    "\"in_document_root\":false,\"hidden_by_open_basedir\":false}";

// Same remove-then-append step as With, applied to the folder object instead of the whole answer.
std::string Folder(const std::string& member, const std::string& value) {
    std::string folder = Without(kFolder, member);
    folder.insert(folder.size() - 1, ",\"" + member + "\":" + value);
    return folder;
}

const std::string kSmtp = "{\"server\":\"smtp.example.com:587\",\"security\":\"starttls\","
                          "\"reached\":true,\"tls\":true,\"login\":true,\"error\":\"\"}";

// Leaves reached, tls and login to the caller. The error "E" lets the cases check that the error
// is quoted in parentheses, as in "not reached (E)".
std::string Smtp(const std::string& changes) {
    return "{\"server\":\"smtp.example.com:587\",\"security\":\"starttls\",\"error\":\"E\"," +
           changes + "}";
}

// Each fact that is wrong gives its item's level, and the text says what
// to do about it.
TEST(ReportTest, EachFaultGivesItsItemsLevelAndAdvice) {
    // Some cases come in pairs that show one fact changing another's verdict. Disabled mail() is
    // ok once SMTP is given. open_basedir is ok while it hides nothing. A missing state folder is
    // a warning when configured, but a problem when it is PHP's temporary folder.
    const struct {
        const char* Label;
        std::string Answer;
        const char* Item;
        Level Of;
        const char* Says;
    } cases[] = {
        {"old PHP", With("php_version", "\"7.3.33\""), "PHP", Level::Problem, "7.4 or later"},
        {"no mail()", With("mail_function", "false"), "mail()", Level::Problem, "--smtp"},
        {"no mail() with SMTP", With({{"mail_function", "false"}, {"smtp", kSmtp}}), "mail()",
         Level::Ok, "not needed"},
        {"smtp fine", With("smtp", kSmtp), "SMTP", Level::Ok, "login taken"},
        {"smtp down", With("smtp", Smtp("\"reached\":false,\"tls\":false,\"login\":false")), "SMTP",
         Level::Problem, "not reached (E)"},
        {"no tls", With("smtp", Smtp("\"reached\":true,\"tls\":false,\"login\":false")), "SMTP",
         Level::Problem, "TLS was not set up"},
        {"login refused", With("smtp", Smtp("\"reached\":true,\"tls\":true,\"login\":false")),
         "SMTP", Level::Problem, "login was refused (E)"},
        {"no login asked",
         With("smtp", "{\"server\":\"localhost:25\",\"security\":\"none\",\"reached\":true,"
                      "\"tls\":null,\"login\":null,\"error\":\"\"}"),
         "SMTP", Level::Ok, "localhost:25 was reached"},
        {"archive fine", With("archive", kFolder), "archive folder", Level::Ok, "can be written"},
        {"open_basedir hiding nothing", With({{"open_basedir", "true"}, {"archive", kFolder}}),
         "open_basedir", Level::Ok, "hides nothing"},
        {"archive missing", With("archive", Folder("exists", "false")), "archive folder",
         Level::Problem, "does not exist"},
        {"archive read-only", With("archive", Folder("writable", "false")), "archive folder",
         Level::Problem, "cannot be written"},
        {"archive in root", With("archive", Folder("in_document_root", "true")), "archive folder",
         Level::Problem, "inside the document root"},
        {"archive relative", With("archive", Folder("absolute", "false")), "archive folder",
         Level::Problem, "not an absolute path"},
        {"archive hidden",
         With({{"open_basedir", "true"}, {"archive", Folder("hidden_by_open_basedir", "true")}}),
         "open_basedir", Level::Problem, "hides the archive folder"},
        {"state missing, configured",
         With({{"state", Folder("exists", "false")}, {"state_configured", "true"}}), "state folder",
         Level::Warning, "/srv/mail does not exist"},
        {"temporary folder missing", With("state", Folder("exists", "false")), "state folder",
         Level::Problem, "PHP's temporary folder /srv/mail does not exist"},
        {"password file hidden", With({{"open_basedir", "true"}, {"password_file_hidden", "true"}}),
         "open_basedir", Level::Problem, "SMTP password file"},
        {"display_errors", With("display_errors", "true"), "display_errors", Level::Warning,
         "display_errors = Off"},
        {"plain http", With("https", "false"), "HTTPS", Level::Warning, "over plain HTTP"},
        {"proxy https", With({{"https", "false"}, {"forwarded_https", "true"}}), "HTTPS", Level::Ok,
         "through a proxy"},
        {"low memory", With("memory_limit", "8388608"), "memory_limit", Level::Warning,
         "raise memory_limit to 16M"},
        {"test mail sent", With("test_mail", "{\"sent\":true}"), "test mail", Level::Ok,
         "handed over"},
        {"test mail failed", With("test_mail", "{\"sent\":false}"), "test mail", Level::Problem,
         "error log"},
    };
    for (const auto& c : cases) {
        // Labels every failure with the case it came from, since the loop shares one test.
        SCOPED_TRACE(c.Label);
        const std::vector<ReportLine> lines = Report(c.Answer);
        const ReportLine* line = Find(lines, c.Item);
        // ASSERT leaves the whole test, not just this case, because the lines below would
        // dereference null.
        ASSERT_NE(line, nullptr) << c.Answer;
        EXPECT_EQ(line->Of, c.Of) << line->Text;
        // Only a fragment of the text is matched, so the wording around it can change.
        EXPECT_NE(line->Text.find(c.Says), std::string::npos) << line->Text;
    }
}

// Attachments against the host's limits: each limit below what the form
// promises is a problem of its own.
TEST(ReportTest, UploadLimitsAgainstTheAttachments) {
    // Drops all six upload facts and inserts the caller's block in one go. It keeps only the
    // "uploads" lines, each written as level name, a space and the text.
    const auto uploads = [](const std::string& changes) {
        std::string answer = Answer();
        for (const char* member : {"files", "file_kb", "upload_max_filesize", "post_max_size",
                                   "max_file_uploads", "file_uploads"})
            answer = Without(answer, member);
        // The comma is prepended because the block has none. Without has already cleaned any
        // trailing comma, so the insert lands just before the brace.
        answer.insert(answer.size() - 1, "," + changes);
        std::vector<std::string> texts;
        for (const ReportLine& line : Report(answer))
            if (line.Item == "uploads")
                texts.push_back(std::string(LevelName(line.Of)) + " " + line.Text);
        return texts;
    };
    // 5120 KB is 5 MB, under the 10 MB upload_max_filesize (10485760 bytes). Three files make 15
    // MB, under the 32 MB post_max_size (33554432 bytes). Three files are also within the allowed
    // 20.
    const std::string fits = "\"files\":3,\"file_kb\":5120,\"file_uploads\":true,"
                             "\"upload_max_filesize\":10485760,\"post_max_size\":33554432,"
                             "\"max_file_uploads\":20";
    EXPECT_EQ(uploads(fits),
              (std::vector<std::string>{
                  "ok 3 attachments of 5 MB fit (upload_max_filesize 10 MB, post_max_size 32 MB, "
                  "max_file_uploads 20)"}));
    // Every limit fails here, so there is one problem line per limit, in a fixed order:
    // file_uploads, upload_max_filesize, post_max_size, max_file_uploads.
    const std::vector<std::string> low =
        uploads("\"files\":3,\"file_kb\":5120,\"file_uploads\":false,"
                "\"upload_max_filesize\":2097152,\"post_max_size\":8388608,"
                "\"max_file_uploads\":2");
    ASSERT_EQ(low.size(), 4u);
    // rfind(prefix, 0) == 0 is a starts-with test; the later checks use it too.
    EXPECT_EQ(low[0].rfind("problem file_uploads is off", 0), 0u) << low[0];
    // 2097152 bytes are 2 MB against the 5120 KB (5 MB) attachment. The advice gives 5M in
    // php.ini's shorthand.
    EXPECT_EQ(low[1], "problem upload_max_filesize is 2 MB, below the 5 MB an attachment may "
                      "have: raise it to 5M (php.ini or .user.ini), or allow smaller attachments");
    // One unit for every size: 3 files of 5 MB and the form's text.
    EXPECT_EQ(low[2].rfind("problem post_max_size is 8 MB, below the 15.07 MB", 0), 0u) << low[2];
    // file_kb is counted in KB, yet no line may show KB: every size is converted to MB.
    for (const std::string& line : low)
        EXPECT_EQ(line.find("KB"), std::string::npos) << line;
    // Two uploads are allowed against the three files the form sends.
    EXPECT_EQ(low[3].rfind("problem max_file_uploads is 2, below the 3", 0), 0u) << low[3];
    // Without attachments nothing is asked of the limits.
    EXPECT_EQ(uploads("\"files\":0,\"file_kb\":0,\"file_uploads\":false,"
                      "\"upload_max_filesize\":1024,\"post_max_size\":1024,"
                      "\"max_file_uploads\":0")
                  .at(0)
                  .rfind("ok the form takes no attachments", 0),
              0u);
}

// Every text here parses as JSON, so each refusal comes from ReportFromAnswer. Only an object
// whose mailvane_check is the number 1 is taken; the string "1", the number 2 and non-objects are
// not.
TEST(ReportTest, OnlyACheckAnswerMakesAReport) {
    for (const char* text : {"{}", "{\"mailvane_check\":2}", "{\"mailvane_check\":\"1\"}", "[1]",
                             "\"mailvane_check\""}) {
        const std::optional<JsonValue> value = ParseJson(text);
        ASSERT_TRUE(value) << text;
        EXPECT_FALSE(ReportFromAnswer(*value)) << text;
    }
}

} // namespace
} // namespace mailvane::livecheck
