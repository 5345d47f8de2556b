// SPDX-License-Identifier: MIT
// The robot layers' lists (the embedded top-level domains, a site's other
// names, the trusted proxies), the refusals of their options, and the
// page's script in the snippet or in a file of its own.
#include "generator/RobotLists.h"

#include "SampleInputs.h"
#include "generator/FormGenerator.h"
#include "generator/InputChecks.h"
#include "generator/PageScript.h"

#include <algorithm>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace mailvane {
namespace {

using test::SingleTo;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

// std::binary_search gives a correct answer only on a sorted range, which is why the test asserts
// the order of the list before it uses this helper.
bool Holds(const std::vector<std::string>& list, const std::string& text) {
    return std::binary_search(list.begin(), list.end(), text);
}

// The list is the package's: every last label of its rules, read here
// apart from the build's reading of it.
TEST(TopLevelDomains, AreThoseOfThePublicSuffixList) {
    // The test reads the suffix list straight from the installed file instead of going through the
    // build's copy, and it stops at once (ASSERT) when the file can't be opened.
    std::ifstream file("/usr/share/publicsuffix/public_suffix_list.dat");
    ASSERT_TRUE(file) << "Debian's publicsuffix package is a build dependency";
    std::set<std::string> wanted;
    for (std::string line; std::getline(file, line);) {
        // Each line is cut at its first space, tab or carriage return, so trailing text and CRLF
        // endings never reach a label, and a line holding only whitespace becomes empty and is
        // skipped below.
        line = line.substr(0, line.find_first_of(" \t\r"));
        // rfind with a start position of 0 can only match at the very beginning, so this skips
        // comment lines and leaves rules that merely contain "//" alone.
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        // The label is what follows the last dot: "co.uk" gives "uk". With no dot, rfind returns
        // npos, npos + 1 wraps to 0, and the whole rule is the label: "com" gives "com".
        std::string label = line.substr(line.rfind('.') + 1);
        // A leading '!' or '*' is left on the label only when the rule has no dot, and it is
        // stripped so the mark is not compared as part of the label.
        if (!label.empty() && (label[0] == '!' || label[0] == '*'))
            label.erase(0, 1);
        // A std::set drops repeats, so the many rules that end in the same label are checked once.
        wanted.insert(label);
    }
    // The list may hold more than the file names. The test only demands that every label from the
    // file is present, plus the hand-picked ones below.
    const std::vector<std::string>& got = LinkTopLevelDomains();
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    for (const std::string& label : wanted)
        EXPECT_TRUE(Holds(got, label)) << label;
    // These spot checks cover ordinary, short and new labels, and one label in its xn-- form next
    // to a label written as raw non-ASCII bytes, so both spellings must be present.
    for (const char* label : {"com", "ru", "de", "ly", "me", "xn--p1ai", "\xD1\x80\xD1\x84",
                              "xn--fiqs8s", "online", "zip"})
        EXPECT_TRUE(Holds(got, label)) << label;
    // None of these labels may be present, and neither may the empty string. Some are familiar
    // file extensions, while "zip" above is required even though it is an extension too.
    for (const char* label : {"js", "pdf", "yaml", "louis", "stock", "nobody", "example", "txt",
                              "docx", "jpeg", "cpp", "json", ""})
        EXPECT_FALSE(Holds(got, label)) << label;
}

TEST(SiteNames, EachSiteUnderBothSchemesWithAndWithoutWww) {
    struct Case {
        const char* Site;
        std::vector<std::string> Variants;
        std::vector<std::string> Hosts;
    };
    const Case table[] = {
        {"https://example.com",
         {"https://example.com", "https://www.example.com", "http://example.com",
          "http://www.example.com"},
         {"example.com", "www.example.com"}},
        {"http://www.example.com",
         {"https://www.example.com", "https://example.com", "http://www.example.com",
          "http://example.com"},
         {"www.example.com", "example.com"}},
        {"https://shop.example.com:8443",
         {"https://shop.example.com:8443", "https://www.shop.example.com:8443",
          "http://shop.example.com:8443", "http://www.shop.example.com:8443"},
         {"shop.example.com", "www.shop.example.com"}},
        {"http://localhost:8080",
         {"https://localhost:8080", "https://www.localhost:8080", "http://localhost:8080",
          "http://www.localhost:8080"},
         {"localhost", "www.localhost"}},
        {"http://127.0.0.1:8123",
         {"https://127.0.0.1:8123", "http://127.0.0.1:8123"},
         {"127.0.0.1"}},
        {"https://[2001:db8::1]",
         {"https://[2001:db8::1]", "http://[2001:db8::1]"},
         {"[2001:db8::1]"}},
    };
    // UnorderedElementsAreArray ignores order but still fails on any extra or missing entry, so a
    // duplicated variant would fail too.
    for (const Case& c : table) {
        EXPECT_THAT(SiteVariants(c.Site), UnorderedElementsAreArray(c.Variants)) << c.Site;
        EXPECT_THAT(SiteHosts(c.Site), UnorderedElementsAreArray(c.Hosts)) << c.Site;
    }
}

TEST(TrustedProxies, AddressesAndNetworks) {
    struct Case {
        const char* Typed;
        const char* Address;
        int Prefix;
    };
    const Case good[] = {
        {"192.0.2.10", "192.0.2.10", 32},
        {"10.0.0.0/8", "10.0.0.0", 8},
        {"0.0.0.0/0", "0.0.0.0", 0},
        {"2001:DB8::/32", "2001:db8::", 32},
        {"::1", "::1", 128},
        {"::ffff:192.0.2.1/120", "::ffff:192.0.2.1", 120},
        {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8", 128},
    };
    for (const Case& c : good) {
        const std::optional<ProxyNetwork> got = ReadProxyNetwork(c.Typed);
        ASSERT_TRUE(got) << c.Typed;
        EXPECT_EQ(got->Address, c.Address) << c.Typed;
        EXPECT_EQ(got->Prefix, c.Prefix) << c.Typed;
    }
    // Each of these is refused: an empty string, a short or out-of-range octet, leading zeros in
    // an octet or a prefix, an empty prefix, a prefix wider than the address, nine IPv6 groups,
    // two "::", a five-digit group, a non-hex digit, a host name and trailing whitespace.
    for (const char* bad :
         {"", "192.0.2", "192.0.2.256", "192.0.2.1/33", "192.0.2.1/", "192.0.2.1/08",
          "01.2.3.4", "2001:db8::/129", "1:2:3:4:5:6:7:8:9", "1::2::3", "12345::", "::g",
          "proxy.example", "192.0.2.1 ", "1:2:3:4:5:6:7::8:9"})
        EXPECT_FALSE(ReadProxyNetwork(bad)) << bad;
}

TEST(RobotRefusals, ProxiesAndTheScriptFile) {
    BuildInputs in = SingleTo("owner@example.com");
    // One bad entry is enough for a refusal. It is reported on the TrustedProxies field, and the
    // message quotes the entry in single quotes.
    in.Robots.TrustedProxies = {"192.0.2.10", "not an address"};
    in.Robots.RateLimit = "5";
    std::optional<Refusal> refusal = FirstRefusal(in);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Field, InputField::TrustedProxies);
    EXPECT_THAT(refusal->Message, HasSubstr("'not an address'"));
    in.Robots.TrustedProxies = {"192.0.2.10"};
    EXPECT_FALSE(FirstRefusal(in));
    // A trusted proxy with no rate limit is refused, so a list that is valid on its own still
    // depends on RateLimit being set.
    in.Robots.RateLimit.clear();
    refusal = FirstRefusal(in);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Message, kProxyWithoutLimitMessage);

