// SPDX-License-Identifier: MIT
// The delivery options in the generated texts: which output each option
// touches, the modern form's labels and required fields, the checks of the
// sender address and the thank-you page, and the build's refusals of them.
// (Their effect on real mail is tested under PHP in tests/e2e.)
#include "generator/FormGenerator.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace mailvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Each line is followed by a newline, the last one too, so an empty list gives an empty string.
// Tests use this to search the whole snippet or script as one text.
std::string Joined(const StringList& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Choice mode with two recipients whose labels hold quotes, an ampersand, angle brackets and
// surrounding blanks. These labels exercise the escaping of the option texts: the modern-form test
// expects the blanks trimmed and each special character turned into an entity.
BuildInputs ChoiceInputs() {
    BuildInputs in;
    in.Mode = RecipientMode::Choice;
    in.Recipients = {{"Sales \"EU\"", "sales@example.com"}, {"  R&D <lab> ", "lab@example.com"}};
    return in;
}

// One delivery option per case. Set switches the option on in a copy of the inputs, and the two
// flags say whether that option may alter the form snippet and the handler script.
struct OptionCase {
    const char* Label;
    void (*Set)(DeliveryOptions&);
    bool ChangesSnippet;
    bool ChangesScript;
};

// gtest looks this overload up to print a parameter, so failures show the case's label rather than
// the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.Label;
}

class EachOptionTest : public ::testing::TestWithParam<OptionCase> {};

// Each option changes exactly the output it is about; all of them off is
// the plain build (whose lines the line-list tests pin down).
TEST_P(EachOptionTest, ChangesOnlyItsOwnOutput) {
    // plain is taken by value, so each pass works on its own copy of the default inputs or of the
    // choice inputs. Setting the address does not touch the list it came from.
    for (BuildInputs plain : {BuildInputs{}, ChoiceInputs()}) {
        // Both builds share this address, so the option set on the next lines is the only
        // difference between plain and with.
        plain.SingleAddress = "owner@example.com";
        BuildInputs with = plain;
        // Only this case's option is switched on, and only in with; plain keeps every option off.
        GetParam().Set(with.Delivery);
        // The overload without delivery options is the reference. The next line checks that the
        // full-input overload with every option off produces exactly the same lines.
        const StringList plainSnippet = BuildFormSnippet(plain.Mode, plain.Recipients, "c.php");
        EXPECT_EQ(BuildFormSnippet(plain, "c.php"), plainSnippet);
        // Comparing "differs" with the expected flag checks both directions. An option marked
        // false must leave the snippet identical, and one marked true must change it.
        EXPECT_EQ(BuildFormSnippet(with, "c.php") != plainSnippet, GetParam().ChangesSnippet);
        EXPECT_EQ(BuildHandlerScript(with) != BuildHandlerScript(plain), GetParam().ChangesScript);
    }
}

// The name generator uses each Label, so the seven tests are named after their options. gtest only
// accepts letters, digits and underscores in these names. Only Utf8, Honeypot and Modern reach the
// snippet; the others touch the script alone.
INSTANTIATE_TEST_SUITE_P(
    Delivery, EachOptionTest,
    ::testing::Values(
        OptionCase{"Sender", [](DeliveryOptions& d) { d.SenderAddress = "forms@example.com"; },
                   false, true},
        OptionCase{"Utf8", [](DeliveryOptions& d) { d.Utf8 = true; }, true, true},
        OptionCase{"Honeypot", [](DeliveryOptions& d) { d.Honeypot = true; }, true, true},
        // The answer pages become HTML5 too.
        OptionCase{"Modern", [](DeliveryOptions& d) { d.ModernHtml = true; }, true, true},
        OptionCase{"ThankYou", [](DeliveryOptions& d) { d.ThankYouUrl = "/thanks.html"; }, false,
                   true},
        OptionCase{"Smtp", [](DeliveryOptions& d) { d.Smtp.Host = "smtp.example.com"; }, false,
                   true},
        OptionCase{"Archive", [](DeliveryOptions& d) { d.ArchiveDir = "/srv/mail"; }, false, true}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.Label; });

