// SPDX-License-Identifier: MIT
// The robot options in the snippet and the script: what each one adds and
// that nothing else moves, the build's secret, the token in the snippet,
// the hidden address, and the validators behind the refusals.
#include "generator/RobotLayers.h"

#include "SampleInputs.h"
#include "generator/FormGenerator.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <tuple>

namespace mailvane {
namespace {

using test::ChoiceOf;
using test::SingleTo;
using ::testing::HasSubstr;
using ::testing::Not;

// Tests the robot-defence options by building the HTML form snippet and the PHP handler script
// from BuildInputs, then searching their joined text or their lines for exact PHP, HTML and
// JavaScript fragments and the order they come in. A parameterised suite sets one option at a time
// against a plain build. Other tests trace the order of branches in the script: the size check,
// the rate limit, the robot gate, the error page and the send. Build tests go through Build with
// PathHost to check the secret and id suffix each written file gets. The last tests table the
// validators directly; Text ends every line with a newline so fragments can span line breaks.
std::string Text(const StringList& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// One parameter row: Label also names the generated test, Set changes only the options of its
// layer, and ChangesSnippet says whether the form snippet must differ from the plain build's.
struct RobotCase {
    const char* Label;
    std::function<void(RobotOptions&)> Set;
    bool ChangesSnippet;
    // A line the script then holds.
    const char* ScriptHolds;
};

// Stateless fixture; each RobotCase from the instantiation below reaches the test through
// GetParam().
class EachRobotOption : public ::testing::TestWithParam<RobotCase> {};

// Each option adds its own part, and the script and snippet are otherwise
// as they were; with none set they are the plain build's.
TEST_P(EachRobotOption, AddsItsPartAndMovesNothingElse) {
    // plain is a copy per iteration, so setting ModernHtml on it leaves the initializer values
    // alone; two recipient shapes times two HTML modes gives four builds per row.
    for (BuildInputs plain : {SingleTo("owner@example.com"),
                              ChoiceOf({{"Sales", "s@example.com"}, {"Help", "h@example.com"}})}) {
        for (const bool modern : {false, true}) {
            plain.Delivery.ModernHtml = modern;
            BuildInputs with = plain;
            // Only the copy gets the option, so plain stays the baseline for both comparisons
            // below.
            GetParam().Set(with.Robots);
            // The secret is given to every row, so the check below proves the script writes it
            // only when NeedsSecret() says a layer uses it, not merely because one is present.
            with.Robots.Secret = std::string(64, 'a');
            // Only the MinSeconds row expects a different snippet, since only the time layer adds
            // the token field and its script to the form.
            EXPECT_EQ(BuildFormSnippet(with, "c.php") != BuildFormSnippet(plain, "c.php"),
                      GetParam().ChangesSnippet);
            const std::string script = Text(BuildHandlerScript(with));
            EXPECT_THAT(script, HasSubstr(GetParam().ScriptHolds));
            // Every layer must leave some trace in the script, including HideAddress, which only
            // drops text.
            EXPECT_NE(script, Text(BuildHandlerScript(plain)));
            EXPECT_EQ(script.find("$mailvane_secret") != std::string::npos,
                      with.Robots.NeedsSecret());
            // The pages and the recipient part stay, whatever the layer.
            EXPECT_THAT(script, HasSubstr("Email message wasn't sent"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Robots, EachRobotOption,
    ::testing::Values(
        RobotCase{"MinSeconds", [](RobotOptions& r) { r.MinSeconds = "7"; }, true,
                  "$mailvane_secret, time(), 7)) !== \"\") { $robot = \"time\"; "},
        RobotCase{"MaxLinks", [](RobotOptions& r) { r.MaxLinks = "3"; }, false,
                  "mailvane_link_count(array($name, $email, $subject1, $message), $mailvane_tlds, "
                  "$mailvane_hosts) > 3) { $robot = \"links\"; $refusal = \"Your message was not "
                  "sent because it holds more links than this form takes (at most 3)."},
        RobotCase{"RateLimit", [](RobotOptions& r) { r.RateLimit = "12"; }, false,
                  "$_SERVER['REMOTE_ADDR'] : \"\"), 12, time());"},
        RobotCase{"StateDir",
                  [](RobotOptions& r) {
                      // The rate limit is set as well; the row's expected line is the state-folder
                      // call with the path inside a PHP double-quoted string, where the quote and
                      // the dollar are backslash-escaped so PHP cannot interpolate $x.
                      r.RateLimit = "2";
                      r.StateDir = "/var/lib/\"$x\"";
                  },
                  false, "mailvane_state_folder(\"/var/lib/\\\"\\$x\\\"\", __FILE__"},
        RobotCase{"Sites",
                  [](RobotOptions& r) {
                      // Mixed case and an explicit default port check that sites are normalised
                      // before being written into the allowed list.
                      r.Sites = {"HTTPS://WWW.Example.com:443", "http://127.0.0.1:8080"};
                  },
                  false,
                  "array(\"https://www.example.com\", \"https://example.com\", "
                  "\"http://www.example.com\", \"http://example.com\", \"https://127.0.0.1:8080\", "
                  "\"http://127.0.0.1:8080\"))) { $robot = \"site\"; $refusal = \"Your message was "
                  "not sent because it came from a page of another site. This form belongs to "
                  "https://www.example.com: please open it there"},
        RobotCase{"HideAddress", [](RobotOptions& r) { r.HideAddress = true; }, false,
                  "Email was sucesfully sent"}),
    [](const ::testing::TestParamInfo<RobotCase>& info) { return info.param.Label; });

// With the honeypot on and no robot layer, the script keeps its $trap form; the loop checks that
// no robot-layer helper function is emitted at all.
TEST(RobotScript, AllOffIsThePlainScript) {
    BuildInputs in = SingleTo("owner@example.com");
    in.Delivery.Honeypot = true;
    const std::string script = Text(BuildHandlerScript(in));
    EXPECT_THAT(script, HasSubstr("$sent = $trap ? true : "));
    EXPECT_THAT(script, Not(HasSubstr("$robot")));
    // None of the robot layers' functions; the mail's own are in every
    // script.
    for (const char* function :
         {"mailvane_link_count", "mailvane_rate_take", "mailvane_state_folder", "mailvane_site_of",
          "mailvane_site_refused", "mailvane_token_"})
        EXPECT_THAT(script, Not(HasSubstr(function)));
}

// Once any robot layer is on, the honeypot no longer has its own $trap and instead becomes one
// more source that sets $robot.
TEST(RobotScript, TheHoneypotJoinsTheOtherLayers) {
    BuildInputs in = SingleTo("owner@example.com");
    in.Delivery.Honeypot = true;
    in.Robots.MaxLinks = "2";
    const StringList lines = BuildHandlerScript(in);
    const std::string script = Text(lines);
    EXPECT_THAT(script, Not(HasSubstr("$trap")));
    EXPECT_THAT(script, HasSubstr("$_POST['website'] !== \"\") { $robot = \"honeypot\"; }"));
    // A robot's post is told it went out, and no mail() runs for it.
    const auto gate = std::find(lines.begin(), lines.end(), "if ($robot !== \"\") {");
    ASSERT_NE(gate, lines.end());
    EXPECT_EQ(*(gate + 1), "  $sent = true;");
    EXPECT_EQ(*(gate + 2), "} else {");
    // The first line after the gate that assigns $sent from mailvane_send( is the real send inside
    // the else branch.
    const auto mail = std::find_if(gate, lines.end(), [](const std::string& l) {
        return l.rfind("$sent = ", 0) == 0 && l.find("mailvane_send(") != std::string::npos;
    });
    ASSERT_NE(mail, lines.end());
    // The sending lines end inside the gate, before the page starts.
    const auto close = std::find(mail, lines.end(), "}");
    const auto page = std::find(mail, lines.end(), "?>");
    EXPECT_LT(close, page);
}

// Rate limit and time layer together, so both the limit branch and the token machinery appear in
// one script.
TEST(RobotScript, OverTheLimitIsNotSentWithStatus429) {
    BuildInputs in = SingleTo("owner@example.com");
    in.Robots.RateLimit = "5";
    in.Robots.MinSeconds = "3";
    in.Robots.Secret = std::string(64, 'b');
    const StringList lines = BuildHandlerScript(in);
    const std::string script = Text(lines);
    EXPECT_THAT(script, HasSubstr("if ($limited) { http_response_code(429); }"));
    // Over the limit first, so a robot's trapped posts meet it too.
    const auto limited = std::find(lines.begin(), lines.end(), "if ($limited) {");
    ASSERT_NE(limited, lines.end());
    EXPECT_EQ(*(limited + 1), "  $sent = false;");
    EXPECT_EQ(*(limited + 2), "} elseif ($robot !== \"\") {");
    EXPECT_EQ(*(limited + 3), "  $sent = true;");
    // A robot's post is counted like a visitor's whose fields are filled,
    // before the test that opens the sending branch; a post the error
    // page answers is not.
    const std::string counting = "if ($oversize === \"\" && $refusal === \"\" && ($robot !== "
                                 "\"\" || $name != \"\" && "
                                 "$email != \"\" && $subject1 != \"\" && $message != \"\")) {\n"
                                 "  $state = mailvane_state_folder(";
    // The counting condition also excludes oversize and refused posts, which the error page
    // answers without counting.
    EXPECT_THAT(script, HasSubstr(counting));
    // Counting comes before the error-page test, so it runs before any branch can exit.
    EXPECT_LT(script.find(counting), script.find("if ($oversize !== \"\" || $refusal !== \"\") {"));
    // The token answer comes before the fields are read.
    EXPECT_LT(script.find("if (isset($_GET['mailvane-token'])) {"), script.find("$name=isset("));
    // A given secret is written into the script exactly as supplied.
    EXPECT_THAT(script, HasSubstr("$mailvane_secret = \"" + std::string(64, 'b') + "\";"));
}

// The time layer's refusal must reach the error page in both HTML modes.
TEST(RobotScript, TheTimeLayerRefusesOnTheErrorPageWithTheTextAgain) {
    for (const bool modern : {false, true}) {
        BuildInputs in = SingleTo("owner@example.com");
        in.Delivery.ModernHtml = modern;
        in.Robots.MinSeconds = "3";
        in.Robots.Secret = std::string(64, 'c');
        const std::string script = Text(BuildHandlerScript(in));
        EXPECT_THAT(script, HasSubstr("$robot = \"time\"; $refusal = mailvane_token_refusal("));
        // A refused post gets the error page before the test line and
        // goes no further; the test line's own branch holds the same page.
        const std::size_t refused =
            script.find("if ($oversize !== \"\" || $refusal !== \"\") {\n?>");
        const std::size_t test = script.find("exit;\n}\nif ($name != \"\" && $email != \"\" && "
                                             "$subject1 != \"\" && $message != \"\") {\n");
        const std::size_t other = script.find("} else {\n?>");
        ASSERT_NE(refused, std::string::npos);
        ASSERT_NE(test, std::string::npos);
        ASSERT_NE(other, std::string::npos);
        EXPECT_LT(refused, test);
        // Two slices: the early refusal block up to the test line, and everything from the first
        // else that drops into HTML; both must echo the escaped refusal and repeat the subject and
        // message.
        for (const std::string& error :
             {script.substr(refused, test - refused), script.substr(other)}) {
            EXPECT_THAT(error,
                        HasSubstr("echo htmlspecialchars($refusal, ENT_COMPAT, 'ISO-8859-1')"));
            EXPECT_THAT(error, HasSubstr("htmlspecialchars($message, ENT_COMPAT, 'ISO-8859-1') . "
                                         "\"</pre>\";"));
            EXPECT_THAT(error, HasSubstr("htmlspecialchars($subject1, ENT_COMPAT, 'ISO-8859-1')"));
        }
    }
    // The link layer answers on the same page, in the form's language; the
    // honeypot alone keeps the page of a sent mail.
    BuildInputs links = SingleTo("owner@example.com");
    links.Robots.MaxLinks = "0";
    // A limit of 0 passes FirstRefusal here, while IsCountUpTo refuses "0" below, so the links
    // field is checked by a different rule; 0 gets its own no-links wording.
    EXPECT_FALSE(FirstRefusal(links).has_value()) << "--max-links 0 allows no link";
    std::string script = Text(BuildHandlerScript(links));
    EXPECT_THAT(script, HasSubstr("$mailvane_hosts) > 0) { $robot = \"links\"; $refusal = "
                                  "\"Your message was not sent because this form takes no links."));
    EXPECT_THAT(script, HasSubstr("if ($oversize !== \"\" || $refusal !== \"\") {"));
    // Modern HTML with French switches the refusal to French text, with the apostrophes written
    // literally in the expected string.
    links.Delivery.ModernHtml = true;
    links.Form.Language = "fr";
    links.Robots.MaxLinks = "4";
    script = Text(BuildHandlerScript(links));
    EXPECT_THAT(script, HasSubstr("$refusal = \"Votre message n’a pas été envoyé : il contient "
                                  "plus de liens que ce formulaire n’en accepte (au plus 4)."));
    // Honeypot with an archive folder but no robot layer: the honeypot now sets $robot, yet the
    // error test checks only $oversize since no layer sets $refusal.
    BuildInputs trap = SingleTo("owner@example.com");
    trap.Delivery.Honeypot = true;
    trap.Delivery.ArchiveDir = "/var/mail/kept";
    script = Text(BuildHandlerScript(trap));
    EXPECT_THAT(script, HasSubstr("$robot = \"honeypot\"; }"));
    EXPECT_THAT(script, HasSubstr("if ($oversize !== \"\") {"));
}

// The size check runs on a plain build with no robot options set.
TEST(RobotScript, AFieldOver64kBIsRefusedFirst) {
    const std::string script = Text(BuildHandlerScript(SingleTo("owner@example.com")));
    // Each CRLF is subtracted once, so it counts as one byte: a 65537-byte field holding one CRLF
    // measures 65536 and passes, while the same field with no CRLF is refused.
    const std::size_t check = script.find("foreach ($_POST as $field => $value) { if "
                                          "(is_string($value) && strlen($value) - "
                                          "substr_count($value, \"\\r\\n\") > 65536) { "
                                          "$oversize = (string) $field; break; } }");
    ASSERT_NE(check, std::string::npos);
    // The check runs before any field is read, and its page comes after the last read but before
    // the test line's branch.
    EXPECT_LT(check, script.find("$name=isset("));
    EXPECT_LT(script.find("$message=isset("), script.find("if ($oversize !== \"\") {\n?>"));
    EXPECT_LT(script.find("if ($oversize !== \"\") {\n?>"),
              script.find("exit;\n}\nif ($name != \"\""));
    EXPECT_THAT(script, HasSubstr("echo \"The field \" . htmlspecialchars($oversize, ENT_COMPAT, "
                                  "'ISO-8859-1') . \" is longer than 65536 bytes"));
}

// Each row gives the exact guard placed before the host lookup; an empty condition means the
// lookup always runs.
TEST(RobotScript, TheHostIsLookedUpOnlyForAPostMailedOrKept) {
    const std::string lookup = "filter_var($_SERVER['REMOTE_ADDR'], FILTER_VALIDATE_IP)";
    // [rate limit, max links, archive, honeypot, what the lookup waits for]
    const std::tuple<bool, bool, bool, bool, std::string> table[] = {
        {false, false, false, false, ""},
        {false, true, false, false, "$robot === \"\" && "},
        {false, true, true, false, ""},
        {true, false, false, false, "!$limited && "},
        {true, true, false, false, "!$limited && $robot === \"\" && "},
        {true, true, true, false, "!$limited && "},
        {false, false, false, true,
         "!(isset($_POST['website']) && $_POST['website'] !== \"\") && "},
    };
    // Worked row: rate limit and max links without an archive wait for !$limited and an empty
    // $robot; adding an archive drops the $robot part, so kept robot posts still get a host.
    for (const auto& [rate, links, archive, honeypot, condition] : table) {
        BuildInputs in = SingleTo("owner@example.com");
        // Assigned only when set: GCC 12's -Wrestrict misreads a
        // conditional literal assigned to a std::string at -O2.
        if (rate)
            in.Robots.RateLimit = "3";
        if (links)
            in.Robots.MaxLinks = "2";
        if (archive)
            in.Delivery.ArchiveDir = "/var/mail-archive";
        in.Delivery.Honeypot = honeypot;
        // A secret is given to every row, so rows differ only in the four switches.
        in.Robots.Secret = std::string(64, 'd');
        EXPECT_THAT(Text(BuildHandlerScript(in)), HasSubstr("$host = " + condition + lookup))
            << rate << links << archive << honeypot;
    }
}

// A thank-you URL makes the script answer with a refresh page; ModernHtml adds the doctype and the
// lang attribute before it.
TEST(RobotScript, TheModernRefreshPageIsHtml5) {
    BuildInputs in = SingleTo("owner@example.com");
    in.Delivery.ThankYouUrl = "/thanks.html";
    EXPECT_THAT(Text(BuildHandlerScript(in)), HasSubstr("echo \"<html><head><meta http-equiv"));
    in.Delivery.ModernHtml = true;
    EXPECT_THAT(Text(BuildHandlerScript(in)),
                HasSubstr("echo \"<!DOCTYPE html><html lang=\\\"en\\\"><head><meta http-equiv"));
}

// With one recipient the success text names nobody, and $to is never echoed.
TEST(RobotScript, TheHiddenAddressNamesTheRecipientOrNothing) {
    BuildInputs single = SingleTo("owner@example.com");
    single.Robots.HideAddress = true;
    const std::string one = Text(BuildHandlerScript(single));
    EXPECT_THAT(one, HasSubstr("if ($sent) { echo \"Email was sucesfully sent\"; } else"));
    EXPECT_THAT(one, Not(HasSubstr("htmlspecialchars($to")));

    // The label has outer spaces, a double inner space and quotes; the expected $toname shows it
    // trimmed, collapsed to single spaces and quote-escaped for PHP.
    BuildInputs choice =
        ChoiceOf({{" Sales  \"EU\" ", "s@example.com"}, {"Help", "h@example.com"}});
    choice.Robots.HideAddress = true;
    const StringList lines = BuildHandlerScript(choice);
    const std::string many = Text(lines);
    EXPECT_THAT(many, HasSubstr("sent to: \" . htmlspecialchars($toname, "));
    EXPECT_THAT(many, Not(HasSubstr("htmlspecialchars($to,")));
    // Each case names its recipient, the default the first.
    const auto dflt = std::find(lines.begin(), lines.end(), "default:");
    ASSERT_NE(dflt, lines.end());
    // Two lines after default: is $toname, since $to is set first, so the default case is the
    // first recipient's.
    EXPECT_EQ(*(dflt + 2), "  $toname=\"Sales \\\"EU\\\"\";");
    EXPECT_THAT(many, HasSubstr("  $to=\"h@example.com\";\n  $toname=\"Help\";\n  break;"));
}

// The time layer's snippet is checked in both HTML modes with a known secret, so the test can show
// that secret never reaches the page.
TEST(RobotSnippet, TheTokenFieldAndItsScript) {
    for (const bool modern : {false, true}) {
        BuildInputs in = SingleTo("owner@example.com");
        in.Delivery.ModernHtml = modern;
        in.Robots.MinSeconds = "4";
        in.Robots.Secret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
        const StringList lines = BuildFormSnippet(in, "my form.php");
        const std::string text = Text(lines);
        const auto field = std::find(lines.begin(), lines.end(),
                                     "<input type=\"hidden\" name=\"mailvane-token\" value=\"\">");
        ASSERT_NE(field, lines.end()) << text;
        // Right before the button, which waits for the token, and a line
        // beside it that stays until the script has one.
        EXPECT_THAT(*(field + 1), HasSubstr("<input type=\"submit\" value=\"send\""));
        EXPECT_THAT(*(field + 1), HasSubstr(" disabled> <span class=\"mailvane-script-line\""));
        const auto form = std::find(lines.begin(), lines.end(), "</form>");
        ASSERT_NE(form, lines.end());
        EXPECT_EQ(*(form + 1), "<script>");
        // The script file name is percent-encoded in the fetch URL, a space becoming %20.
        EXPECT_THAT(text, HasSubstr("fetch(\"my%20form.php?mailvane-token\""));
        // The script finds its own form, never one by id.
        EXPECT_THAT(text, HasSubstr("document.currentScript"));
        EXPECT_THAT(text, Not(HasSubstr("getElementById(\"mailvane")));
        EXPECT_THAT(text, Not(HasSubstr("0123456789abcdef"))) << "the secret is in the snippet";
        if (!modern) {
            // The legacy snippet still ends on its closing font tag after the appended script.
            EXPECT_EQ(lines.back(), "</font>");
        }
    }
}

// Honeypot plus time layer with a fixed suffix, so every id and label target in the modern snippet
// can be counted.
TEST(RobotSnippet, EveryIdCarriesTheBuildsSuffix) {
    BuildInputs in = ChoiceOf({{"Sales", "s@example.com"}});
    in.Delivery.ModernHtml = true;
    in.Delivery.Honeypot = true;
    in.Robots.MinSeconds = "4";
    in.Robots.IdSuffix = "1a2b3c4d";
    const std::string text = Text(BuildFormSnippet(in, "contact.php"));
    // Group 2 captures the attribute value of every id= and for= pair in the text.
    const std::regex id("(id|for)=\"([^\"]*)\"");
    int ids = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator();
         ++it, ++ids)
        EXPECT_THAT((*it)[2].str(), ::testing::EndsWith("-1a2b3c4d")) << (*it)[0];
    // The count guards against ids being dropped as well as against a wrong suffix.
    EXPECT_EQ(ids, 12) << text; // five fields and the trap, each an id and a label's for
}

// Takes what a build shows and answers with a fixed path.
class PathHost : public BuildHost {
public:
    // Inputs is what a build reads, Path where it writes, and Snippet collects the lines it shows.
    BuildInputs Inputs;
    std::string Path;
    StringList Snippet;

    BuildInputs CurrentInputs() override { return Inputs; }
    // Any error a build reports fails the test, so a build that refuses cannot pass unnoticed.
    void ShowError(const std::string& message) override { ADD_FAILURE() << message; }
    std::optional<std::string> AskScriptPath() override { return Path; }
    void ClearSnippetView() override { Snippet.clear(); }
    void AppendSnippetLine(const std::string& line) override { Snippet.push_back(line); }
    void ShowFormCodePage() override {}
};

// Returns the 64-character lowercase hex secret written in a script, or an empty string, which
// then fails the size checks that follow.
std::string SecretOf(const std::string& script) {
    std::smatch found;
    if (!std::regex_search(script, found, std::regex("\\$mailvane_secret = \"([0-9a-f]{64})\";")))
        return "";
    return found[1];
}

// Builds go through Build with a real temporary folder, so secrets are read back from the written
// files.
TEST(RobotBuild, EveryScriptHasASecretOfItsOwnKeptAcrossRebuilds) {
    test::TempDir dir;
    PathHost host;
    host.Inputs = SingleTo("owner@example.com");
    host.Inputs.Robots.MinSeconds = "5";
    std::vector<std::string> secrets;
    // Two scripts, then the first built again (a changed setting), then
    // with a new secret asked for, then over a file that holds none.
    const std::pair<const char*, bool> builds[] = {
        {"c0.php", false}, {"c1.php", false}, {"c0.php", false}, {"c0.php", true}};
    // MaxLinks grows with each build, 1 through 4, so every build has a changed setting.
    for (const auto& [name, renew] : builds) {
        host.Path = dir.File(name);
        host.Inputs.Robots.NewSecret = renew;
        host.Inputs.Robots.MaxLinks = std::to_string(secrets.size() + 1);
        ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
        secrets.push_back(SecretOf(test::ReadFile(host.Path)));
        ASSERT_EQ(secrets.back().size(), 64u);
        // The secret written into the script must never appear in the snippet shown to the user.
        EXPECT_THAT(Text(host.Snippet), Not(HasSubstr(secrets.back())));
    }
    EXPECT_NE(secrets[0], secrets[1]);
    // Rebuilding c0.php keeps the secret already in that file.
    EXPECT_EQ(secrets[2], secrets[0]) << "a rebuild drew a new secret";
    EXPECT_NE(secrets[3], secrets[0]) << "a new secret was asked for";
    // A file with no secret in it is overwritten, and the build still writes a full 64-character
    // secret.
    test::WriteFile(dir.File("other.php"), "<?php echo 'the owner\\'s own page'; ?>");
    host.Path = dir.File("other.php");
    host.Inputs.Robots.NewSecret = false;
    ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
    EXPECT_EQ(SecretOf(test::ReadFile(host.Path)).size(), 64u);
}

// Two separate hosts build two files; each snippet's name field id must carry an 8-hex-digit
// suffix.
TEST(RobotBuild, EachBuildsIdsHaveTheirOwnSuffix) {
    test::TempDir dir;
    std::vector<std::string> suffixes;
    for (const char* name : {"a.php", "b.php"}) {
        PathHost host;
        host.Inputs = SingleTo("owner@example.com");
        host.Inputs.Delivery.ModernHtml = true;
        host.Inputs.Robots.MaxLinks = "3";
        host.Path = dir.File(name);
        ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
        std::smatch found;
        const std::string snippet = Text(host.Snippet);
        ASSERT_TRUE(
            std::regex_search(snippet, found, std::regex("id=\"mailvane-name-([0-9a-f]{8})\"")))
            << snippet;
        suffixes.push_back(found[1]);
    }
    // The two builds must not share a suffix.
    EXPECT_NE(suffixes[0], suffixes[1]);
}

// A number as typed is checked, then written as the number it reads as:
// leading zeros go (PHP would read 010 as octal 8), and a blank around the
// digits is refused rather than trimmed.
TEST(RobotBuild, TypedNumbersAreWrittenAsNumbers) {
    // Member is a pointer to the RobotOptions string to set; Refused names the field FirstRefusal
    // must report, or None when the build should succeed and contain Written.
    const struct {
        std::string RobotOptions::*Member;
        const char* Typed;
        InputField Refused; // None: built, holding Written
        const char* Written;
    } cases[] = {
        {&RobotOptions::MinSeconds, "010", InputField::None,
         "time(), 10)) !== \"\") { $robot = \"time\""},
        {&RobotOptions::MaxLinks, "007", InputField::None, "$mailvane_hosts) > 7) { $robot"},
        {&RobotOptions::RateLimit, "000012", InputField::None, "\"\"), 12, time());"},
        {&RobotOptions::MinSeconds, " 10", InputField::MinSeconds, nullptr},
        {&RobotOptions::MaxLinks, "7 ", InputField::MaxLinks, nullptr},
        {&RobotOptions::RateLimit, "\t12", InputField::RateLimit, nullptr},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        BuildInputs in = SingleTo("owner@example.com");
        // The typed text is stored as is through the member pointer, so one loop covers all three
        // fields.
        in.Robots.*c.Member = c.Typed;
        if (c.Refused != InputField::None) {
            const std::optional<Refusal> refusal = FirstRefusal(in);
            ASSERT_TRUE(refusal.has_value()) << c.Typed;
            EXPECT_EQ(refusal->Field, c.Refused) << c.Typed;
            continue;
        }
        PathHost host;
        host.Inputs = in;
        host.Path = dir.File("c.php");
        ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built) << c.Typed;
        const std::string script = test::ReadFile(host.Path);
        EXPECT_THAT(script, HasSubstr(c.Written)) << c.Typed;
        // The typed form followed by a closing paren or comma must not appear, so "007" may never
        // reach the script as a literal.
        EXPECT_THAT(script, Not(HasSubstr(std::string(c.Typed) + ")"))) << c.Typed;
        EXPECT_THAT(script, Not(HasSubstr(std::string(c.Typed) + ","))) << c.Typed;
    }
}

// Scheme and host are lower-cased and the default port dropped, including an 080 read as 80; a
// path, an empty port, a port over 65535, a space, an empty label, user info, a query, a broken
// bracket and a non-web scheme are refused.
TEST(RobotChecks, Sites) {
    const std::pair<const char*, const char*> table[] = {
        {"https://www.example.com", "https://www.example.com"},
        {"HTTP://Example.COM:80", "http://example.com"},
        {"https://example.com:443", "https://example.com"},
        {"https://example.com:8443", "https://example.com:8443"},
        {"http://example.com:080", "http://example.com"},
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"https://[2001:DB8::1]", "https://[2001:db8::1]"},
        {"https://example.com/", nullptr},
        {"https://example.com:", nullptr},
        {"https://example.com:65536", nullptr},
        {"https://exa mple.com", nullptr},
        {"https://.example.com", nullptr},
        {"https://example..com", nullptr},
        {"https://u:p@example.com", nullptr},
        {"https://example.com?x", nullptr},
        {"https://[::1", nullptr},
        {"https://[zz]", nullptr},
        {"javascript://x", nullptr},
        // A host that isn't ASCII, in the form browsers send (the mapping
        // itself is tabled with the mail domains in AddressRulesTest).
        {"https://B\xC3\x9C"
         "CHER.example:8443",
         "https://xn--bcher-kva.example:8443"},
        {"https://b\xFC"
         "cher.example",
         nullptr},
        {"https://b\xC3\xBC cher.example", nullptr},
        {"", nullptr},
    };
    // A null expected value means the site must be refused; value_or lets a wrong result print
    // instead of throwing.
    for (const auto& [site, normal] : table) {
        const std::optional<std::string> got = NormaliseSite(site);
        if (normal == nullptr)
            EXPECT_FALSE(got) << site << " gave " << got.value_or("");
        else
            EXPECT_EQ(got.value_or("(refused)"), normal) << site;
    }
}

// Each row pairs a byte string with whether IsValidUtf8 must accept it; PrintToString shows
// failing bytes readably.
TEST(RobotChecks, Utf8) {
    const std::pair<std::string, bool> table[] = {
        {"", true},
        {"plain", true},
        {"Zo\xC3\xAB", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"M\xFCller", false},
        {"\xC3", false},
        {"\xC0\xAF", false},
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF8\x88\x80\x80\x80", false},
        {"\x80", false},
        {"\xE2\x82", false},
    };
    for (const auto& [text, valid] : table)
        EXPECT_EQ(IsValidUtf8(text), valid) << ::testing::PrintToString(text);
}

TEST(RobotChecks, CountsAndPaths) {
    // A count must be plain decimal from 1 up to the limit; leading zeros are accepted, so "007"
    // counts as 7, within 10.
    EXPECT_TRUE(IsCountUpTo("1", 5));
    EXPECT_TRUE(IsCountUpTo("5", 5));
    EXPECT_TRUE(IsCountUpTo("007", 10));
    // Refused: zero, over the limit, empty, signs, decimals, exponents, blanks, hex and a value
    // too large to fit.
    for (const char* bad :
         {"0", "6", "", "-1", "+1", "1.0", "1e3", " 1", "1 ", "0x1", "9999999999"})
        EXPECT_FALSE(IsCountUpTo(bad, 5)) << bad;
    // Absolute means rooted at a slash, a drive letter followed by either slash, or a backslash
    // pair followed by a server name.
    for (const char* good : {"/var/lib/mailvane", "/", "C:\\mailvane", "d:/state", "\\\\server\\x"})
        EXPECT_TRUE(IsAbsoluteServerPath(good)) << good;
    // Relative paths, a drive without a separator, a bare backslash pair, a tilde and a digit in
    // place of a drive letter are all refused.
    for (const char* bad : {"", "state", "./state", "C:", "C:state", "\\\\", "~/state", "1:/x"})
        EXPECT_FALSE(IsAbsoluteServerPath(bad)) << bad;
}

} // namespace
} // namespace mailvane