    in = SingleTo("owner@example.com");
    // MinSeconds is set first, because the last check below shows that a script file without it is
    // refused.
    in.Robots.MinSeconds = "3";
    // An accepted name is a single file name ending in ".js", and it may hold letters, digits,
    // '-', '_' and further dots.
    for (const char* good : {"contact-form.js", "a.js", "Form_2.min.js"}) {
        in.Robots.ScriptFile = good;
        EXPECT_FALSE(FirstRefusal(in)) << good;
    }
    // Each of these is refused on the ScriptFile field: another extension, a bare ".js", a leading
    // dot, any slash or backslash, a drive prefix, a space and a trailing newline.
    for (const char* bad : {"form.php", ".js", "../form.js", "js/form.js", "form .js", ".hidden.js",
                            "form.js\n", "C:\\form.js"}) {
        in.Robots.ScriptFile = bad;
        refusal = FirstRefusal(in);
        ASSERT_TRUE(refusal) << bad;
        EXPECT_EQ(refusal->Field, InputField::ScriptFile) << bad;
    }
    in.Robots.ScriptFile = "form.js";
    in.Robots.MinSeconds.clear();
    refusal = FirstRefusal(in);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Message, kScriptFileWithoutTokenMessage);
}

// Every line, the last one included, gets a "\n" after it, so a non-empty list always ends with a
// newline and an empty list gives "".
std::string Text(const StringList& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(PageScript, InTheSnippetOrInAFileOfItsOwn) {
    for (const bool modern : {false, true}) {
        BuildInputs in = SingleTo("owner@example.com");
        in.Delivery.ModernHtml = modern;
        in.Robots.MinSeconds = "4";
        // The snippet is given the raw name "my form.php", while PageScriptText is given
        // "my%20form.php". Because the two must match inside the script tags, the snippet must
        // percent-encode the space itself.
        const std::string inline_ = Text(BuildFormSnippet(in, "my form.php"));
        const std::string script = PageScriptText(in, "my%20form.php");
        EXPECT_THAT(inline_, HasSubstr("<script>\n" + script + "</script>"));
        EXPECT_THAT(script, HasSubstr("fetch(\"my%20form.php?mailvane-token\""));
        // The line beside the button is in the page from the start.
        EXPECT_THAT(inline_, HasSubstr(" disabled> <span class=\"mailvane-script-line\" "
                                       "role=\"status\">This form needs JavaScript to send. If "
                                       "this line stays, please reload the page.</span>"));
        // No <noscript> fallback appears: the status line that is in the page from the start does
        // that job.
        EXPECT_THAT(inline_, Not(HasSubstr("<noscript>")));

        // With a file named, the script is left out of the snippet and loaded after </form> under
        // its percent-encoded name ("contact form.js" becomes "contact%20form.js"), while the
        // status line stays in the form.
        in.Robots.ScriptFile = "contact form.js";
        const std::string loaded = Text(BuildFormSnippet(in, "my form.php"));
        EXPECT_THAT(loaded, HasSubstr("</form>\n<script src=\"contact%20form.js\"></script>\n"));
        EXPECT_THAT(loaded, Not(HasSubstr("fetch(")));
        EXPECT_THAT(loaded, HasSubstr("mailvane-script-line"));
    }
}

TEST(PageScript, TheLineIsInTheFormsLanguage) {
    BuildInputs in = SingleTo("owner@example.com");
    in.Delivery.ModernHtml = true;
    in.Robots.MinSeconds = "4";
    // Form.Language reaches both outputs: the status line in the snippet and the text the script
    // itself shows.
    in.Form.Language = "de";
    const std::string text = Text(BuildFormSnippet(in, "kontakt.php"));
    EXPECT_THAT(text, HasSubstr("Wenn dieser Hinweis bleibt"));
    EXPECT_THAT(PageScriptText(in, "kontakt.php"), HasSubstr("Neuer Versuch"));
}

} // namespace
} // namespace mailvane