// Classic form (ModernHtml off) with the two options that change the classic snippet switched on
// together.
TEST(DeliverySnippetTest, Utf8AndHoneypotOnTheClassicForm) {
    BuildInputs in;
    in.Delivery.Utf8 = true;
    in.Delivery.Honeypot = true;
    // The blank in the path checks that the form's action is percent-encoded: "my form.php"
    // becomes my%20form.php.
    const StringList lines = BuildFormSnippet(in, "my form.php");
    ASSERT_GE(lines.size(), 3u);
    // Utf8 adds accept-charset to the form tag, which is the second line of the snippet.
    EXPECT_EQ(lines[1], R"(<form method="post" action="my%20form.php" accept-charset="UTF-8">)");
    // The honeypot field is found by its name "website", the same name that ends the control order
    // in the modern test.
    const auto trap = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("name=\"website\"") != std::string::npos;
    });
    ASSERT_NE(trap, lines.end());
    // The trap is moved far off screen and hidden from screen readers, so people do not fill it in
    // and only automated submitters do.
    EXPECT_THAT(*trap,
                HasSubstr("aria-hidden=\"true\" style=\"position: absolute; left: -10000px"));
    // A tabindex of -1 keeps keyboard users from tabbing into the trap, and autocomplete off keeps
    // browsers from filling it in.
    EXPECT_THAT(*trap, HasSubstr("tabindex=\"-1\" autocomplete=\"off\""));
    // The trap comes right before the button, the rest is unchanged.
    EXPECT_EQ((trap + 1)->rfind("<input type=\"submit\"", 0), 0u);
    // Removing the trap line and restoring the plain form tag must give the reference snippet,
    // which proves the two options change nothing else.
    StringList rest = lines;
    // trap is an iterator into lines, so it is converted to an offset before it is applied to the
    // copy.
    rest.erase(rest.begin() + (trap - lines.begin()));
    rest[1] = R"(<form method="post" action="my%20form.php">)";
    EXPECT_EQ(rest, BuildFormSnippet(in.Mode, in.Recipients, "my form.php"));
}

// Every control of the modern form: its id, whether it is required.
struct Control {
    std::string Id;
    std::string Name;
    // True when the word required stands on its own after whitespace among the tag's attributes.
    bool Required;
};

