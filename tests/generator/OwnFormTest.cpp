// SPDX-License-Identifier: MIT
// The owner's own form: the refusals of its settings, its controls in the
// snippet, and the generated script run under PHP's built-in web server,
// where every field is checked again whatever a browser would have let
// through, and the mail holds every value.
#include "generator/FormGenerator.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace mailvane {
namespace {

// So many line breaks as a browser posts them, CR LF each.
std::string LineBreaks(int count) {
    // Appends one CR LF pair per count, so LineBreaks(3) is six bytes that a browser counts as
    // three breaks; a count of zero or below gives the empty string.
    std::string breaks;
    for (int i = 0; i < count; ++i)
        breaks += "\r\n";
    return breaks;
}

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Fields = std::vector<std::pair<std::string, std::string>>;

// A modern single-address form with one field of every type, a consent box
// and owner texts that need escaping everywhere.
BuildInputs EveryFieldType() {
    // The field order matters: the refusal cases change fields by index (0 order_no, 1 contact, 2
    // phone, 3 site, 7 topic, 8 way), and the snippet test expects the controls in this same
    // order.
    BuildInputs in;
    in.SingleAddress = "owner@example.com";
    in.Delivery.ModernHtml = true;
    in.Delivery.Utf8 = true;
    FormOptions& f = in.Form;
    // The last member is true for order_no and topic only; the snippet test checks that order_no
    // carries required and contact does not.
    f.Fields = {
        {"text", "order_no", "Order number", {}, true},
        {"email", "contact", "Other address", {}, false},
        {"tel", "phone", "Phone", {}, false},
        {"url", "site", "Your site", {}, false},
        {"number", "qty", "Quantity", {}, false},
        {"date", "day", "Preferred day", {}, false},
        {"textarea", "notes", "Notes", {}, false},
        {"select", "topic", "Topic <&> \"$x\"", {"Order", "Return & refund", "Q\"uote $1"}, true},
        {"radio", "way", "Delivery", {"Post", "Pick-up"}, false},
        {"checkbox", "news", "Newsletter", {}, false},
    };
    // The consent text and its link hold <, &, " and a query with &, so every place that shows
    // them must escape them.
    f.Consent = "I agree <b>& \"sign\"</b>";
    f.ConsentLink = "/privacy.html?a=1&b=2";
    return in;
}

// A post the generated script accepts: the four base fields, one entry per owner field, and the
// consent box's value. Optional fields are left empty, the required order_no is filled, and topic
// is exactly one of its choices.
Fields ValidPost() {
    return {{"name", "Ann"},
            {"email", "ann@example.net"},
            {"subject", "Hi"},
            {"message", "Body"},
            {"order_no", "A-1234"},
            {"contact", ""},
            {"phone", ""},
            {"site", ""},
            {"qty", ""},
            {"day", ""},
            {"notes", ""},
            {"topic", "Return & refund"},
            {"way", ""},
            {"news", ""},
            {"mailvane-consent", "yes"}};
}

// Takes the post by value, so the caller's list is unchanged; every pair named key gets the new
// value. A key that isn't in the post changes nothing, so a misspelt name would quietly post the
// valid form.
Fields With(Fields post, const std::string& key, const std::string& value) {
    for (auto& [name, posted] : post)
        if (name == key)
            posted = value;
    return post;
}

// ---- build-time refusals ----

struct RefusalCase {
    // Printed with each failed expectation so the failing case can be told apart.
    const char* What;
    // Applied to a fresh copy of the valid inputs to make exactly one setting unusable.
    std::function<void(BuildInputs&)> Change;
    // The input the refusal must blame.
    InputField Field;
    const char* Message; // a part of the refusal's text
};

// Only the first refusal is looked at, so each change must leave its own problem as the first one
// found; the cases that turn off the modern form clear the other modern-only settings for that
// reason.
TEST(OwnFormRefusalTest, EachUnusableSettingIsRefusedNamingItsValue) {
    // Every case leaves the rest of the valid inputs as they are, so its message part must name
    // the one value it changed.
    const std::vector<RefusalCase> cases = {
        {"fields without modern", [](BuildInputs& in) { in.Delivery.ModernHtml = false; },
         InputField::FormField, "The field 'order_no' is part of the modern form only"},
        {"consent without modern",
         [](BuildInputs& in) {
             // Without the fields cleared, the field 'order_no' would be refused first and the
             // consent refusal would never be reached.
             in.Form.Fields.clear();
             in.Delivery.ModernHtml = false;
         },
         InputField::Consent, "The consent box 'I agree"},
        {"language without modern",
         [](BuildInputs& in) {
             // Resetting the whole form drops fields, consent and link, so the language is the
             // only modern-only setting left.
             in.Form = {};
             in.Form.Language = "de";
             in.Delivery.ModernHtml = false;
         },
         InputField::Language, "The language 'de' is part of the modern form only"},
        {"text without modern",
         [](BuildInputs& in) {
             // As above, so that the replaced text alone stands against the classic form.
             in.Form = {};
             in.Form.Texts = {{"button_send", "Go"}};
             in.Delivery.ModernHtml = false;
         },
         InputField::FormText, "The text 'button_send' is part of the modern form only"},
        {"name with a capital", [](BuildInputs& in) { in.Form.Fields[0].Name = "Order"; },
         InputField::FormField, "The field name 'Order' must be a lower-case letter"},
        {"name of 33 letters",
         [](BuildInputs& in) { in.Form.Fields[0].Name = std::string(33, 'a'); },
         InputField::FormField, "must be a lower-case letter"},
        {"name starting with a digit", [](BuildInputs& in) { in.Form.Fields[0].Name = "1st"; },
         InputField::FormField, "The field name '1st'"},
        {"the form's own name", [](BuildInputs& in) { in.Form.Fields[1].Name = "email"; },
         InputField::FormField, "'email' is one of the form's own"},
        {"the spam trap's name", [](BuildInputs& in) { in.Form.Fields[1].Name = "website"; },
         InputField::FormField, "'website' is one of the form's own"},
        {"a name twice", [](BuildInputs& in) { in.Form.Fields[2].Name = "contact"; },
         InputField::FormField, "Two fields are named 'contact'"},
        {"an unknown type", [](BuildInputs& in) { in.Form.Fields[2].Type = "phone"; },
         InputField::FormField, "has the type 'phone', which is none of text, email"},
        {"no label", [](BuildInputs& in) { in.Form.Fields[2].Label = ""; }, InputField::FormField,
         "The field 'phone' has no label"},
        {"a label with a line break", [](BuildInputs& in) { in.Form.Fields[2].Label = "Ph\none"; },
         InputField::FormField, "Ph\\none"},
        {"a select without choices", [](BuildInputs& in) { in.Form.Fields[7].Choices.clear(); },
         InputField::FormField, "The select field 'topic' has no choices"},
        {"a radio without choices", [](BuildInputs& in) { in.Form.Fields[8].Choices.clear(); },
         InputField::FormField, "The radio field 'way' has no choices"},
        {"a choice for a text field", [](BuildInputs& in) { in.Form.Fields[0].Choices = {"A"}; },
         InputField::FormField, "The text field 'order_no' can't have choices such as 'A'"},
        {"an empty choice", [](BuildInputs& in) { in.Form.Fields[8].Choices.push_back(""); },
         InputField::FormField, "A choice of the field 'way' is empty"},
        {"a choice for no field",
         [](BuildInputs& in) {
             // A choice keyed to a field name that none of the fields has.
             in.Form.StrayChoices = {{"colour", "Red"}};
         },
         InputField::FormField, "The choice 'Red' is for the field 'colour', but no field"},
        {"a label that isn't UTF-8", [](BuildInputs& in) { in.Form.Fields[3].Label = "Caf\xE9"; },
         InputField::FormField, "Caf\\xE9"},
        {"a link without consent", [](BuildInputs& in) { in.Form.Consent.clear(); },
         InputField::ConsentLink,
         "The privacy policy link '/privacy.html?a=1&b=2' belongs to a consent box"},
        {"a script link", [](BuildInputs& in) { in.Form.ConsentLink = "javascript:alert(1)"; },
         InputField::ConsentLink, "The privacy policy link 'javascript:alert(1)' must be"},
        {"an unknown language", [](BuildInputs& in) { in.Form.Language = "xx"; },
         InputField::Language,
         "The language 'xx' is not one the form speaks, please choose one "
         "of en, de, fr, es, it, nl, pt, pl, ru, ja, zh, ar"},
        {"an unknown text key",
         [](BuildInputs& in) {
             // The key is refused because it isn't one of the text keys; "button_send" is one.
             in.Form.Texts = {{"button", "Go"}};
         },
         InputField::FormText, "There is no text 'button' to replace"},
        {"a text with a control character",
         [](BuildInputs& in) {
             // The expected message shows the control byte written out as \x01 rather than raw.
             in.Form.Texts = {{"button_send", "G\x01o"}};
         },
         InputField::FormText, "G\\x01o"},
    };
    // The unchanged inputs must pass; otherwise every case would find a refusal whatever its
    // change did.
    ASSERT_FALSE(FirstRefusal(EveryFieldType()));
    for (const RefusalCase& c : cases) {
        BuildInputs in = EveryFieldType();
        c.Change(in);
        // The refusal is empty when the inputs pass, which ASSERT_TRUE turns into a failure naming
        // the case.
        const std::optional<Refusal> refusal = FirstRefusal(in);
        ASSERT_TRUE(refusal) << c.What;
        EXPECT_EQ(refusal->Field, c.Field) << c.What;
        EXPECT_THAT(refusal->Message, HasSubstr(c.Message)) << c.What;
    }
}

// ---- the snippet ----

std::string Joined(const StringList& lines) {
    // Ends every line with LF, the last one too, so an empty list gives an empty string.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Finds each control's first position and requires them to rise. The count starts at the subject
// field, so the owner's fields must follow it, and the last one, the consent box, must come before
// the message.
TEST(OwnFormSnippetTest, FieldsStandBetweenSubjectAndMessageWithTheirTypesAndChoices) {
    const std::string snippet = Joined(BuildFormSnippet(EveryFieldType(), "contact.php"));
    const std::size_t subject = snippet.find("name=\"subject\"");
    const std::size_t message = snippet.find("name=\"message\"");
    std::size_t last = subject;
    for (const char* control :
         {"<input type=\"text\" id=\"mailvane-field-order_no\" name=\"order_no\"",
          "<input type=\"email\" id=\"mailvane-field-contact\"",
          "<input type=\"tel\" id=\"mailvane-field-phone\"",
          "<input type=\"url\" id=\"mailvane-field-site\"",
          "<input type=\"number\" id=\"mailvane-field-qty\" name=\"qty\" step=\"any\"",
          "<input type=\"date\" id=\"mailvane-field-day\"", "<textarea id=\"mailvane-field-notes\"",
          "<select id=\"mailvane-field-topic\"", "<legend>Delivery</legend>",
          "<input type=\"checkbox\" id=\"mailvane-field-news\"",
          "name=\"mailvane-consent\" value=\"yes\" required>"}) {
        const std::size_t at = snippet.find(control);
        ASSERT_NE(at, std::string::npos) << control;
        EXPECT_GT(at, last) << control << " is out of order";
        last = at;
    }
    // The consent box is the last position checked, so this keeps every owner control above the
    // message field.
    EXPECT_LT(last, message);
    // Only the required ones carry required; the owner's texts escaped.
    EXPECT_THAT(snippet, HasSubstr("name=\"order_no\" size=\"26\" maxlength=\"200\" "));
    // [^>]* keeps the match inside one tag, so required must sit in order_no's own input.
    EXPECT_THAT(snippet, ::testing::ContainsRegex("name=\"order_no\"[^>]* required>"));
    EXPECT_THAT(snippet, Not(::testing::ContainsRegex("name=\"contact\"[^>]* required>")));
    EXPECT_THAT(snippet, HasSubstr("<label for=\"mailvane-field-topic\">Topic &lt;&amp;&gt; "
                                   "&quot;$x&quot;</label>"));
    // The select opens with an empty-valued prompt, so a required select left on it posts an empty
    // value, which the server refuses as unfilled.
    EXPECT_THAT(snippet, HasSubstr("<option value=\"\">Please choose</option>\n"
                                   "<option value=\"Order\">Order</option>\n"
                                   "<option value=\"Return &amp; refund\">Return &amp; refund"
                                   "</option>\n<option value=\"Q&quot;uote $1\">"));
    EXPECT_THAT(snippet, HasSubstr("<label><input type=\"radio\" name=\"way\" value=\"Pick-up\"> "
                                   "Pick-up</label>"));
    EXPECT_THAT(snippet, HasSubstr("I agree &lt;b&gt;&amp; &quot;sign&quot;&lt;/b&gt;</label> "
                                   "<a href=\"/privacy.html?a=1&amp;b=2\" target=\"_blank\""));
    // With no language chosen, no lang attribute is written.
    EXPECT_THAT(snippet, Not(HasSubstr(" lang=")));
}

// A right-to-left language adds dir="rtl" next to lang. An owner's replacement text takes the
// place of the built-in one and is escaped like any owner text.
TEST(OwnFormSnippetTest, LanguageNamesTheFormsLanguageAndItsTexts) {
    BuildInputs in = EveryFieldType();
    in.Form.Language = "ar";
    const std::string arabic = Joined(BuildFormSnippet(in, "contact.php"));
    EXPECT_THAT(arabic, HasSubstr(" lang=\"ar\" dir=\"rtl\">"));
    EXPECT_THAT(arabic, HasSubstr(">الموضوع:</label>"));
    EXPECT_THAT(arabic, HasSubstr("value=\"إرسال\""));
    in.Form.Language = "de";
    in.Form.Texts = {{"button_send", "Abschicken <jetzt>"}};
    const std::string german = Joined(BuildFormSnippet(in, "contact.php"));
    EXPECT_THAT(german, HasSubstr(" lang=\"de\">"));
    EXPECT_THAT(german, HasSubstr("<label for=\"mailvane-name\">Ihr Name:</label>"));
    EXPECT_THAT(german, HasSubstr("value=\"Abschicken &lt;jetzt&gt;\""));
    EXPECT_THAT(german, HasSubstr("Datenschutzerklärung</a>"));
}

// Comparing the key vectors with EXPECT_EQ checks the order too, so every language must list the
// same keys in the same order as the English list.
TEST(OwnFormTextsTest, EveryLanguageHasEveryKeyAndNoOther) {
    std::vector<std::string> keys;
    for (const TextEntry& entry : EnglishTexts())
        keys.push_back(entry.Key);
    for (const Language& language : Languages()) {
        std::vector<std::string> own;
        for (const TextEntry& entry : language.Texts) {
            own.push_back(entry.Key);
            // The placeholders of the English text, and no stray one.
            const std::string english = FormText({}, entry.Key);
            for (const char* placeholder : {"{label}", "{max}", "{count}", "{size}", "{kinds}",
                                            "{name}", "{kind}", "{limit}", "{code}"})
                EXPECT_EQ(std::string(entry.Text).find(placeholder) != std::string::npos,
                          english.find(placeholder) != std::string::npos)
                    << language.Code << " " << entry.Key << " " << placeholder;
            // Each built-in translation must be valid UTF-8, the rule the owner's own labels are
            // also held to.
            EXPECT_TRUE(IsValidUtf8(entry.Text)) << language.Code << " " << entry.Key;
        }
        EXPECT_EQ(own, keys) << language.Code;
    }
}

// Values are filled in one pass: a value's own text is not scanned again, so "{size} & {name}" put
// in for {name} stays as written, and an unknown placeholder such as {kind} or a lone "{" is left
// as it is.
TEST(OwnFormTextsTest, ValuesAreFilledInOnce) {
    const TextValues values = {{"{name}", "{size} & {name}"}, {"{size}", "5 MB"}};
    EXPECT_EQ(WithValues("{name}: at most {size}, not {kind}", values),
              "{size} & {name}: at most 5 MB, not {kind}");
    EXPECT_EQ(WithValues("{size}{size}{", values), "5 MB5 MB{");
    EXPECT_EQ(WithValues("", values), "");
    // A key that is a prefix of another must not cut it: replacing "{kind" first would turn
    // "{kinds}" into "xs}", but the longer key wins here.
    EXPECT_EQ(WithValues("{kinds}", {{"{kind", "x"}, {"{kinds}", "pdf, png"}}), "pdf, png");
}

// ---- the script on PHP's server ----

class OwnFormServerTest : public ::testing::Test {
protected:
    // Holds the web root, the captured mails and PHP's error log, all under one temporary
    // directory.
    test::TempDir root;
    std::string curl;
    std::string www;
    std::string mailDir;
    std::string errorLog;
    // Stays -1 until SetUp has started the server.
    int port = -1;
    // Stays null when SetUp skipped or failed, which TearDown uses to tell whether there is
    // anything to check.
    std::unique_ptr<test::ChildProcess> server;

    void SetUp() override {
        // command -v exits non-zero when the program isn't on the PATH, and then the whole fixture
        // is skipped.
        const test::RunResult php = test::Run({"sh", "-c", "command -v php"});
        const test::RunResult curlPath = test::Run({"sh", "-c", "command -v curl"});
        if (php.ExitCode != 0 || curlPath.ExitCode != 0)
            GTEST_SKIP() << "php (php-cli) or curl is not installed; the script can't be run";
        // Keeps only the first line of the output, dropping its trailing newline.
        curl = curlPath.Stdout.substr(0, curlPath.Stdout.find('\n'));
        www = root.File("www");
        mailDir = root.File("mail");
        errorLog = root.File("php-errors.log");
        ASSERT_EQ(::mkdir(www.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(mailDir.c_str(), 0755), 0);
        const std::string capture = root.File("sendmail.sh");
        test::WriteFile(capture, "#!/bin/sh\ncat > \"$(mktemp '" + mailDir + "/mail.XXXXXX')\"\n");
        // PHP runs sendmail_path as a program, so the script must be executable.
        ASSERT_EQ(::chmod(capture.c_str(), 0755), 0);

        // Both scripts are written into the web root before the server starts serving it.
        Write("every.php", EveryFieldType());
        BuildInputs german = EveryFieldType();
        german.Form.Language = "de";
        Write("german.php", german);

        // Errors are both shown and logged: shown plainly, without HTML, so Post finds words such
        // as "Warning" in the page, and logged to errorLog so TearDown can fail on any error the
        // page didn't show.
        test::PhpServer started =
            test::StartPhpServer(php.Stdout.substr(0, php.Stdout.find('\n')),
                                 {"-d", "sendmail_path=" + capture, "-d", "display_errors=1", "-d",
                                  "error_reporting=E_ALL", "-d", "html_errors=0", "-d",
                                  "log_errors=1", "-d", "error_log=" + errorLog},
                                 www);
        // Failure tells why the server could not be started.
        ASSERT_TRUE(started.Process) << started.Failure;
        server = std::move(started.Process);
        port = started.Port;
    }

    void TearDown() override {
        // Nothing was started when SetUp skipped or stopped early.
        if (!server)
            return;
        // The log file only appears once PHP has logged something, so its existence means an error
        // or warning.
        EXPECT_FALSE(test::Exists(errorLog)) << test::ReadFile(errorLog);
        const int pid = server->Pid();
        server->Kill();
        // The pid is read before the kill and checked after it, so a server left running fails the
        // test.
        EXPECT_FALSE(test::PidAlive(pid));
    }

    void Write(const std::string& name, const BuildInputs& in) {
        // The script is generated from the same inputs that the snippet and refusal tests use.
        test::WriteFile(www + "/" + name, JoinScriptLines(BuildHandlerScript(in)));
    }

    std::string Post(const std::string& script, const Fields& fields) {
        std::string body;
        for (const auto& [key, value] : fields)
            body += (body.empty() ? "" : "&") + key + "=" + PercentEncodeFileName(value);
        const test::RunResult result =
            test::Run({curl, "-sS", "--max-time", "30", "--data-binary", body,
                       "http://127.0.0.1:" + std::to_string(port) + "/" + script});
        EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
        // Any PHP message in the page fails the post, whatever the page otherwise says.
        for (const char* complaint : {"Warning", "Notice", "Deprecated", "Fatal", "Parse error"})
            EXPECT_THAT(result.Stdout, Not(HasSubstr(complaint)));
        return result.Stdout;
    }

    // The bodies of the mails sent since the last call, line breaks as LF.
    std::vector<std::string> TakeMails() {
        // Each mail file is deleted after reading, so the next call only sees mails from later
        // posts; the files come in directory order, so callers rely only on the count or on a
        // single mail.
        std::vector<std::string> mails;
        for (const auto& entry : fs::directory_iterator(mailDir)) {
            const std::string raw = test::ReadFile(entry.path().string());
            fs::remove(entry.path());
            std::string text;
            // Drops the CR of each CR LF pair, so every line ends in LF; a lone CR is kept.
            for (std::size_t at = 0; at < raw.size(); ++at)
                if (!(raw[at] == '\r' && at + 1 < raw.size() && raw[at + 1] == '\n'))
                    text += raw[at];
            // The headers end at the first blank line; only the body after it is kept.
            mails.push_back(text.substr(text.find("\n\n") + 2));
        }
        return mails;
    }
};

struct ServerCase {
    // The posted field whose value the case replaces.
    const char* Field;
    // The value posted for that field, every other field keeping its valid value.
    std::string Value;
    // Empty: the post is mailed. Else the error page's line for it.
    std::string Refusal;
};

// Each case posts the valid form with one value changed, then checks the page and that exactly one
// mail was sent on success and none on refusal.
TEST_F(OwnFormServerTest, EveryTypeRefusesWhatABrowserWouldLetThroughAndTakesTheRest) {
    // One character over the limit of 200 for a one-line field.
    const std::string tooLong(201, 'x');
    const std::vector<ServerCase> cases = {
        // A browser strips line breaks from a one-line field.
        {"order_no", "A-1\nB", "Order number: please keep this to one line."},
        {"order_no", tooLong, "Order number: this is too long; at most 200 characters."},
        {"order_no", "", "Order number: please fill this in."},
        {"order_no", "0", ""},
        // A browser's email field takes an address without a dot.
        {"contact", "ann@localhost", "Other address: please give an e-mail address"},
        {"contact", "ann@example.org", ""},
        // A browser doesn't check a phone number at all.
        {"phone", "call me", "Phone: please give a phone number"},
        {"phone", "12", "Phone: please give a phone number"},
        {"phone", "+49 (30) 123-45.6/7", ""},
        // A browser's url field takes any scheme.
        {"site", "javascript:alert(1)", "Your site: only addresses starting with http://"},
        {"site", "ftp://files.example.com/", "Your site: only addresses starting with http://"},
        {"site", "shop.example.com", "Your site: please give the whole web address"},
        {"site", "https://exa mple.com", "Your site: a web address can't hold a blank"},
        {"site", "https:///a", "Your site: the web address has no site name"},
        {"site", "https://sh\xC3\xB6p..example/", "Your site: please give a web address"},
        {"site", "https://shop.example.com/a?b=1", ""},
        {"site", "https://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84/", ""},
        // A line break counts once, as the browser counts it, though it
        // comes as CR LF; three dots or blanks hold no phone number.
        {"notes", std::string(9901, 'n') + LineBreaks(99), ""},
        {"notes", std::string(9902, 'n') + LineBreaks(99), "Notes: this is too long"},
        {"phone", "...", "Phone: please give a phone number"},
        {"phone", "   ", "Phone: please give a phone number"},
        {"qty", "0x1A", "Quantity: please give a number."},
        {"qty", "3,5", "Quantity: please give a number."},
        {"qty", "-3.5", ""},
        {"qty", "1e3", ""},
        // A date picker only gives real days.
        {"day", "2025-02-30", "Preferred day: please give a real date"},
        {"day", "31.12.2025", "Preferred day: please give a real date"},
        {"day", "2024-02-29", ""},
        {"notes", std::string(10001, 'n'), "Notes: this is too long; at most 10000 characters."},
        {"notes", std::string(9999, 'n') + "\xC3\xA9", ""},
        // A choice matches exactly: not a part of it, not another case, not
        // another spacing.
        {"topic", "Return", "Topic &lt;&amp;&gt; &quot;$x&quot;: please pick one"},
        {"topic", " Order", "please pick one of the choices given."},
        {"topic", "order", "please pick one of the choices given."},
        {"topic", "", "Topic &lt;&amp;&gt; &quot;$x&quot;: please fill this in."},
        {"topic", "Q\"uote $1", ""},
        {"way", "post", "Delivery: please pick one of the choices given."},
        {"way", "Pick-up", ""},
        {"news", "no", "Newsletter: this box can only be ticked or left empty."},
        {"news", "yes", ""},
        {"mailvane-consent", "",
         "Please tick the box to agree: I agree &lt;b&gt;&amp; "
         "&quot;sign&quot;&lt;/b&gt;"},
        {"mailvane-consent", "on", "Please tick the box to agree"},
    };
    for (const ServerCase& c : cases) {
        // TakeMails runs after every post, so a mail sent by a wrongly accepted post can't be
        // counted under a later case.
        const std::string page = Post("every.php", With(ValidPost(), c.Field, c.Value));
        const std::vector<std::string> mails = TakeMails();
        if (c.Refusal.empty()) {
            EXPECT_THAT(page, HasSubstr("Email was sucesfully sent to: owner@example.com"))
                << c.Field << "=" << c.Value.substr(0, 40);
            EXPECT_EQ(mails.size(), 1u) << c.Field << "=" << c.Value.substr(0, 40);
        } else {
            // A refusal ending in a full stop must be followed directly by "<br>", so the whole
            // line is checked up to its end; other refusals match as parts of the line.
            EXPECT_THAT(page, HasSubstr(c.Refusal + (c.Refusal.back() == '.' ? "<br>" : "")))
                << c.Field << "=" << c.Value.substr(0, 40) << "\n"
                << page;
            EXPECT_THAT(page, HasSubstr("<p>Email message wasn't sent</p>"));
            EXPECT_TRUE(mails.empty()) << c.Field << "=" << c.Value.substr(0, 40);
        }
    }
}

// Every owner field is filled, so the mail must show each value after the sender's address in the
// fields' order, then the consent and when it was given.
TEST_F(OwnFormServerTest, TheMailHoldsEveryValueInFormOrderAndTheConsent) {
    Fields post = ValidPost();
    post = With(post, "contact", "other@example.org");
    post = With(post, "phone", "+1 555 0100");
    post = With(post, "site", "https://ann.example/");
    post = With(post, "qty", "2");
    post = With(post, "day", "2026-01-05");
    // Mixed CR LF and LF: the page shows each break as "<br>" plus LF, and the mail indents each
    // continued line by two blanks.
    post = With(post, "notes", "one\r\ntwo\nthree");
    post = With(post, "topic", "Q\"uote $1");
    post = With(post, "way", "Post");
    post = With(post, "news", "yes");
    const std::string page = Post("every.php", post);
    // On the page the owner's label and the posted value are both HTML-escaped.
    EXPECT_THAT(page, HasSubstr("<b>Topic &lt;&amp;&gt; &quot;$x&quot;:</b> Q&quot;uote $1<br>"));
    EXPECT_THAT(page, HasSubstr("<b>Notes:</b> one<br>\ntwo<br>\nthree<br>"));
    const std::vector<std::string> mails = TakeMails();
    ASSERT_EQ(mails.size(), 1u);
    // The mail holds the owner's texts and the posted values raw, with no HTML escaping.
    EXPECT_THAT(mails[0], HasSubstr("E-mail: ann@example.net\n"
                                    "Order number: A-1234\n"
                                    "Other address: other@example.org\n"
                                    "Phone: +1 555 0100\n"
                                    "Your site: https://ann.example/\n"
                                    "Quantity: 2\n"
                                    "Preferred day: 2026-01-05\n"
                                    "Notes: one\n  two\n  three\n"
                                    "Topic <&> \"$x\": Q\"uote $1\n"
                                    "Delivery: Post\n"
                                    "Newsletter: yes\n"
                                    "Consent: I agree <b>& \"sign\"</b>\n"
                                    "Consent given: "));
    // The consent time is a date in the RFC 2822 style, followed by a blank line and the message
    // under its own label.
    EXPECT_THAT(mails[0],
                ::testing::ContainsRegex("Consent given: [A-Z][a-z][a-z], [0-9]+ "
                                         "[A-Z][a-z][a-z] [0-9]{4} [0-9:]{8} [-+][0-9]{4}\n"
                                         "\nMessage: \nBody\n"));
}

// Both refused posts must send nothing; the accepted one must answer and label the base fields in
// German.
TEST_F(OwnFormServerTest, AGermanFormAnswersAndMailsInGerman) {
    const std::string refused = Post("german.php", With(ValidPost(), "phone", "ruf an"));
    EXPECT_THAT(refused, HasSubstr("<html lang=\"de\">"));
    EXPECT_THAT(refused, HasSubstr("<title>Fehler im Kontaktformular</title>"));
    // The label is the owner's text and stays as given; only the sentence after it is translated.
    EXPECT_THAT(refused, HasSubstr("Phone: Bitte geben Sie eine Telefonnummer an"));
    EXPECT_THAT(refused, HasSubstr("<p>Die E-Mail wurde nicht gesendet</p>"));
    const std::string empty = Post("german.php", With(ValidPost(), "subject", ""));
    // The empty subject is refused with the German name of the base field.
    EXPECT_THAT(empty, HasSubstr("Das Feld „Betreff“ ist leer<br>"));
    // Neither refused post may have sent a mail.
    EXPECT_TRUE(TakeMails().empty());

    const std::string sent = Post("german.php", With(ValidPost(), "news", "yes"));
    EXPECT_THAT(sent, HasSubstr("Die E-Mail wurde gesendet an: owner@example.com"));
    const std::vector<std::string> mails = TakeMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_THAT(mails[0], HasSubstr("Nachricht von: Ann\nBetreff: Hi\nE-Mail: ann@example.net\n"));
    // The ticked box's posted "yes" shows as "ja" in the German mail, while the owner's consent
    // text stays as written.
    EXPECT_THAT(mails[0], HasSubstr("Newsletter: ja\nEinwilligung: I agree"));
    // The message body is followed by a blank line and then a Host line.
    EXPECT_THAT(mails[0], HasSubstr("Nachricht: \nBody\n\nHost: "));
}

} // namespace
} // namespace mailvane
