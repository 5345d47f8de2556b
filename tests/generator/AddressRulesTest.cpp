// SPDX-License-Identifier: MIT
// The owner's addresses: Punycode and the ASCII form of international
// domains, the reasons an address is refused, comma lists, the build's
// use of the ASCII form, and the free-mail warning.
#include "generator/AddressRules.h"

#include "generator/FormGenerator.h"
#include "generator/InputChecks.h"
#include "generator/Punycode.h"
#include "generator/RobotLayers.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace mailvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// PunycodeEncode turns one label of code points into its Punycode form without the "xn--" prefix.
// Basic code points are copied first, then a '-', then the encoded rest. An all-basic label keeps
// the trailing '-', so "abc" gives "abc-", and a label with no basic points has no '-', so "ü"
// gives "tda".
TEST(PunycodeTest, KnownLabels) {
    struct Case {
        std::u32string Label;
        const char* Encoded;
    };
    const std::vector<Case> cases = {
        {U"bücher", "bcher-kva"},
        {U"münchen", "mnchen-3ya"},
        {U"ü", "tda"},
        {U"äöü", "4ca0bs"},
        {U"日本語", "wgv71a119e"},
        {U"правда", "80aafi6cg"},
        {U"ελληνικά", "hxargifdar"},
        {U"例え", "r8jz45g"},
        // RFC 3492's samples: Chinese, Arabic, Russian, and basic code
        // points copied as they are.
        {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
        {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631"
         U"\u0628\u064A\u061F",
         "egbpdaj6bu4bxfgehfvwxn"},
        {U"\u043F\u043E\u0447\u0435\u043C\u0443\u0436\u0435\u043E\u043D\u0438\u043D\u0435\u0433"
         U"\u043E\u0432\u043E\u0440\u044F\u0442\u043F\u043E\u0440\u0443\u0441\u0441\u043A\u0438",
         "b1abfaaepdrnnbgefbadotcwatmq2g4l"},
        {U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
        {U"abc", "abc-"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> encoded = PunycodeEncode(c.Label);
        // Streaming the expected form names the case that failed.
        ASSERT_TRUE(encoded) << c.Encoded;
        EXPECT_EQ(*encoded, c.Encoded);
    }
    // A label of 64 copies of ü gives no result at all.
    EXPECT_FALSE(PunycodeEncode(std::u32string(64, U'ü')));
}

// DomainToAscii encodes each non-ASCII label with an "xn--" prefix. Once any label is non-ASCII,
// the whole domain comes out in small letters, so "Bücher.Example" becomes xn--bcher-kva.example.
// A refused domain has an empty Ascii and a Problem that names a code point in U+ form.
TEST(PunycodeTest, DomainsInTheirAsciiForm) {
    struct Case {
        const char* Typed;
        const char* Ascii; // nullptr: refused
    };
    const std::vector<Case> cases = {
        {"example.com", "example.com"},
        // Only ASCII: left as typed, case included.
        {"Example.COM", "Example.COM"},
        {"bücher.example", "xn--bcher-kva.example"},
        {"Bücher.Example", "xn--bcher-kva.example"},
        {"BÜCHER.example", "xn--bcher-kva.example"},
        {"mail.münchen.de", "mail.xn--mnchen-3ya.de"},
        {"日本語.jp", "xn--wgv71a119e.jp"},
        // The ideographic and full-width full stops, full-width letters.
        {"日本語。jp", "xn--wgv71a119e.jp"},
        {"bücher\xEF\xBC\x8E"
         "example",
         "xn--bcher-kva.example"},
        {"\xEF\xBC\xA2\xC3\xBC"
         "cher.example",
         "xn--bcher-kva.example"},
        {"ΕΛΛΗΝΙΚΆ.gr", "xn--hxargifdar.gr"},
        {"ПРАВДА.ru", "xn--80aafi6cg.ru"},
        {"пример.example", "xn--e1afmkfd.example"},
        {"例え.example", "xn--r8jz45g.example"},
        // Not UTF-8: windows-1252, as the script reads such text.
        {"b\xFC"
         "cher.example",
         "xn--bcher-kva.example"},
        {"b\xC3\xBC"
         "cher\xC2\xA0.example",
         nullptr},
        {"b\xC3\xBC"
         "cher\xE2\x80\x8B.example",
         nullptr},
        {"\xEF\xBB\xBF"
         "b\xC3\xBC"
         "cher.example",
         nullptr},
        {"b\xC3\xBC"
         "cher\xC3\x97.example",
         nullptr},
    };
    for (const Case& c : cases) {
        const AsciiDomain domain = DomainToAscii(c.Typed);
        if (c.Ascii == nullptr) {
            EXPECT_EQ(domain.Ascii, "") << c.Typed;
            EXPECT_THAT(domain.Problem, HasSubstr("U+")) << c.Typed;
        } else {
            EXPECT_EQ(domain.Ascii, c.Ascii) << c.Typed;
        }
        // An allowed site's host is mapped the same way; a site is taken
        // in UTF-8 only, and its ASCII letters in small letters.
        const std::optional<std::string> site = NormaliseSite(std::string("https://") + c.Typed);
        // Bytes that aren't valid UTF-8 are still encoded by DomainToAscii but refused by
        // NormaliseSite, so such a domain is accepted in an address and never as a site.
        if (c.Ascii == nullptr || !DecodeUtf8(c.Typed)) {
            EXPECT_FALSE(site) << c.Typed << " gave " << site.value_or("");
        } else {
            // The expected site is the ASCII form with its letters lowered. tolower gets an
            // unsigned char because passing it a negative char is undefined.
            std::string lower = c.Ascii;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            EXPECT_EQ(site.value_or("(refused)"), "https://" + lower) << c.Typed;
        }
    }
    // This label has 30 + 1 + 30 = 61 code points. Its encoding is "xn--", the 60 copied letters,
    // a '-' and at least one more byte, which is more than 63, so it is refused with a problem
    // naming 63.
    const AsciiDomain tooLong =
        DomainToAscii(std::string(30, 'a') + "\xC3\xBC" + std::string(30, 'b') + ".example");
    EXPECT_EQ(tooLong.Ascii, "");
    EXPECT_THAT(tooLong.Problem, HasSubstr("63"));
}

// Each refusal names the value and the rule it broke, and says what to
// give instead.
TEST(AddressRulesTest, OneAddress) {
    // Per case: the typed address, its expected ASCII form or nullptr for a refusal, and
    // substrings expected in the refusal's Rule and Instead texts. An empty substring matches any
    // text.
    struct Case {
        const char* Typed;
        const char* Ascii;       // nullptr: refused
        const char* RuleSays;    // part of the rule
        const char* InsteadSays; // part of what to give instead
    };
    const std::vector<Case> cases = {
        {"owner@example.com", "owner@example.com", "", ""},
        {"owner@bücher.example", "owner@xn--bcher-kva.example", "", ""},
        {"a!#$%&'*+-/=?^_`{|}~z@x-1.example", "a!#$%&'*+-/=?^_`{|}~z@x-1.example", "", ""},
        {"jürgen@example.de", nullptr, "'\xC3\xBC' before the @, a character outside ASCII",
         "plain ASCII"},
        {"Site Owner <owner@example.com>", nullptr, "a name with an address in <>",
         "the address alone: owner@example.com"},
        {"owner mysite.example", nullptr, "has no @", "such as owner@example.com"},
        {"owner@@x", nullptr, "more than one @", "such as owner@example.com"},
        {"@example.com", nullptr, "nothing before the @", ""},
        {"owner@", nullptr, "nothing after the @", ""},
        {"forms@mysite..example", nullptr, "empty part between two dots", "extra dot"},
        {"forms@.example.com", nullptr, "dot right after the @", ""},
        {"forms@example.com.", nullptr, "ends with a dot", ""},
        {".forms@example.com", nullptr, "dot at the start", ""},
        {"forms.@example.com", nullptr, "dot at the end", ""},
        {"fo..rms@example.com", nullptr, "two dots in a row", ""},
        {"forms@localhost", nullptr, "no dot after the @", "example.com"},
        {"forms @example.com", nullptr, "has a space before the @", "take it out"},
        {"forms@example.com ", nullptr, "has a space after the @", ""},
        {"a;b@example.com", nullptr, "';' before the @", "separate several addresses with commas"},
        {"\"forms\"@example.com", nullptr, "'\"' before the @", ""},
        {"forms@exa_mple.com", nullptr, "'_' after the @", "letters, digits, '-' and '.'"},
        {"forms@[127.0.0.1]", nullptr, "address in brackets", "domain name"},
        {"forms@-example.com", nullptr, "'-example' after the @, which starts or ends with '-'",
         "that part"},
        {"forms@example.123", nullptr, "'123', which is no top-level domain", ""},
        {"1@2.3", nullptr, "no top-level domain", ""},
        {"it's'me@example.com", nullptr, "more than one apostrophe", ""},
        {"f\x01@example.com", nullptr, "'\\x01' before the @", ""},
        {"owner@bücher\xE2\x80\xA8.example", nullptr, "U+2028", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        const AddressVerdict verdict = CheckAddress(c.Typed);
        if (c.Ascii != nullptr) {
            // Rule is printed only when this expectation fails, which is when Problem is set, so
            // the dereference is reached only when Problem holds a value.
            EXPECT_FALSE(verdict.Problem) << verdict.Problem->Rule;
            EXPECT_EQ(verdict.Ascii, c.Ascii);
            // Every accepted form must also pass FilterVarAcceptsEmail, so no address these checks
            // accept is turned down by that second check.
            EXPECT_TRUE(FilterVarAcceptsEmail(verdict.Ascii));
            continue;
        }
        ASSERT_TRUE(verdict.Problem);
        EXPECT_EQ(verdict.Ascii, "");
        EXPECT_THAT(verdict.Problem->Rule, HasSubstr(c.RuleSays));
        EXPECT_THAT(verdict.Problem->Instead, HasSubstr(c.InsteadSays));
        // Every Instead text must contain "please", whatever rule was broken.
        EXPECT_THAT(verdict.Problem->Instead, HasSubstr("please"));
    }
    // Boundaries: a 64-byte local part passes, and a 65-byte local part is refused with a rule
    // naming 64.
    const std::string local64 = std::string(64, 'a');
    EXPECT_FALSE(CheckAddress(local64 + "@example.com").Problem);
    EXPECT_THAT(CheckAddress(local64 + "a@example.com").Problem->Rule, HasSubstr("64"));
    // Each piece is 40 letters plus a dot, 41 bytes. Six pieces make only 246 bytes, so the loop
    // stops at seven, 287 bytes. With "a@" and "com" added, the address is 292 bytes, past 254,
    // while every label stays under 63, so the rule must name 254.
    std::string domain;
    while (domain.size() < 250)
        domain += std::string(40, 'd') + ".";
    EXPECT_THAT(CheckAddress("a@" + domain + "com").Problem->Rule, HasSubstr("254"));
}

// CheckAddressList splits the value at commas, trims the spaces around each address, checks each
// one and joins the ASCII forms with ", ". A refusal empties Ascii and builds one message: the
// label passed first, the whole value in quotes, then the failing address and its rule.
TEST(AddressRulesTest, CommaListsAreSeveralAddresses) {
    AddressListVerdict list =
        CheckAddressList("The single address", "owner@example.com, boss@bücher.example");
    EXPECT_FALSE(list.Refusal);
    EXPECT_EQ(list.Ascii, "owner@example.com, boss@xn--bcher-kva.example");
    list = CheckAddressList("The single address", " owner@example.com ,boss@example.com ");
    EXPECT_EQ(list.Ascii, "owner@example.com, boss@example.com");
    list = CheckAddressList("The single address", "owner@example.com");
    EXPECT_EQ(list.Ascii, "owner@example.com");

    list = CheckAddressList("The single address", "owner@example.com, boss@@example.com");
    EXPECT_EQ(list.Ascii, "");
    EXPECT_EQ(list.Refusal.value_or(""),
              "The single address 'owner@example.com, boss@@example.com': the address "
              "'boss@@example.com' has more than one @, please give an address such as "
              "owner@example.com");
    list = CheckAddressList("The recipient email address", "a@example.com,,b@example.com");
    EXPECT_THAT(list.Refusal.value_or(""),
                HasSubstr("'a@example.com,,b@example.com' has an empty address between two "
                          "commas"));
    // The comma inside the quoted name does not split the value; the whole value is recognised as
    // one name with an address in <>.
    list = CheckAddressList("The single address", "\"Doe, Jo\" <jo@example.com>");
    EXPECT_THAT(list.Refusal.value_or(""),
                HasSubstr("is a name with an address in <>, please give the address alone: "
                          "jo@example.com"));
    // With one address the rule follows the quoted value directly. With several, as above, the
    // message adds ": the address" and the failing address.
    list = CheckAddressList("The single address", "owner mysite.example");
    EXPECT_EQ(list.Refusal.value_or(""),
              "The single address 'owner mysite.example' has no @, please give an address "
              "such as owner@example.com");

    // The sender is one address.
    EXPECT_THAT(SenderAddressRefusal("a@example.com, b@example.com").value_or(""),
                HasSubstr("is a list of addresses, please give one address"));
    // SenderAddressRefusal takes exactly one address: a list is refused, and a broken rule is
    // reported under the label "The sender address".
    EXPECT_EQ(SenderAddressRefusal("forms@mysite..example").value_or(""),
              "The sender address 'forms@mysite..example' has an empty part between two dots "
              "after the @ ('..'), please take out the extra dot or put in the missing part");
    // An international domain is accepted for the sender, with no refusal.
    EXPECT_FALSE(SenderAddressRefusal("forms@bücher.example"));
}

// Records what the build did.
class QuietHost : public BuildHost {
public:
    // The inputs handed to Build on each request; Path is what it gets when it asks where to save
    // the script, and Errors collects every message it shows.
    BuildInputs Inputs;
    std::string Path;
    std::vector<std::string> Errors;
    // A copy is returned on each call, so a test can change Inputs between builds and the next
    // build sees the change.
    BuildInputs CurrentInputs() override { return Inputs; }
    void ShowError(const std::string& message) override { Errors.push_back(message); }
    std::optional<std::string> AskScriptPath() override { return Path; }
    // The snippet and page calls do nothing, because these tests look only at errors and at the
    // result.
    void ClearSnippetView() override {}
    void AppendSnippetLine(const std::string&) override {}
    void ShowFormCodePage() override {}
};

// WithAddressesInAsciiForm rewrites the single address list and the sender, and in Choice mode
// each recipient's address too. Lists keep their ", " separators.
TEST(AddressBuildTest, EveryAddressInUseIsCheckedAndTakenInItsAsciiForm) {
    BuildInputs in;
    in.SingleAddress = "owner@bücher.example, boss@example.com";
    in.Delivery.SenderAddress = "forms@münchen.example";
    const BuildInputs ascii = WithAddressesInAsciiForm(in);
    EXPECT_EQ(ascii.SingleAddress, "owner@xn--bcher-kva.example, boss@example.com");
    EXPECT_EQ(ascii.Delivery.SenderAddress, "forms@xn--mnchen-3ya.example");

    in.Mode = RecipientMode::Choice;
    in.Recipients = {{"Sales", "sales@bücher.example"}, {"Lab", "lab@example.com"}};
    EXPECT_EQ(WithAddressesInAsciiForm(in).Recipients[0].Address, "sales@xn--bcher-kva.example");

    struct Case {
        RecipientMode Mode;
        const char* Single;
        const char* Recipient;
        const char* Sender;
        InputField Field;
        const char* Says;
    };
    // One refusal per address field: the single address, a chosen recipient and the sender. Each
    // message begins with that field's label.
    const std::vector<Case> refused = {
        {RecipientMode::Single, "owner mysite.example", "x", "", InputField::SingleAddress,
         "The single address 'owner mysite.example' has no @"},
        {RecipientMode::Choice, "", "jürgen@example.de", "", InputField::RecipientAddress,
         "The recipient email address 'j\xC3\xBCrgen@example.de' has '\xC3\xBC' before the @"},
        {RecipientMode::Single, "owner@example.com", "", "forms@mysite..example",
         InputField::SenderAddress, "The sender address 'forms@mysite..example' has an empty"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.Says);
        // A fresh host for each case keeps Errors to the messages of this build only.
        QuietHost host;
        host.Inputs.Mode = c.Mode;
        host.Inputs.SingleAddress = c.Single;
        // Every case sets one recipient. In Single mode its value "x" has no @, yet the first
        // case's refusal still blames the single address.
        host.Inputs.Recipients = {{"Someone", c.Recipient}};
        host.Inputs.Delivery.SenderAddress = c.Sender;
        // Build must refuse, name the field at fault and show exactly one error.
        const BuildResult result = Build(host);
        EXPECT_TRUE(result.Refused());
        EXPECT_EQ(result.Field, c.Field);
        ASSERT_EQ(host.Errors.size(), 1u);
        EXPECT_THAT(host.Errors[0], HasSubstr(c.Says));
    }
}

// FreeMailProvider compares domains without regard to case. Some providers match only their exact
// domain; others match their name followed by any suffix and are reported with ".*". A longer
// name, the provider inside another domain, or its name with no suffix does not match.
TEST(AddressBuildTest, FreeMailOwnerWithoutSenderIsWarnedOf) {
    EXPECT_EQ(FreeMailProvider("Owner.Site@GMail.com").value_or(""), "gmail.com");
    EXPECT_EQ(FreeMailProvider("a@hotmail.co.uk").value_or(""), "hotmail.*");
    EXPECT_EQ(FreeMailProvider("a@yahoo.fr").value_or(""), "yahoo.*");
    for (const char* provider :
         {"a@googlemail.com", "a@outlook.com", "a@live.com", "a@aol.com", "a@icloud.com",
          "a@me.com", "a@gmx.de", "a@gmx.net", "a@web.de", "a@mail.ru", "a@yandex.ru",
          "a@proton.me", "a@protonmail.com", "a@qq.com", "a@163.com"})
        EXPECT_TRUE(FreeMailProvider(provider)) << provider;
    for (const char* own : {"a@example.com", "a@mygmail.com", "a@gmail.com.example.org",
                            "a@notweb.de", "a@hotmail", "a@mysite.live"})
        EXPECT_FALSE(FreeMailProvider(own)) << own;

    // FreeMailSenderWarning fires when no sender address is set and the mail would go out from a
    // provider address. It quotes that address and names the remedies. In Single mode only the
    // first address counts; in Choice mode the cases warn of a provider address in any recipient,
    // not only the first.
    BuildInputs in;
    in.SingleAddress = "owner.site@gmail.com, boss@example.com";
    const std::optional<std::string> warning = FreeMailSenderWarning(in);
    ASSERT_TRUE(warning);
    EXPECT_THAT(*warning, HasSubstr("'owner.site@gmail.com'"));
    EXPECT_THAT(*warning, HasSubstr("DMARC"));
    EXPECT_THAT(*warning, HasSubstr("give a sender address of the site's own domain, or send "
                                    "through the provider's SMTP server"));
    // Only the first address is the sender.
    in.SingleAddress = "boss@example.com, owner.site@gmail.com";
    EXPECT_FALSE(FreeMailSenderWarning(in));
    in.SingleAddress = "owner.site@gmail.com";
    in.Delivery.SenderAddress = "forms@example.com";
    // Setting a sender address removes the warning.
    EXPECT_FALSE(FreeMailSenderWarning(in));
    in.Delivery.SenderAddress.clear();
    in.Mode = RecipientMode::Choice;
    in.Recipients = {{"Sales", "sales@example.com"}, {"Me", "me@yahoo.co.uk"}};
    EXPECT_THAT(FreeMailSenderWarning(in).value_or(""), HasSubstr("'me@yahoo.co.uk'"));

    // The build goes on, and says so.
    test::TempDir dir;
    QuietHost host;
    host.Inputs.SingleAddress = "owner.site@gmail.com";
    host.Path = dir.File("contact.php");
    // A build for an owner at a provider still ends as Built, and Warnings holds exactly the
    // helper's warning text.
    BuildResult result = Build(host);
    EXPECT_EQ(result.Outcome, BuildOutcome::Built);
    ASSERT_EQ(result.Warnings.size(), 1u);
    EXPECT_EQ(result.Warnings[0], *FreeMailSenderWarning(host.Inputs));
    // Inputs changed on the same host feed the next Build, which now warns of nothing.
    host.Inputs.SingleAddress = "owner@our-site.de";
    result = Build(host);
    EXPECT_TRUE(result.Warnings.empty());
}

// ReservedDomain ignores case and a trailing dot. example.com, .net and .org match along with
// their subdomains and are named as typed. The reserved top-level names match as the last label or
// as the whole domain and are named with a leading dot. Lookalikes such as myexample.com,
// example.com.de, contest.de, testing and examples match nothing, and neither does text without an
// @.
TEST(AddressBuildTest, AddressAtReservedDomainIsWarnedOf) {
    struct Case {
        const char* Address;
        const char* Reserved; // "" for none
    };
    const Case cases[] = {
        {"owner@example.com", "example.com"},
        {"Owner@EXAMPLE.COM", "example.com"},
        {"owner@mail.example.com", "example.com"},
        {"owner@example.com.", "example.com"},
        {"owner@example.net", "example.net"},
        {"owner@example.org", "example.org"},
        {"service@mysite.example", ".example"},
        {"a@shop.test", ".test"},
        {"a@test", ".test"},
        {"a@nowhere.invalid", ".invalid"},
        {"a@localhost", ".localhost"},
        {"a@printer.localhost", ".localhost"},
        {"a@bücher.example", ".example"},
        {"a@our-site.de", ""},
        {"a@myexample.com", ""},
        {"a@example.com.de", ""},
        {"a@contest.de", ""},
        {"a@testing", ""},
        {"a@example", ".example"},
        {"a@examples", ""},
        {"no-at-sign", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReservedDomain(c.Address).value_or(""), c.Reserved) << c.Address;

    BuildInputs in;
    in.SingleAddress = "boss@our-site.de, owner@example.com";
    // Every address in use counts, not only the first.
    const std::optional<std::string> warning = ReservedDomainWarning(in);
    ASSERT_TRUE(warning);
    // The warning quotes the address, names the reserved domain and says that mail to it goes
    // nowhere.
    EXPECT_THAT(*warning, HasSubstr("'owner@example.com'"));
    EXPECT_THAT(*warning, HasSubstr("example.com"));
    EXPECT_THAT(*warning, HasSubstr("mail nowhere"));
    in.SingleAddress = "boss@our-site.de";
    EXPECT_FALSE(ReservedDomainWarning(in));
    // The sender address counts too.
    in.Delivery.SenderAddress = "forms@site.test";
    EXPECT_THAT(ReservedDomainWarning(in).value_or(""), HasSubstr("'forms@site.test'"));
    in.Delivery.SenderAddress.clear();
    // The list is what a choice form mails to; the single address is then
    // not used.
    in.SingleAddress = "owner@example.com";
    in.Mode = RecipientMode::Choice;
    in.Recipients = {{"Sales", "sales@our-site.de"}};
    EXPECT_FALSE(ReservedDomainWarning(in));
    // Adding a recipient under a reserved top-level name brings the warning back.
    in.Recipients.push_back({"Service", "service@mysite.example"});
    EXPECT_THAT(ReservedDomainWarning(in).value_or(""), HasSubstr("'service@mysite.example'"));

    // The build goes on and says so, beside the free-mail warning.
    test::TempDir dir;
    QuietHost host;
    host.Inputs.SingleAddress = "owner.site@gmail.com, owner@example.com";
    host.Path = dir.File("contact.php");
    const BuildResult result = Build(host);
    EXPECT_EQ(result.Outcome, BuildOutcome::Built);
    // One build raises both warnings, the free-mail warning first and the reserved-domain warning
    // second, each exactly as the helpers word it.
    ASSERT_EQ(result.Warnings.size(), 2u);
    EXPECT_EQ(result.Warnings[0], *FreeMailSenderWarning(host.Inputs));
    EXPECT_EQ(result.Warnings[1], *ReservedDomainWarning(host.Inputs));
}

TEST(AddressBuildTest, TheScriptHoldsTheAsciiForm) {
    BuildInputs in;
    in.SingleAddress = "owner@bücher.example";
    // The script is built from the rewritten inputs, so it must carry the encoded domain in the
    // $to line and none of the UTF-8 bytes that were typed.
    const std::string script = JoinScriptLines(BuildHandlerScript(WithAddressesInAsciiForm(in)));
    EXPECT_THAT(script, HasSubstr("$to=\"owner@xn--bcher-kva.example\";"));
    EXPECT_THAT(script, Not(HasSubstr("b\xC3\xBC"
                                      "cher")));
}

} // namespace
} // namespace mailvane