// Scans the HTML for input, select and textarea tags and reads the id, the name and the required
// flag of each. When an attribute is absent, its field is left empty.
std::vector<Control> Controls(const std::string& html) {
    std::vector<Control> found;
    // Group 2 holds the attributes. The match stops at the first >, so this relies on no attribute
    // value containing one.
    const std::regex tag(R"(<(input|select|textarea)\b([^>]*)>)");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag);
         it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[2];
        std::smatch id;
        std::smatch name;
        // The submit button has no label of its own, so it is not counted as a control.
        if (attributes.find("type=\"submit\"") != std::string::npos)
            continue;
        std::regex_search(attributes, id, std::regex(R"re(\bid="([^"]*)")re"));
        std::regex_search(attributes, name, std::regex(R"re(\bname="([^"]*)")re"));
        // A failed search leaves the smatch empty, so size() > 1 tells whether the capture group
        // matched before it is read.
        found.push_back({id.size() > 1 ? id[1].str() : "", name.size() > 1 ? name[1].str() : "",
                         std::regex_search(attributes, std::regex(R"(\srequired\b)"))});
    }
    return found;
}

TEST(DeliverySnippetTest, ModernFormLabelsEveryControlAndRequiresWhatTheScriptDoes) {
    for (RecipientMode mode : {RecipientMode::Single, RecipientMode::Choice}) {
        // Four bits, one per required field, run through 1 to 15. The case in which nothing is
        // required is left out.
        for (unsigned bits = 1; bits < 16; ++bits) {
            // The trace names the mode as a number and the flag bits. For example, flags 5 means
            // the name and the subject are required.
            SCOPED_TRACE("mode " + std::to_string(int(mode)) + ", flags " + std::to_string(bits));
            BuildInputs in = ChoiceInputs();
            in.Mode = mode;
            // Bit 1 is the name, 2 the address, 4 the subject and 8 the message, in the order the
            // struct declares them. For example, bits = 6 requires the address and the subject
            // only.
            in.Require = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
            in.Delivery.ModernHtml = true;
            in.Delivery.Honeypot = true;
            // The # in the path must become %23 in the action, or a browser would read the rest as
            // a fragment.
            const std::string html = Joined(BuildFormSnippet(in, "c#1.php"));
            EXPECT_THAT(html, Not(HasSubstr("<font")));
            EXPECT_THAT(html, HasSubstr(R"(<form method="post" action="c%231.php">)"));
            EXPECT_THAT(html, HasSubstr(R"(<input type="email" id="mailvane-email" name="email")"));

            const std::vector<Control> controls = Controls(html);
            std::vector<std::string> names;
            // Every control, the honeypot included, must carry an id and have a label pointing at
            // that id.
            for (const Control& c : controls) {
                names.push_back(c.Name);
                EXPECT_FALSE(c.Id.empty()) << c.Name;
                EXPECT_THAT(html, HasSubstr("<label for=\"" + c.Id + "\">")) << c.Name;
                // Only the four fields the settings require may carry required; sendto and website
                // never do.
                const bool required = (c.Name == "name" && in.Require.Name) ||
                                      (c.Name == "email" && in.Require.Address) ||
                                      (c.Name == "subject" && in.Require.Subject) ||
                                      (c.Name == "message" && in.Require.Message);
                EXPECT_EQ(c.Required, required) << c.Name;
            }
            // The recipient choice comes first, and only in Choice mode; the honeypot is always
            // last.
            if (mode == RecipientMode::Choice)
                EXPECT_THAT(
                    names, ElementsAre("sendto", "name", "email", "subject", "message", "website"));
            else
                EXPECT_THAT(names, ElementsAre("name", "email", "subject", "message", "website"));
        }
    }
}

// Only lines starting with <option are compared. The modern form must list the same escaped,
// trimmed recipient labels as the classic one, with the first one preselected.
TEST(DeliverySnippetTest, ModernFormOffersTheClassicOptionTexts) {
    BuildInputs in = ChoiceInputs();
    in.Delivery.ModernHtml = true;
    StringList classic;
    for (const std::string& line : BuildFormSnippet(in.Mode, in.Recipients, "c.php"))
        if (line.rfind("<option", 0) == 0)
            classic.push_back(line);
    StringList modern;
    for (const std::string& line : BuildFormSnippet(in, "c.php"))
        if (line.rfind("<option", 0) == 0)
            modern.push_back(line);
    EXPECT_THAT(modern, ElementsAre("<option selected>Sales &quot;EU&quot;</option>",
                                    "<option>R&amp;D &lt;lab&gt;</option>"));
    EXPECT_EQ(modern, classic);
}

TEST(DeliveryScriptTest, Utf8PagesDeclareAndEscapeUtf8) {
    BuildInputs in;
    in.SingleAddress = "owner@example.com";
    in.Delivery.Utf8 = true;
    const StringList script = BuildHandlerScript(in);
    const std::string text = Joined(script);
    // No Latin-1 charset remains anywhere in the script, and no mb_ function is called.
    EXPECT_THAT(text, Not(HasSubstr("ISO-8859-1")));
    EXPECT_THAT(text, Not(HasSubstr("mb_")));
    // The meta line appears either at the start of a line or indented by one tab; the two counts
    // together must come to three, one per page.
    EXPECT_EQ(std::count(script.begin(), script.end(), "<meta charset=\"utf-8\">") +
                  std::count(script.begin(), script.end(), "\t<meta charset=\"utf-8\">"),
              3);
    // Four values on the confirmation page, the name of a field too long
    // on the error page (which stands twice: before the test of the
    // required fields and as its other branch), and none in the mail's own
    // functions.
    std::size_t utf8Escapes = 0;
    // Each search starts one character past the last hit, so every occurrence is counted once.
    for (std::size_t at = text.find("ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8')");
         at != std::string::npos; at = text.find("ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8')", at + 1))
        ++utf8Escapes;
    // Six in all: four values on the confirmation page plus the field name on the error page,
    // which appears in both branches.
    EXPECT_EQ(utf8Escapes, 6u);
    // No escaping call is left that uses ENT_COMPAT without ENT_SUBSTITUTE and the UTF-8 charset.
    EXPECT_THAT(text, Not(HasSubstr("ENT_COMPAT,")));
    // The meta line is the first line in each head.
    for (std::size_t i = 0; i + 1 < script.size(); ++i) {
        if (script[i] == "<head>") {
            EXPECT_THAT(script[i + 1], HasSubstr("<meta charset=\"utf-8\">"));
        }
    } // The header names it as well, before anything is printed: a host's
    // default_charset would otherwise win over the meta line.
    ASSERT_GE(script.size(), 2u);
    // This is the line right after the opening PHP tag, and it is guarded by headers_sent so that
    // it never triggers a warning once output has started.
    EXPECT_EQ(script[1],
              "if (!headers_sent()) { header('Content-Type: text/html; charset=UTF-8'); }");
}

TEST(DeliveryScriptTest, ThankYouRedirectsBeforeAnythingIsPrinted) {
    BuildInputs in;
    in.SingleAddress = "owner@example.com";
    // The $ and & check two escapings. In the PHP double-quoted string $ becomes \$ so nothing is
    // interpolated. The & stays as it is in the Location header but becomes &amp; in the HTML
    // fallback page.
    in.Delivery.ThankYouUrl = "https://example.com/thanks?x=$1&y=2";
    const StringList script = BuildHandlerScript(in);
    // The redirect happens only when the mail went out, and it uses status 303 so the browser
    // follows it with a GET.
    const auto redirect = std::find(
        script.begin(), script.end(),
        R"(if ($sent && !headers_sent()) { header("Location: https://example.com/thanks?x=\$1&y=2", true, 303); exit; })");
    ASSERT_NE(redirect, script.end());
    // The redirect line follows the send call directly, with no output in between.
    EXPECT_EQ((redirect - 1)->rfind("$sent = mailvane_send(", 0), 0u);
    // Where the headers went out already, a page that refreshes to the same
    // address, escaped for HTML inside the PHP string.
    EXPECT_EQ(*(redirect + 1),
              R"(if ($sent) { echo "<html><head><meta http-equiv=\"refresh\" content=\"0; )"
              R"(url=https://example.com/thanks?x=\$1&amp;y=2\"><title>Email Sent</title></head>)"
              R"(<body><p><a href=\"https://example.com/thanks?x=\$1&amp;y=2\">)"
              R"(https://example.com/thanks?x=\$1&amp;y=2</a></p></body></html>"; exit; })");
    // PHP mode ends right after the two exits, so whatever page follows is reached only when
    // neither of them ran.
    EXPECT_EQ(*(redirect + 2), "?>");
    // Nothing before it leaves PHP mode but the error page, which ends
    // the script, so no byte is sent before the header.
    const auto stop = std::find(script.begin(), redirect, "exit;");
    ASSERT_NE(stop, redirect);
    // Exactly one ?> comes before the redirect, and the next line puts it before that exit. So the
    // only HTML printed early belongs to the error page, which stops the script.
    EXPECT_EQ(std::count(script.begin(), redirect, "?>"), 1);
    EXPECT_EQ(std::count(stop, redirect, "?>"), 0);
    // The script opens in PHP mode, so not even a line break is sent before the header.
    EXPECT_EQ(script.front(), "<?php");
}

// The build's choices reach the script as one array of PHP literals; the
// headers, the envelope and the SMTP conversation made of them are tested
// under PHP (tests/generator/php, tests/e2e).
TEST(DeliveryScriptTest, ChoicesGoIntoTheDeliveryArray) {
    BuildInputs in;
    in.SingleAddress = "owner@example.com";
    // The apostrophe stays as it is inside the double-quoted literal, while $x becomes \$x so PHP
    // does not interpolate it.
    in.Delivery.SenderAddress = "it's-forms+$x@example.com";
    in.Delivery.Utf8 = true;
    in.Delivery.ArchiveDir = R"(/srv/mail "$x"\)";
    // Host, port, security, user and password file, in declaration order. The port is left empty,
    // so Tls gives 465 in the array.
    in.Delivery.Smtp = {"smtp.example.com", "", SmtpSecurity::Tls, "site@example.com",
                        "/home/site/smtp-password"};
    const StringList script = BuildHandlerScript(in);
    const auto start = std::find(script.begin(), script.end(), "$delivery = [");
    ASSERT_NE(start, script.end());
    // Fourteen lines, from the array's opening to the closing ?>: the keys appear in a fixed order
    // (sender, utf8, smtp, archive), and the array is followed directly by the send call.
    EXPECT_THAT(
        StringList(start, start + 14),
        ElementsAre(
            "$delivery = [", R"(  'sender' => "it's-forms+\$x@example.com",)", "  'utf8' => true,",
            "  'smtp' => [", R"(    'host' => "smtp.example.com",)", "    'port' => 465,",
            "    'security' => 'tls',", R"(    'user' => "site@example.com",)",
            R"(    'password_file' => "/home/site/smtp-password",)", "  ],",
            R"(  'archive' => "/srv/mail \"\$x\"\\",)", "];",
            "$sent = mailvane_send($delivery, $to, $subject, $body, $name, $email);", "?>"));
}

// Each way out gets its usual port unless one is typed, and the functions
// of SMTP and the archive are in the script only where they are used.
TEST(DeliveryScriptTest, SmtpAndArchiveFunctionsWhereUsed) {
    struct Case {
        SmtpSecurity Security;
        const char* Port;
        const char* Written;
    };
    // An empty port gives 587 for StartTls, 465 for Tls and 25 for None. A typed port is written
    // as a plain number, so "00587" loses its zeros.
    for (const Case& c : {Case{SmtpSecurity::StartTls, "", "    'port' => 587,"},
                          Case{SmtpSecurity::Tls, "", "    'port' => 465,"},
                          Case{SmtpSecurity::None, "", "    'port' => 25,"},
                          Case{SmtpSecurity::StartTls, "2525", "    'port' => 2525,"},
                          Case{SmtpSecurity::Tls, "00587", "    'port' => 587,"}}) {
        BuildInputs in;
        in.SingleAddress = "owner@example.com";
        in.Delivery.Smtp.Host = "localhost";
        in.Delivery.Smtp.Security = c.Security;
        in.Delivery.Smtp.Port = c.Port;
        const StringList script = BuildHandlerScript(in);
        // A count of exactly one also rules out the port being written twice.
        EXPECT_EQ(std::count(script.begin(), script.end(), c.Written), 1) << c.Written;
    }
    // A declaration is a line starting with "function name(", so a call to the function does not
    // count.
    const auto declares = [](const StringList& script, const char* function) {
        return std::any_of(script.begin(), script.end(), [function](const std::string& line) {
            return line.rfind(std::string("function ") + function + "(", 0) == 0;
        });
    };
    // Bit 1 sets an SMTP host and bit 2 an archive folder. For example, bits = 2 must declare
    // mailvane_archive_keep but not mailvane_smtp_send.
    for (unsigned bits = 0; bits < 4; ++bits) {
        BuildInputs in;
        in.SingleAddress = "owner@example.com";
        in.Delivery.Smtp.Host = (bits & 1) ? "smtp.example.com" : "";
        in.Delivery.ArchiveDir = (bits & 2) ? "/srv/mail" : "";
        const StringList script = BuildHandlerScript(in);
        SCOPED_TRACE(bits);
        EXPECT_TRUE(declares(script, "mailvane_send"));
        EXPECT_TRUE(declares(script, "mailvane_message"));
        EXPECT_EQ(declares(script, "mailvane_smtp_send"), (bits & 1) != 0);
        EXPECT_EQ(declares(script, "mailvane_archive_keep"), (bits & 2) != 0);
        // In every combination the script still ends by leaving PHP mode.
        EXPECT_EQ(script.back(), "?>");
    }
}

// Looks for an executable PHP in two fixed places; when neither exists, the lint test is skipped
// rather than failed.
std::optional<std::string> Php() {
    for (const char* candidate : {"/usr/bin/php", "/usr/local/bin/php"})
        if (::access(candidate, X_OK) == 0)
            return std::string(candidate);
    return std::nullopt;
}

// Two modes times 64 option sets gives 128 scripts. Each one is syntax-checked by PHP itself.
TEST(DeliveryScriptTest, EveryCombinationOfOptionsPassesPhpLint) {
    const std::optional<std::string> php = Php();
    if (!php)
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    test::TempDir dir;
    for (RecipientMode mode : {RecipientMode::Single, RecipientMode::Choice}) {
        // Each of the six bits switches one option on; bit 32 turns on SMTP and the archive
        // together.
        for (unsigned bits = 0; bits < 64; ++bits) {
            BuildInputs in = ChoiceInputs();
            in.Mode = mode;
            // The address, the prefix and the option values below hold quotes, dollar signs,
            // braces and backslashes. These stress every PHP literal the build writes.
            in.SingleAddress = R"(a"b$c\@example.com)";
            in.SubjectPrefix = R"($x "y" \)";
            DeliveryOptions& d = in.Delivery;
            d.SenderAddress = (bits & 1) ? "a$b'c{d}@example.com" : "";
            d.Utf8 = (bits & 2) != 0;
            d.Honeypot = (bits & 4) != 0;
            d.ModernHtml = (bits & 8) != 0;
            d.ThankYouUrl = (bits & 16) ? R"(/thanks\$x.html)" : "";
            if (bits & 32) {
                d.Smtp = {R"(smtp"$x".example.com)", "", SmtpSecurity::StartTls, R"(u"$\)",
                          R"(/pw"$x"\)"};
                d.ArchiveDir = R"(/srv/"$x"\)";
            }
            // The same file is overwritten for each combination; the directory is removed once,
            // when the test ends.
            const std::string path = dir.File("lint.php");
            test::WriteFile(path, JoinScriptLines(BuildHandlerScript(in)));
            // -n ignores php.ini and -l only checks the syntax, so nothing in the script runs.
            const test::RunResult lint = test::Run({*php, "-n", "-l", path});
            EXPECT_EQ(lint.ExitCode, 0) << "mode " << int(mode) << ", options " << bits << ": "
                                        << lint.Stdout << lint.Stderr;
        }
    }
}

