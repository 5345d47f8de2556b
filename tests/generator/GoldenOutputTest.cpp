// SPDX-License-Identifier: MIT
// The generated snippet and script kept byte for byte: every combination of
// recipients, required fields, subject prefix and delivery options is built
// again and compared with the digests in golden/combinations.txt, a few
// whole builds with the files beside it, and the refusals with their texts.
//
// After an intended change to the output, write the fixtures anew with
//   MAILVANE_WRITE_GOLDEN=1 build/tests/generator/generator_test --gtest_filter='GoldenOutput*'
// (the tests then report themselves skipped) and review the diff of
// tests/generator/golden/ before committing it.
#include "SampleInputs.h"
#include "generator/FormGenerator.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace mailvane {
namespace {

using test::ChoiceOf;
using test::SingleTo;

#ifdef MAILVANE_GOLDEN_DIR
// The fixture folder is compiled in. Without it the path is empty and every GoldenOutput test
// skips in SetUp.
const std::string kGoldenDir = MAILVANE_GOLDEN_DIR;
#else
const std::string kGoldenDir;
#endif

// Only the exact value "1" switches to writing. Any other value, or none, compares with the kept
// fixtures.
bool WritingFixtures() {
    const char* value = std::getenv("MAILVANE_WRITE_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

// FNV-1a, 64 bits: enough to tell any change of the output from none.
class Digest {
public:
    // FNV-1a: each byte is xored into the hash, which is then multiplied by the 64-bit FNV prime.
    void Add(const std::string& bytes) {
        for (char c : bytes) {
            hash_ ^= static_cast<unsigned char>(c);
            hash_ *= 0x100000001b3ULL;
        }
        // A separator, so that moving a byte from one output to the next shows.
        hash_ ^= 0xFF;
        hash_ *= 0x100000001b3ULL;
    }
    // 16 lowercase hex digits, zero-padded; the buffer has one more char for the terminator.
    std::string Hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    // The FNV-1a 64-bit offset basis, so an empty Digest already has a fixed value.
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Every line, the last included, ends in "\n". An empty list gives an empty text.
std::string SnippetText(const StringList& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Who gets the mail, and the script name the form posts to. The names need
// escaping for HTML and PHP, normalising like a browser does, or are
// numbers PHP would compare loosely; some carry UTF-8 and Latin-1 bytes.
// The addresses are ones a build takes that still need escaping in PHP.
struct RecipientSetup {
    // Begins each line of combinations.txt and names the setup there.
    const char* Key;
    RecipientMode Mode;
    std::string SingleAddress;
    // Read only by Choice mode. single-escaped still carries one entry that goes unused.
    std::vector<Recipient> Recipients;
    // Passed to BuildFormSnippet. In whole builds it is also the file name the script is written
    // to.
    std::string ScriptName;
};

// WholeBuild picks setups by index, so the order matters: 0 single-plain, 1 single-escaped, 2
// choice-html, 3 choice-normalised.
std::vector<RecipientSetup> RecipientSetups() {
    return {
        {"single-plain", RecipientMode::Single, "owner@example.com", {}, "contact.php"},
        {"single-escaped",
         RecipientMode::Single,
         "o'neil+$HOME{x}@example.com",
         {{"Unused", "unused@example.com"}},
         "my form#1?.php"},
        {"choice-html",
         RecipientMode::Choice,
         "ignored@example.com",
         {{"Sales <EU>", "sales@example.com"}, {"Help & \"desk\"", "help@example.com"}},
         "contact.php"},
        {"choice-normalised",
         RecipientMode::Choice,
         "",
         {{"  Sales\t\n team  ", "s$x@example.com"},
          {"$name \"q\" \\ {$x}", "h$q{x}@example.com"},
          {"Zo\xC3\xAB \xC3\x9Cn\xC3\xAF", "zoe@example.com"},
          {"\xE9t\xE9", "latin1@example.com"}},
         "f\xC3\xBCr m&e.php"},
        {"choice-loose",
         RecipientMode::Choice,
         "",
         {{"1e1", "a@example.com"}, {"10", "b@example.com"}, {"", "c@example.com"}},
         "x.php"},
        {"choice-empty", RecipientMode::Choice, "fallback@example.com", {}, "empty.php"},
    };
}

// Each entry's index appears in combination keys. For example, kSenders[2] shows as "s2" and
// kThankYouPages[1] as "t1".
const std::vector<std::string> kPrefixes = {"[webform]", "", "[site \"a\" $1 \\ \xC3\xA9]"};
const std::vector<std::string> kSenders = {"", "forms@example.com", "o'x$&@mail.example.org"};
const std::vector<std::string> kThankYouPages = {"", "https://example.com/thanks?a=1&b=$x",
                                                 "/thanks \"page\".html"};

// Any option not passed keeps its DeliveryOptions default.
DeliveryOptions Delivery(std::string sender, bool utf8, bool honeypot, bool modern,
                         std::string thankYou) {
    DeliveryOptions d;
    d.SenderAddress = std::move(sender);
    d.Utf8 = utf8;
    d.Honeypot = honeypot;
    d.ModernHtml = modern;
    d.ThankYouUrl = std::move(thankYou);
    return d;
}

// The ways out besides mail(), each with values that need escaping, on top
// of a sender (which SMTP needs) and UTF-8.
std::vector<std::pair<const char*, DeliveryOptions>> WaysOut() {
    // Each way out starts with that sender and UTF-8 on, with no honeypot, no modern HTML and no
    // thank-you page. The lambda then adds its own settings.
    const auto with = [](const std::function<void(DeliveryOptions&)>& change) {
        DeliveryOptions d = Delivery("o'x$&@mail.example.org", true, false, false, "");
        change(d);
        return d;
    };
    return {
        {"smtp-starttls", with([](DeliveryOptions& d) {
             d.Smtp = {"smtp.example.com", "", SmtpSecurity::StartTls, "site\"$x@example.com",
                       "/home/site/pw \"$1\"\\"};
         })},
        {"smtp-tls-port", with([](DeliveryOptions& d) {
             // A bracketed IPv6 literal as host, with its own port, TLS and no login.
             d.Smtp = {"[2001:db8::25]", "2465", SmtpSecurity::Tls, "", ""};
         })},
        {"smtp-none-local", with([](DeliveryOptions& d) {
             // This differs from the refused smtp-login-in-the-clear case in that the host is
             // localhost.
             d.Smtp = {"localhost", "", SmtpSecurity::None, "site", "C:\\site\\pw"};
             d.Honeypot = true;
         })},
        {"archive", with([](DeliveryOptions& d) { d.ArchiveDir = "/srv/mail \"$x\"\\"; })},
        {"smtp-and-archive", with([](DeliveryOptions& d) {
             d.Smtp = {"smtp.example.com", "587", SmtpSecurity::StartTls, "site", "/pw"};
             d.ArchiveDir = "/srv/mail";
         })},
    };
}

// The bits map to flag positions. Bit 8 sets the first flag and bit 1 the last, so 10 (binary
// 1010) gives {true, false, true, false}. Running 0 to 15 yields all 16 subsets.
RequireFlags RequireSubset(unsigned bits) {
    return {(bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0};
}

// One line a recipient setup and delivery combination: its key, then the
// digests of the snippets and of the scripts over every prefix and every
// subset of required fields.
std::string CombinationLines() {
    // There are 6 setups. Each has 3×2×2×2×3 = 72 option lines plus 5 way-out lines, giving 462
    // lines in all.
    std::string out;
    for (const RecipientSetup& setup : RecipientSetups()) {
        for (std::size_t sender = 0; sender < kSenders.size(); ++sender)
            for (int utf8 = 0; utf8 < 2; ++utf8)
                for (int honeypot = 0; honeypot < 2; ++honeypot)
                    for (int modern = 0; modern < 2; ++modern)
                        for (std::size_t page = 0; page < kThankYouPages.size(); ++page) {
                            // Fresh inputs per line. The inner loop overwrites only the prefix and
                            // the required flags.
                            BuildInputs in;
                            in.Mode = setup.Mode;
                            in.SingleAddress = setup.SingleAddress;
                            in.Recipients = setup.Recipients;
                            in.Delivery = Delivery(kSenders[sender], utf8 == 1, honeypot == 1,
                                                   modern == 1, kThankYouPages[page]);
                            // Snippets and scripts get separate digests, so a changed line shows
                            // which of the two outputs moved.
                            Digest snippets;
                            Digest scripts;
                            for (const std::string& prefix : kPrefixes)
                                for (unsigned bits = 0; bits < 16; ++bits) {
                                    in.SubjectPrefix = prefix;
                                    in.Require = RequireSubset(bits);
                                    // Each line folds 3 prefixes × 16 subsets = 48 snippets and 48
                                    // scripts into its two digests.
                                    snippets.Add(
                                        SnippetText(BuildFormSnippet(in, setup.ScriptName)));
                                    scripts.Add(JoinScriptLines(BuildHandlerScript(in)));
                                }
                            // A key reads like "choice-html s1u0h1m0t2": the sender, UTF-8,
                            // honeypot, modern and thank-you page indices.
                            std::ostringstream line;
                            line << setup.Key << " s" << sender << "u" << utf8 << "h" << honeypot
                                 << "m" << modern << "t" << page << " " << snippets.Hex() << " "
                                 << scripts.Hex() << "\n";
                            out += line.str();
                        }
        // Way-out lines vary only the prefix and keep the default required flags. Their key is the
        // setup key plus the way-out name, for example "archive smtp-and-archive".
        for (const auto& [key, delivery] : WaysOut()) {
            BuildInputs in;
            in.Mode = setup.Mode;
            in.SingleAddress = setup.SingleAddress;
            in.Recipients = setup.Recipients;
            in.Delivery = delivery;
            Digest snippets;
            Digest scripts;
            for (const std::string& prefix : kPrefixes) {
                in.SubjectPrefix = prefix;
                snippets.Add(SnippetText(BuildFormSnippet(in, setup.ScriptName)));
                scripts.Add(JoinScriptLines(BuildHandlerScript(in)));
            }
            out += std::string(setup.Key) + " " + key + " " + snippets.Hex() + " " + scripts.Hex() +
                   "\n";
        }
    }
    return out;
}

// Reads a fixture, or writes it anew and says so.
std::optional<std::string> Fixture(const std::string& name, const std::string& current) {
    const std::string path = kGoldenDir + "/" + name;
    // In writing mode the file is overwritten with the current output. nullopt then tells the
    // caller to skip instead of compare.
    if (WritingFixtures()) {
        test::WriteFile(path, current);
        return std::nullopt;
    }
    // A missing fixture reads as empty text, so comparison fails with a mismatch instead of a read
    // of a file that isn't there.
    if (!test::Exists(path))
        return std::string();
    return test::ReadFile(path);
}

// Splits on "\n" with getline. A trailing newline adds no empty last line, so "a\nb\n" gives two
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class GoldenOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture folder's path is empty only when it was not compiled in.
        if (kGoldenDir.empty())
            GTEST_SKIP() << "the fixture folder is not compiled into this build";
    }
};

TEST_F(GoldenOutput, EveryCombinationBuildsTheSameBytes) {
    const std::string current = CombinationLines();
    const std::optional<std::string> kept = Fixture("combinations.txt", current);
    if (!kept)
        GTEST_SKIP() << "combinations.txt written anew";
    const std::vector<std::string> want = Lines(*kept);
    const std::vector<std::string> got = Lines(current);
    // A different count means the fixture is missing, or combinations were added or removed.
    // Line-by-line comparison would then misalign.
    ASSERT_EQ(got.size(), want.size()) << "combinations.txt is missing or has other keys";
    int differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Only the first 20 differing lines are printed, but counting goes on, so the final check
        // reports the total.
        if (got[i] != want[i] && ++differing <= 20)
            ADD_FAILURE() << "kept:  " << want[i] << "\nbuilt: " << got[i];
    }
    EXPECT_EQ(differing, 0) << "combinations differ (first 20 shown)";
}

// Takes what a build shows and answers its questions.
class FixtureHost : public BuildHost {
public:
    BuildInputs Inputs;
    std::string Path;
    std::string Errors;
    StringList Snippet;

    // Hands Build a copy of Inputs each time it asks.
    BuildInputs CurrentInputs() override { return Inputs; }
    // Every error shown is kept with a trailing newline; the refusal fixture records the whole
    // text.
    void ShowError(const std::string& message) override { Errors += message + "\n"; }
    // Always answers with Path and never cancels the choice of file.
    std::optional<std::string> AskScriptPath() override { return Path; }
    void ClearSnippetView() override { Snippet.clear(); }
    void AppendSnippetLine(const std::string& line) override { Snippet.push_back(line); }
    // Nothing to show in a test.
    void ShowFormCodePage() override {}
    // The same bytes for every build, so that its keys are part of the
    // kept output.
    Result<std::string> RandomBytes(std::size_t count) override {
        // Byte i is 0xA5 xor (i×7), keeping the low eight bits. So the bytes run 0xA5, 0xA2, 0xAB
        // and so on, the same on every run.
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes += static_cast<char>(0xA5 ^ (i * 7));
        return bytes;
    }
};

struct WholeBuild {
    const char* Name;
    std::size_t Setup;
    RequireFlags Require;
    std::string Prefix;
    DeliveryOptions Delivery;
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const WholeBuild& c, std::ostream* os) {
    *os << c.Name;
}

class GoldenWholeBuild : public GoldenOutput, public ::testing::WithParamInterface<WholeBuild> {};

// Runs a whole Build through FixtureHost and compares the snippet shown and the script file
// written with the kept fixtures.
TEST_P(GoldenWholeBuild, WritesTheKeptSnippetAndScript) {
    const WholeBuild& c = GetParam();
    // at() throws on an index past the six setups, instead of reading beyond them.
    const RecipientSetup setup = RecipientSetups().at(c.Setup);
    test::TempDir dir;
    FixtureHost host;
    host.Inputs.Mode = setup.Mode;
    host.Inputs.SingleAddress = setup.SingleAddress;
    host.Inputs.Recipients = setup.Recipients;
    // A name that isn't UTF-8 can't be offered by a UTF-8 form, and such a
    // build is refused (see the refusal cases), so it is left out here.
    if (c.Delivery.Utf8)
        std::erase_if(host.Inputs.Recipients,
                      [](const Recipient& r) { return !IsValidUtf8(r.Name); });
    host.Inputs.Require = c.Require;
    host.Inputs.SubjectPrefix = c.Prefix;
    host.Inputs.Delivery = c.Delivery;
    // The script goes into a temporary folder under the setup's script name; Build writes it where
    // AskScriptPath says.
    host.Path = dir.File(setup.ScriptName);

    // Build reads the inputs from the host, shows the snippet line by line and writes the script
    // to the path.
    const BuildResult result = Build(host);
    ASSERT_EQ(result.Outcome, BuildOutcome::Built) << host.Errors << result.ErrorMessage;
    const std::string snippet = SnippetText(host.Snippet);
    const std::string script = test::ReadFile(host.Path);
    const std::string name = c.Name;
    // Both fixtures are fetched before the check. In writing mode both files are therefore written
    // before the test skips.
    const std::optional<std::string> keptSnippet = Fixture(name + ".html", snippet);
    const std::optional<std::string> keptScript = Fixture(name + ".php", script);
    if (!keptSnippet || !keptScript)
        GTEST_SKIP() << name << " written anew";
    EXPECT_EQ(snippet, *keptSnippet);
    EXPECT_EQ(script, *keptScript);
}

// The last build takes WaysOut().back(), which is the smtp-and-archive delivery.
INSTANTIATE_TEST_SUITE_P(
    Golden, GoldenWholeBuild,
    ::testing::Values(WholeBuild{"single-classic", 0, {}, "[webform]", {}},
                      WholeBuild{"choice-classic-mail-options",
                                 2,
                                 {false, true, false, true},
                                 "",
                                 Delivery("forms@example.com", true, true, false, "")},
                      WholeBuild{"choice-modern-everything",
                                 3,
                                 {true, false, true, false},
                                 "[site \"a\" $1 \\ \xC3\xA9]",
                                 Delivery("o'x$&@mail.example.org", true, true, true,
                                          "https://example.com/thanks?a=1&b=$x")},
                      WholeBuild{"single-modern-thank-you-path",
                                 1,
                                 {false, false, false, true},
                                 "[webform]",
                                 Delivery("", false, false, true, "/thanks.html")},
                      WholeBuild{
                          "single-smtp-archive", 0, {}, "[webform]", WaysOut().back().second}),
    [](const ::testing::TestParamInfo<WholeBuild>& info) {
        // Hyphens are dropped because gtest test names take only letters, digits and underscores;
        // "single-classic" becomes "singleclassic".
        std::string name;
        for (const char* c = info.param.Name; *c != '\0'; ++c)
            if (*c != '-')
                name += *c;
        return name;
    });

struct RefusalCase {
    const char* Label;
    BuildInputs Inputs;
};

// The inputs come by value, so a shared base such as ok is copied and stays as it was for the next
// case.
BuildInputs With(BuildInputs in, const std::function<void(BuildInputs&)>& change) {
    change(in);
    return in;
}

// Every refusal, and which one wins where several apply.
std::vector<RefusalCase> RefusalCases() {
    const BuildInputs ok = SingleTo("owner@example.com");
    // Clearing all four required flags is what the no-validation refusal cases set up.
    const auto none = [](BuildInputs& in) { in.Require = {false, false, false, false}; };
    // A "before" label sets two faults. The kept field and text show which refusal wins, so a
    // change in the order of checks shows in refusals.txt.
    return {
        {"no-recipients", ChoiceOf({})},
        {"no-recipients-before-no-validation", With(ChoiceOf({}), none)},
        {"no-validation", With(ok, none)},
        {"no-validation-before-empty-address", With(SingleTo(""), none)},
        {"empty-address", SingleTo("")},
        {"control-single-address", SingleTo("a\nb@example.com")},
        {"control-recipient-address", ChoiceOf({{"Sales", "s\r\n@example.com"}})},
        {"control-prefix", With(ok, [](BuildInputs& in) { in.SubjectPrefix = "[a\x01\t]"; })},
        {"control-recipient-name", ChoiceOf({{"  a\x7f\tb ", "a@example.com"}})},
        {"control-address-before-prefix",
         With(SingleTo("a\tb"), [](BuildInputs& in) { in.SubjectPrefix = "\x1b"; })},
        {"control-prefix-before-name", With(ChoiceOf({{"a\x02", "a@example.com"}}),
                                            [](BuildInputs& in) { in.SubjectPrefix = "\n"; })},
        {"sender-no-at", With(ok, [](BuildInputs& in) { in.Delivery.SenderAddress = "forms"; })},
        {"sender-two-apostrophes",
         With(ok, [](BuildInputs& in) { in.Delivery.SenderAddress = "a''b@example.com"; })},
        {"sender-one-label",
         With(ok, [](BuildInputs& in) { in.Delivery.SenderAddress = "forms@localhost"; })},
        {"sender-control",
         With(ok, [](BuildInputs& in) { in.Delivery.SenderAddress = "f\x01@example.com"; })},
        {"thank-you-relative",
         With(ok, [](BuildInputs& in) { in.Delivery.ThankYouUrl = "thanks.html"; })},
        {"thank-you-bare-scheme",
         With(ok, [](BuildInputs& in) { in.Delivery.ThankYouUrl = "https://"; })},
        {"thank-you-quote", With(ok, [](BuildInputs& in) { in.Delivery.ThankYouUrl = "/a\"b"; })},
        {"sender-before-thank-you", With(ok,
                                         [](BuildInputs& in) {
                                             // A space in the sender and a space in the thank-you
                                             // page; the fixture records which of the two is
                                             // reported.
                                             in.Delivery.SenderAddress = "a b@example.com";
                                             in.Delivery.ThankYouUrl = "/x y";
                                         })},
        {"control-before-sender",
         With(SingleTo("a\nb"), [](BuildInputs& in) { in.Delivery.SenderAddress = "bad"; })},
        // Recipients the form can't offer, and values a UTF-8 form can't
        // carry.
        {"recipient-name-empty", ChoiceOf({{"Sales", "s@example.com"}, {"", "c@example.com"}})},
        {"recipient-name-blank", ChoiceOf({{" \t\n ", "c@example.com"}})},
        {"recipient-address-empty", ChoiceOf({{"Sales", "s@example.com"}, {" A  b ", ""}})},
        {"recipient-names-equal",
         ChoiceOf({{"dup", "a@example.com"}, {"x", "x@example.com"}, {"dup", "b@example.com"}})},
        {"recipient-names-equal-once-normalised",
         ChoiceOf({{"Sales team", "a@example.com"}, {"  Sales\t team ", "b@example.com"}})},
        {"recipient-blank-before-empty-address", ChoiceOf({{"A", ""}, {"   ", "b@example.com"}})},
        {"recipient-empty-address-before-equal",
         ChoiceOf({{"A", "a@example.com"}, {"A", "b@example.com"}, {"B", ""}})},
        {"utf8-recipient-name",
         With(ChoiceOf({{"M\xFCller", "m@example.com"}, {"Z\xC3\xBC", "z@example.com"}}),
              [](BuildInputs& in) { in.Delivery.Utf8 = true; })},
        {"utf8-recipient-address", With(ChoiceOf({{"Sales", "s\xE9@example.com"}}),
                                        [](BuildInputs& in) { in.Delivery.Utf8 = true; })},
        {"utf8-single-address", With(SingleTo("\xC0\xAFowner@example.com"),
                                     [](BuildInputs& in) { in.Delivery.Utf8 = true; })},
        {"utf8-prefix", With(SingleTo("owner@example.com", "[caf\xE9 \xED\xA0\x80]"),
                             [](BuildInputs& in) { in.Delivery.Utf8 = true; })},
        {"utf8-name-before-prefix", With(ChoiceOf({{"\xF5x", "a@example.com"}}, "\xFF"),
                                         [](BuildInputs& in) { in.Delivery.Utf8 = true; })},
        {"thank-you-two-slashes",
         With(ok, [](BuildInputs& in) { in.Delivery.ThankYouUrl = "//evil.example/landed"; })},
        {"thank-you-slash-backslash",
         With(ok, [](BuildInputs& in) { in.Delivery.ThankYouUrl = "/\\evil.example/landed"; })},
        {"thank-you-backslash-in-address", With(ok,
                                                [](BuildInputs& in) {
                                                    in.Delivery.ThankYouUrl =
                                                        "https://evil.example\\@good.example/";
                                                })},
        {"thank-you-leaving-before-sender", With(ok,
                                                 [](BuildInputs& in) {
                                                     // "//x" together with a bad sender; the label says
                                                     // the thank-you page is reported first.
                                                     in.Delivery.ThankYouUrl = "//x";
                                                     in.Delivery.SenderAddress = "bad";
                                                 })},
        {"equal-names-before-sender",
         With(ChoiceOf({{"a", "a@example.com"}, {"a", "b@example.com"}}),
              [](BuildInputs& in) { in.Delivery.SenderAddress = "bad"; })},
        // The robot options' values.
        {"min-seconds-zero", With(ok, [](BuildInputs& in) { in.Robots.MinSeconds = "0"; })},
        {"min-seconds-word", With(ok, [](BuildInputs& in) { in.Robots.MinSeconds = "five"; })},
        {"min-seconds-fraction", With(ok, [](BuildInputs& in) { in.Robots.MinSeconds = "1.5"; })},
        {"min-seconds-negative", With(ok, [](BuildInputs& in) { in.Robots.MinSeconds = "-3"; })},
        {"min-seconds-a-day", With(ok, [](BuildInputs& in) { in.Robots.MinSeconds = "86400"; })},
        {"min-seconds-space", With(ok, [](BuildInputs& in) { in.Robots.MinSeconds = " 5"; })},
        {"max-links-negative", With(ok, [](BuildInputs& in) { in.Robots.MaxLinks = "-1"; })},
        {"max-links-plus", With(ok, [](BuildInputs& in) { in.Robots.MaxLinks = "+2"; })},
        {"rate-limit-huge", With(ok, [](BuildInputs& in) { in.Robots.RateLimit = "99999999999"; })},
        {"rate-limit-hex", With(ok, [](BuildInputs& in) { in.Robots.RateLimit = "0x10"; })},
        {"state-dir-relative",
         With(ok, [](BuildInputs& in) { in.Robots.StateDir = "var/mailvane"; })},
        {"state-dir-drive-only", With(ok, [](BuildInputs& in) { in.Robots.StateDir = "C:"; })},
        {"state-dir-control", With(ok, [](BuildInputs& in) { in.Robots.StateDir = "/var/x\ny"; })},
        {"site-no-scheme",
         With(ok, [](BuildInputs& in) { in.Robots.Sites = {"www.example.com"}; })},
        {"site-path",
         With(ok, [](BuildInputs& in) { in.Robots.Sites = {"https://www.example.com/contact"}; })},
        {"site-ftp", With(ok, [](BuildInputs& in) { in.Robots.Sites = {"ftp://example.com"}; })},
        {"site-port-zero",
         With(ok, [](BuildInputs& in) { in.Robots.Sites = {"https://example.com:0"}; })},
        {"site-user",
         With(ok, [](BuildInputs& in) { in.Robots.Sites = {"https://u@example.com"}; })},
        {"site-second-of-two", With(ok,
                                    [](BuildInputs& in) {
                                        in.Robots.Sites = {"https://example.com", "https://"};
                                    })},
        {"min-seconds-before-site", With(ok,
                                         [](BuildInputs& in) {
                                             in.Robots.MinSeconds = "0";
                                             in.Robots.Sites = {"x"};
                                         })},
        {"thank-you-before-robot-options", With(ok,
                                                [](BuildInputs& in) {
                                                    in.Delivery.ThankYouUrl = "thanks";
                                                    in.Robots.RateLimit = "0";
                                                })},
        // SMTP and the archive.
        {"smtp-without-sender",
         With(ok, [](BuildInputs& in) { in.Delivery.Smtp.Host = "smtp.example.com"; })},
        {"smtp-host-blank", With(ok,
                                 [](BuildInputs& in) {
                                     // A valid sender is set because smtp-without-sender shows
                                     // that SMTP without one is refused. That leaves the host as
                                     // the only fault.
                                     in.Delivery.SenderAddress = "forms@example.com";
                                     in.Delivery.Smtp.Host = "smtp example.com";
                                 })},
        {"smtp-user-control", With(ok,
                                   [](BuildInputs& in) {
                                       in.Delivery.SenderAddress = "forms@example.com";
                                       in.Delivery.Smtp.Host = "smtp.example.com";
                                       in.Delivery.Smtp.User = "site\r\n";
                                   })},
        {"smtp-port-range", With(ok,
                                 [](BuildInputs& in) {
                                     in.Delivery.SenderAddress = "forms@example.com";
                                     in.Delivery.Smtp.Host = "smtp.example.com";
                                     in.Delivery.Smtp.Port = "65536";
                                 })},
        {"smtp-password-file-relative", With(ok,
                                             [](BuildInputs& in) {
                                                 in.Delivery.SenderAddress = "forms@example.com";
                                                 in.Delivery.Smtp.Host = "smtp.example.com";
                                                 in.Delivery.Smtp.PasswordFile = "pw.txt";
                                             })},
        {"smtp-login-in-the-clear", With(ok,
                                         [](BuildInputs& in) {
                                             in.Delivery.SenderAddress = "forms@example.com";
                                             in.Delivery.Smtp.Host = "smtp.example.com";
                                             // No security with a user name set; the host here is
                                             // not localhost, unlike the smtp-none-local way out.
                                             in.Delivery.Smtp.Security = SmtpSecurity::None;
                                             in.Delivery.Smtp.User = "site";
                                         })},
        {"archive-relative", With(ok, [](BuildInputs& in) { in.Delivery.ArchiveDir = "mail"; })},
        {"thank-you-before-smtp", With(ok,
                                       [](BuildInputs& in) {
                                           // A relative thank-you page together with SMTP and no
                                           // sender; the fixture shows which one is named.
                                           in.Delivery.ThankYouUrl = "x";
                                           in.Delivery.Smtp.Host = "smtp.example.com";
                                       })},
    };
}

// Each refusal keeps its text and the setting it names.
TEST_F(GoldenOutput, RefusalsKeepTheirFieldAndText) {
    // One record per case: the label, a tab, the field number, a tab, then every error shown, each
    // ending in a newline.
    std::string current;
    for (const RefusalCase& c : RefusalCases()) {
        FixtureHost host;
        host.Inputs = c.Inputs;
        const BuildResult result = Build(host);
        // A refused build must also have shown at least one error through ShowError.
        EXPECT_NE(host.Errors, "") << c.Label << " was not refused";
        EXPECT_TRUE(result.Refused()) << c.Label;
        // The field is kept as the enum's number. Reordering InputField therefore changes
        // refusals.txt even when every message stays the same.
        current += std::string(c.Label) + "\t" + std::to_string(static_cast<int>(result.Field)) +
                   "\t" + host.Errors;
    }
    const std::optional<std::string> kept = Fixture("refusals.txt", current);
    if (!kept)
        GTEST_SKIP() << "refusals.txt written anew";
    // The whole text is compared at once, so any changed message, field or order of cases fails.
    EXPECT_EQ(current, *kept);
}

} // namespace
} // namespace mailvane