// --- the checks of the two texts --------------------------------------------

TEST(DeliveryCheckTest, SenderAddressMustBePlain) {
    // Accepted: ordinary addresses, the full set of special characters allowed in the local part,
    // and a domain with a dot and no underscore.
    for (const char* good : {"forms@example.com", "no.reply@mail.example.co.uk",
                             "a!#$%&'*+-/=?^_`{|}~z@x-1.example", "X@Y.Z",
                             // An international domain goes in its ASCII form.
                             "forms@ex\xC3\xA4mple.com"}) {
        EXPECT_TRUE(IsPlainSenderAddress(good)) << good;
    }
    // Refused: no @, no dot after it, display names, blanks, quotes, comments, a dot at either end
    // or doubled, an underscore in the domain, non-ASCII in the local part, and a line break that
    // would add a header.
    for (const char* bad :
         {"", "forms", "forms@localhost", "@example.com", "forms@", "a@b@example.com",
          "Forms <forms@example.com>", "forms @example.com", "forms@example.com ",
          "\"forms\"@example.com", "fo(r)ms@example.com", "fo,rms@example.com",
          ".forms@example.com", "forms.@example.com", "fo..rms@example.com", "forms@.example.com",
          "forms@example..com", "forms@example.com.", "forms@exa_mple.com",
          // PHP takes no top-level domain that starts with a digit.
          "1@2.3", "f\xC3\xB6rms@example.com", "forms@example.com\r\nBcc: x@example.com",
          "it's'me@example.com"}) {
        EXPECT_FALSE(IsPlainSenderAddress(bad)) << bad;
    }
}

// Accepted: a path from the root, or http or https with a host; the scheme is matched without
// regard to case, and non-ASCII bytes in the path pass.
TEST(DeliveryCheckTest, ThankYouUrlMustBeHttpOrAPath) {
    for (const char* good : {"/thanks.html", "/", "http://example.com/t", "https://example.com",
                             "HTTPS://Example.com/thanks?a=1&b=%20", "/ok\xC3\xA4.html"}) {
        EXPECT_TRUE(IsThankYouUrl(good)) << good;
    }
    // Refused: relative paths, a bare scheme, other schemes, blanks, control bytes, quotes, angle
    // brackets and a leading blank.
    for (const char* bad :
         {"", "thanks.html", "./thanks.html", "http://", "https://", "ftp://example.com/",
          "javascript:alert(1)", "/thanks page.html", "/thanks\t.html", "/thanks\r\nSet-Cookie: x",
          "/a\x7F", "/\"x\"", "/it's", "/<b>", "/a>b", " /thanks.html", "mailto:a@example.com"}) {
        EXPECT_FALSE(IsThankYouUrl(bad)) << bad;
    }
}

// Records the build's calls in order.
class RecordingHost : public BuildHost {
public:
    // Returned unchanged by each call to CurrentInputs, so a test sets the whole form here before
    // building.
    BuildInputs Inputs;
    // The answer to the save dialog. It is never empty, so a refused build shows that the dialog
    // was never opened.
    std::string Path;
    // One entry per call in call order: "clear", "error:" followed by the message, "ask" and
    // "page"; snippet lines are left out.
    std::vector<std::string> Events;
    BuildInputs CurrentInputs() override { return Inputs; }
    void ShowError(const std::string& message) override { Events.push_back("error:" + message); }
    // Logging "ask" is what lets the tests see whether the build reached the save dialog.
    std::optional<std::string> AskScriptPath() override {
        Events.push_back("ask");
        return Path;
    }
    void ClearSnippetView() override { Events.push_back("clear"); }
    void AppendSnippetLine(const std::string&) override {}
    void ShowFormCodePage() override { Events.push_back("page"); }
};

TEST(DeliveryBuildTest, BadSenderOrThankYouPageIsRefusedBeforeTheSaveDialog) {
    struct Case {
        const char* Sender;
        const char* ThankYou;
        BuildOutcome Outcome;
        std::string Message;
    };
    // The expected messages come from the same functions the build uses, so the texts themselves
    // are pinned down only in the message tests.
    const std::vector<Case> cases = {
        {"forms", "", BuildOutcome::Refused, SenderAddressMessage("forms")},
        {"", "thanks.html", BuildOutcome::Refused, ThankYouUrlMessage("thanks.html")},
        // Both wrong: the sender is named first.
        {"a b@example.com", "/x y", BuildOutcome::Refused, SenderAddressMessage("a b@example.com")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        test::TempDir dir;
        RecordingHost host;
        host.Inputs.SingleAddress = "owner@example.com";
        host.Inputs.Delivery.SenderAddress = c.Sender;
        host.Inputs.Delivery.ThankYouUrl = c.ThankYou;
        host.Path = dir.File("contact.php");
        EXPECT_EQ(Build(host).Outcome, c.Outcome);
        // Exactly a clear and then one error: no "ask" means the save dialog was never reached.
        EXPECT_THAT(host.Events, ElementsAre("clear", "error:" + c.Message));
        // A refused build writes no file at the chosen path.
        EXPECT_FALSE(test::Exists(host.Path));
    }
    // The settings' own refusals come first.
    RecordingHost host;
    // Only the outcome is checked here, not which message appears first.
    host.Inputs.Require = {false, false, false, false};
    host.Inputs.Delivery.SenderAddress = "forms";
    EXPECT_EQ(Build(host).Outcome, BuildOutcome::Refused);
    // The required fields go back to their defaults and the recipient address is emptied, so the
    // address is the setting at fault.
    host.Inputs.Require = {};
    host.Inputs.SingleAddress = "";
    EXPECT_EQ(Build(host).Outcome, BuildOutcome::Refused);
}

TEST(DeliveryBuildTest, MessagesNameTheValue) {
    EXPECT_EQ(SenderAddressMessage("x@y"),
              "The sender address 'x@y' has no dot after the @: that is no domain on the "
              "internet, please give the whole domain, such as example.com");
    // Control bytes are written out, so the message stays on one line.
    EXPECT_THAT(SenderAddressMessage("a@b.c\r\nBcc: x@y.z"),
                HasSubstr("'a@b.c\\r\\nBcc: x@y.z' has"));
    // A tab is written as \t and byte 1 as \x01, so the message stays on one line.
    EXPECT_THAT(ThankYouUrlMessage("/a\tb\x01"), HasSubstr("'/a\\tb\\x01' must"));
    EXPECT_EQ(ThankYouUrlMessage("x"),
              "The thank you page 'x' must be an address starting with http:// or https://, or a "
              "path starting with /, without spaces, quotes or <>, please correct it");
}

// --- SMTP and the archive -----------------------------------------------------

TEST(DeliveryCheckTest, SmtpPortHostAndPathRules) {
    // SmtpPort gives the default port for an empty entry. It gives 0 for any text that is not
    // plain decimal digits in the range 1 to 65535; leading zeros are allowed, so 02525 gives
    // 2525.
    const auto port = [](const char* typed, SmtpSecurity security) {
        SmtpOptions smtp;
        smtp.Port = typed;
        smtp.Security = security;
        return SmtpPort(smtp);
    };
    EXPECT_EQ(port("", SmtpSecurity::StartTls), 587);
    EXPECT_EQ(port("", SmtpSecurity::Tls), 465);
    EXPECT_EQ(port("", SmtpSecurity::None), 25);
    EXPECT_EQ(port("1", SmtpSecurity::None), 1);
    EXPECT_EQ(port("65535", SmtpSecurity::None), 65535);
    EXPECT_EQ(port("02525", SmtpSecurity::None), 2525);
    for (const char* bad :
         {"0", "65536", "99999", "123456", "-25", "+25", "25 ", " 25", "2x5", "0x19", "1e3"})
        EXPECT_EQ(port(bad, SmtpSecurity::StartTls), 0) << bad;

    // Loopback means localhost in any case, any dotted quad starting with 127, or ::1 with or
    // without brackets.
    for (const char* loopback :
         {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "127.255.255.255", "::1", "[::1]"})
        EXPECT_TRUE(IsLoopbackHost(loopback)) << loopback;
    // Refused: a missing or extra octet, an octet over 255 or written with four digits, a trailing
    // character, and any other address.
    for (const char* outside : {"", "smtp.example.com", "localhost.example.com", "mylocalhost",
                                "128.0.0.1", "127.0.0.256", "127.0.0", "127.0.0.1.5", "127..0.1",
                                "127.0.0.1x", "::2", "[::1", "0.0.0.0", "10.0.0.1", "127.0.0.0001"})
        EXPECT_FALSE(IsLoopbackHost(outside)) << outside;

    // Absolute means a Unix root, a drive letter followed by either slash, or a share name with
    // two leading backslashes.
    for (const char* absolute :
         {"/home/site/pw", "/", "C:\\site\\pw", "c:/site/pw", "\\\\server\\share\\pw"})
        EXPECT_TRUE(IsAbsoluteServerPath(absolute)) << absolute;
    // Drive-relative paths (C:pw), the home tilde, a single leading backslash and a bare pair of
    // backslashes all count as relative.
    for (const char* relative :
         {"", "pw", "./pw", "../pw", "site/pw", "C:pw", "C:", "~/pw", "\\pw", "\\\\"})
        EXPECT_FALSE(IsAbsoluteServerPath(relative)) << relative;
}

// A sender and a server: the least an SMTP build needs.
void WorkingSmtp(DeliveryOptions& d) {
    // A sender is needed once a host is set; without it the "no sender" refusal wins.
    d.SenderAddress = "forms@example.com";
    d.Smtp.Host = "smtp.example.com";
}

// Each SMTP or archive setting that can never work is refused before the
// save dialog, with its own message naming the value; the first that fails
// is the one reported, after the earlier checks.
TEST(DeliveryBuildTest, SmtpAndArchiveRefusals) {
    struct Case {
        const char* Label;
        void (*Set)(DeliveryOptions&);
        BuildOutcome Outcome;
        std::string Message;
    };
    // The cases are listed in check order: sender, host, login, port, password file, login in the
    // clear, then the archive. The last three cases rely on that order.
    const std::vector<Case> cases = {
        {"no sender", [](DeliveryOptions& d) { d.Smtp.Host = "smtp.example.com"; },
         BuildOutcome::Refused, SmtpWithoutSenderMessage("smtp.example.com")},
        {"blank in the host",
         [](DeliveryOptions& d) {
             WorkingSmtp(d);
             d.Smtp.Host = "smtp example.com";
         },
         BuildOutcome::Refused, SmtpHostMessage("smtp example.com")},
        {"line break in the host",
         [](DeliveryOptions& d) {
             WorkingSmtp(d);
             d.Smtp.Host = "smtp.example.com\r\nRCPT";
         },
         BuildOutcome::Refused, SmtpHostMessage("smtp.example.com\r\nRCPT")},
        {"tab in the login",
         [](DeliveryOptions& d) {
             WorkingSmtp(d);
             d.Smtp.User = "site\t1";
         },
         BuildOutcome::Refused, SmtpUserMessage("site\t1")},
        {"blank in the login",
         [](DeliveryOptions& d) {
             WorkingSmtp(d);
             d.Smtp.User = "site 1";
         },
         BuildOutcome::Refused, SmtpUserMessage("site 1")},
        {"port 0",
         [](DeliveryOptions& d) {
             WorkingSmtp(d);
             d.Smtp.Port = "0";
         },
         BuildOutcome::Refused, SmtpPortMessage("0")},
        {"port 65536",
         [](DeliveryOptions& d) {
             WorkingSmtp(d);
             d.Smtp.Port = "65536";
         },
         BuildOutcome::Refused, SmtpPortMessage("65536")},
        {"relative password file",
         [](DeliveryOptions& d) {
             WorkingSmtp(d);
             d.Smtp.User = "site";
             d.Smtp.PasswordFile = "secrets/pw";
         },
         BuildOutcome::Refused, SmtpPasswordFileMessage("secrets/pw")},
        {"login in the clear",
         [](DeliveryOptions& d) {
             WorkingSmtp(d);
             d.Smtp.Security = SmtpSecurity::None;
             d.Smtp.User = "site";
         },
         BuildOutcome::Refused, SmtpLoginInTheClearMessage("smtp.example.com")},
        {"relative archive", [](DeliveryOptions& d) { d.ArchiveDir = "mail-archive"; },
         BuildOutcome::Refused, ArchiveFolderMessage("mail-archive")},
        {"archive with a line break", [](DeliveryOptions& d) { d.ArchiveDir = "/srv/mail\n"; },
         BuildOutcome::Refused, ArchiveFolderMessage("/srv/mail\n")},
        // Several wrong: the order above.
        {"no sender and a bad port",
         [](DeliveryOptions& d) {
             // Three faults at once; the missing sender is the one reported.
             d.Smtp.Host = "smtp.example.com";
             d.Smtp.Port = "x";
             d.ArchiveDir = "rel";
         },
         BuildOutcome::Refused, SmtpWithoutSenderMessage("smtp.example.com")},
        {"bad login and clear text",
         [](DeliveryOptions& d) {
             // A blank in the login outranks the clear-text login, so the user check runs before
             // the security check.
             WorkingSmtp(d);
             d.Smtp.Security = SmtpSecurity::None;
             d.Smtp.User = "a b";
         },
         BuildOutcome::Refused, SmtpUserMessage("a b")},
        {"a bad sender before SMTP",
         [](DeliveryOptions& d) {
             // The plain-sender check runs before any SMTP setting is looked at.
             d.SenderAddress = "forms";
             d.Smtp.Host = "a b";
         },
         BuildOutcome::Refused, SenderAddressMessage("forms")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        test::TempDir dir;
        RecordingHost host;
        host.Inputs.SingleAddress = "owner@example.com";
        c.Set(host.Inputs.Delivery);
        host.Path = dir.File("contact.php");
        EXPECT_EQ(Build(host).Outcome, c.Outcome);
        // Each refusal clears the view and shows one message; the dialog is never opened.
        EXPECT_THAT(host.Events, ElementsAre("clear", "error:" + c.Message));
        EXPECT_FALSE(test::Exists(host.Path));
    }
    // What may go: a login without TLS on this machine, a login whose
    // password comes from the environment only, Windows paths, settings of
    // a server that is not used.
    const std::vector<void (*)(DeliveryOptions&)> fine = {
        [](DeliveryOptions& d) {
            WorkingSmtp(d);
            // A login over an unencrypted connection is allowed because the host is loopback.
            d.Smtp.Host = "127.0.0.1";
            d.Smtp.Security = SmtpSecurity::None;
            d.Smtp.User = "site";
            d.Smtp.PasswordFile = "/home/site/pw";
        },
        [](DeliveryOptions& d) {
            WorkingSmtp(d);
            d.Smtp.User = "site@example.com";
            d.Smtp.Port = "465";
            d.Smtp.Security = SmtpSecurity::Tls;
        },
        [](DeliveryOptions& d) {
            WorkingSmtp(d);
            d.Smtp.PasswordFile = "C:\\site\\pw";
            d.ArchiveDir = "D:/mail";
        },
        [](DeliveryOptions& d) {
            // No host is set, so SMTP is unused and its invalid user and port are never checked.
            d.Smtp.User = "a b";
            d.Smtp.Port = "x";
        },
    };
    for (std::size_t i = 0; i < fine.size(); ++i) {
        SCOPED_TRACE(i);
        test::TempDir dir;
        RecordingHost host;
        host.Inputs.SingleAddress = "owner@example.com";
        fine[i](host.Inputs.Delivery);
        host.Path = dir.File("contact.php");
        // Only the outcome is checked; the events are not.
        EXPECT_EQ(Build(host).Outcome, BuildOutcome::Built);
    }
}

TEST(DeliveryBuildTest, SmtpAndArchiveMessagesNameTheValue) {
    // The port message lists the default for each security setting.
    EXPECT_EQ(SmtpPortMessage("70000"),
              "The SMTP port '70000' is not a number from 1 to 65535, please correct it (or "
              "leave it empty for the usual port: 587, 465 for tls, 25 for none)");
    EXPECT_EQ(SmtpLoginInTheClearMessage("mail.example.com"),
              "With SMTP security 'none' the password would cross the network to "
              "'mail.example.com' in the clear, please choose starttls or tls (none is only for "
              "a server on the same machine, such as localhost)");
    // The literal is split so that b is not read as a further hex digit of \x01, which would make
    // a single different character.
    EXPECT_THAT(SmtpHostMessage("a\x01"
                                "b"),
                HasSubstr("'a\\x01b' holds"));
    EXPECT_THAT(SmtpWithoutSenderMessage("h"), HasSubstr("'h' needs a sender address"));
    EXPECT_THAT(SmtpUserMessage("u v"), HasSubstr("'u v' holds a blank"));
    EXPECT_THAT(SmtpPasswordFileMessage("pw"), HasSubstr("'pw' is not an absolute path"));
    EXPECT_THAT(ArchiveFolderMessage("a"), HasSubstr("'a' is not an absolute path"));
}

} // namespace
} // namespace mailvane
