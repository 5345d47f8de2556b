// SPDX-License-Identifier: MIT
// mailvane-gen run as a process: its options, its output streams, the
// script file it writes and its exit codes.
#include "generator/FormGenerator.h"
#include "generator/KeptKeys.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace mailvane {
namespace {

// The tools test links plain gtest, so substring checks are spelled out.
::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << part << "\" not found in:\n" << text;
}

#ifdef MAILVANE_GEN_PATH
const char* const kGenPath = MAILVANE_GEN_PATH;
#else
const char* const kGenPath = nullptr;
#endif

const char* const kNoRecipients =
    "You have chossen to use a list of emails, but havn't put any emails in the list\n";
const char* const kNoValidation =
    "You must have at least one 'validation' ticked, preferbly there email address\n";
const char* const kEmptyAddress =
    "You have chosen to use a single address, but the address is empty (''), please type one "
    "in\n";

std::string SnippetText(const StringList& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class MailvaneGenTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string script;

    void SetUp() override {
        if (kGenPath == nullptr)
            GTEST_SKIP() << "mailvane-gen is not part of this build";
        script = dir.File("contact.php");
    }

    test::RunResult Gen(std::vector<std::string> args) {
        args.insert(args.begin(), kGenPath);
        return test::Run(args);
    }

    // Only the file the test expects may exist in the folder: one name a
    // line, sorted.
    std::string Listing() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(dir.Path()))) {
            const std::u8string name = entry.path().filename().u8string();
            names.emplace_back(name.begin(), name.end());
        }
        std::sort(names.begin(), names.end());
        std::string listing;
        for (const std::string& name : names)
            listing += name + "\n";
        return listing;
    }

    static std::filesystem::path Utf8Path(const std::string& path) {
        return std::filesystem::path(std::u8string(path.begin(), path.end()));
    }
};

// The inputs with the check key the written script holds: every build
// makes one of its own.
BuildInputs WithCheckKeyOf(const std::string& script, BuildInputs inputs) {
    inputs.CheckKey = KeptKey(script, kCheckKeyVariable).value_or("");
    EXPECT_EQ(inputs.CheckKey.size(), 64u) << "the script holds no check key";
    return inputs;
}

TEST_F(MailvaneGenTest, SingleModeDefaults) {
    const test::RunResult r = Gen({"--script", script, "--to", "owner@our-site.de"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stderr, "");

    BuildInputs expected; // all four fields, "[webform]"
    expected.SingleAddress = "owner@our-site.de";
    EXPECT_EQ(r.Stdout, SnippetText(BuildFormSnippet(RecipientMode::Single, {}, "contact.php")));
    const std::string bytes = test::ReadFile(script);
    EXPECT_EQ(bytes, JoinScriptLines(BuildHandlerScript(WithCheckKeyOf(bytes, expected))));
    EXPECT_TRUE(Contains(bytes, "\r\n$to=\"owner@our-site.de\";\r\n$subject=\"[webform]\".\" "
                                "$subject1\";\r\n"));
    EXPECT_TRUE(Contains(bytes, "if ($name != \"\" && $email != \"\" && $subject1 != \"\" && "
                                "$message != \"\") {\r\n"));
}

// A free-mail owner without a sender builds, with one line on standard
// error; the script holds an international domain in its ASCII form.
TEST_F(MailvaneGenTest, FreeMailOwnerWarnsAndInternationalDomainGoesInAscii) {
    test::RunResult r = Gen({"--script", script, "--to", "owner.site@gmail.com"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_TRUE(test::Exists(script));
    EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
    EXPECT_TRUE(Contains(r.Stderr, "mailvane-gen: warning: The address 'owner.site@gmail.com' "
                                   "is at the free-mail provider gmail.com"))
        << r.Stderr;
    EXPECT_TRUE(Contains(r.Stderr, "DMARC")) << r.Stderr;

    r = Gen({"--script", script, "--to", "owner.site@gmail.com", "--sender", "forms@our-site.de"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stderr, "");

    r = Gen({"--script", script, "--to",
             "owner@b\xC3\xBC"
             "cher.de, boss@our-site.de"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stderr, "");
    EXPECT_TRUE(Contains(test::ReadFile(script),
                         "\r\n$to=\"owner@xn--bcher-kva.de, boss@our-site.de\";\r\n"));
}

// An address at a reserved domain (the window's sample one among them)
// builds, with one line on standard error naming it.
TEST_F(MailvaneGenTest, ReservedDomainWarns) {
    for (const char* to : {"webmaster@example.com", "service@mysite.example", "a@shop.test",
                           "a@x.invalid", "a@printer.localhost"}) {
        const test::RunResult r = Gen({"--script", script, "--to", to});
        EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
        EXPECT_TRUE(test::Exists(script));
        EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
        EXPECT_TRUE(Contains(r.Stderr, "mailvane-gen: warning: The address '" + std::string(to) +
                                           "' is at the reserved domain "))
            << r.Stderr;
        EXPECT_TRUE(Contains(r.Stderr, "mail nowhere")) << r.Stderr;
    }
    const test::RunResult r =
        Gen({"--script", script, "--choice", "--recipient", "Sales", "sales@our-site.de",
             "--recipient", "Service", "service@mysite.example"});
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_TRUE(Contains(r.Stderr, "'service@mysite.example' is at the reserved domain .example"))
        << r.Stderr;
}

TEST_F(MailvaneGenTest, OptionsReachTheScriptAndSnippet) {
    struct Case {
        std::vector<std::string> Args;
        BuildInputs Inputs;
    };
    BuildInputs single;
    single.SingleAddress = "owner@example.com";
    single.SubjectPrefix = "[site \"a\" $1]";
    single.Require = {false, true, false, true};

    BuildInputs choice;
    choice.Mode = RecipientMode::Choice;
    choice.SingleAddress = "ignored@example.com";
    choice.Recipients = {{"Sales <EU>", "sales@example.com"}, {"Help desk", "help@example.com"}};
    choice.Require = {false, false, false, true};
    choice.SubjectPrefix = "";

    BuildInputs ordered = single;
    ordered.Require = {true, false, true, false};

    // The delivery flags; an empty value leaves its option off, as in the
    // window.
    const auto options = [](std::string sender, bool utf8, bool honeypot, bool modern,
                            std::string thankYou) {
        DeliveryOptions d;
        d.SenderAddress = std::move(sender);
        d.Utf8 = utf8;
        d.Honeypot = honeypot;
        d.ModernHtml = modern;
        d.ThankYouUrl = std::move(thankYou);
        return d;
    };
    BuildInputs delivery = choice;
    delivery.Delivery =
        options("forms@example.com", true, true, true, "https://example.com/thanks");
    const auto with = [&single](DeliveryOptions d) {
        BuildInputs in = single;
        in.Delivery = std::move(d);
        return in;
    };
    // SMTP and the archive; the server's port is kept as typed.
    const auto smtp = [&](std::string host, std::string port, SmtpSecurity security,
                          std::string user, std::string file, std::string archive) {
        DeliveryOptions d = options("forms@example.com", false, false, false, "");
        d.Smtp = {std::move(host), std::move(port), security, std::move(user), std::move(file)};
        d.ArchiveDir = std::move(archive);
        return with(d);
    };
    const std::vector<std::string> singleArgs = {
        "--to",      "owner@example.com", "--prefix", "[site \"a\" $1]",
        "--require", "email,message",     "--script", script};
    const auto plus = [&singleArgs](std::vector<std::string> flags) {
        flags.insert(flags.begin(), singleArgs.begin(), singleArgs.end());
        return flags;
    };

    const std::vector<Case> cases = {
        {{"--to", "owner@example.com", "--prefix", "[site \"a\" $1]", "--require", "email,message",
          "--script", script},
         single},
        {{"--choice", "--recipient", "Sales <EU>", "sales@example.com", "--to",
          "ignored@example.com", "--recipient", "Help desk", "help@example.com", "--require",
          "message", "--prefix", "", "--script", script},
         choice},
        // Order and repeats in the list do not matter.
        {{"--script", script, "--to", "owner@example.com", "--prefix", "[site \"a\" $1]",
          "--require", "subject,name,subject"},
         ordered},
        {plus({"--sender", "forms@example.com"}),
         with(options("forms@example.com", false, false, false, ""))},
        {plus({"--utf8"}), with(options("", true, false, false, ""))},
        {plus({"--honeypot"}), with(options("", false, true, false, ""))},
        {plus({"--modern"}), with(options("", false, false, true, ""))},
        {plus({"--thank-you", "/thanks.html"}),
         with(options("", false, false, false, "/thanks.html"))},
        {plus({"--sender", "forms@example.com", "--smtp", "smtp.example.com"}),
         smtp("smtp.example.com", "", SmtpSecurity::StartTls, "", "", "")},
        {plus({"--smtp", "smtp.example.com:2525", "--smtp-user", "site@example.com",
               "--smtp-password-file", "/home/site/pw", "--sender", "forms@example.com",
               "--smtp-security", "starttls"}),
         smtp("smtp.example.com", "2525", SmtpSecurity::StartTls, "site@example.com",
              "/home/site/pw", "")},
        {plus({"--sender", "forms@example.com", "--smtp", "[2001:db8::1]:465", "--smtp-security",
               "tls"}),
         smtp("[2001:db8::1]", "465", SmtpSecurity::Tls, "", "", "")},
        // A bare IPv6 address has no port.
        {plus({"--sender", "forms@example.com", "--smtp", "::1", "--smtp-security", "none",
               "--smtp-user", "site", "--archive", "/srv/mail"}),
         smtp("::1", "", SmtpSecurity::None, "site", "", "/srv/mail")},
        {plus({"--archive", "/srv/mail"}), with([] {
             DeliveryOptions d;
             d.ArchiveDir = "/srv/mail";
             return d;
         }())},
        {plus({"--archive", ""}), single},
        {plus({"--sender", "", "--thank-you", ""}), single},
        {{"--choice",
          "--recipient",
          "Sales <EU>",
          "sales@example.com",
          "--to",
          "ignored@example.com",
          "--recipient",
          "Help desk",
          "help@example.com",
          "--require",
          "message",
          "--prefix",
          "",
          "--script",
          script,
          "--thank-you",
          "https://example.com/thanks",
          "--modern",
          "--honeypot",
          "--utf8",
          "--sender",
          "forms@example.com"},
         delivery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const test::RunResult r = Gen(c.Args);
        ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
        EXPECT_EQ(r.Stdout, SnippetText(BuildFormSnippet(c.Inputs, "contact.php")));
        const std::string bytes = test::ReadFile(script);
        EXPECT_EQ(bytes, JoinScriptLines(BuildHandlerScript(WithCheckKeyOf(bytes, c.Inputs))));
    }
}

TEST_F(MailvaneGenTest, SnippetNamesOnlyTheScriptFile) {
    const std::string folder = dir.File("web root");
    ASSERT_TRUE(std::filesystem::create_directory(Utf8Path(folder)));
    std::vector<std::pair<std::string, std::string>> names = {{"send mail.php", "send%20mail.php"},
                                                              {"a#b.php", "a%23b.php"}};
#ifndef _WIN32
    // Windows allows no '?' in a file name.
    names.push_back({"q?x.php", "q%3Fx.php"});
#endif
    for (const auto& [name, action] : names) {
        const test::RunResult r = Gen({"--script", folder + "/" + name, "--to", "a@b.example"});
        ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
        EXPECT_TRUE(Contains(r.Stdout, "\n<form method=\"post\" action=\"" + action + "\">\n"));
        EXPECT_TRUE(test::Exists(folder + "/" + name));
    }
}

struct RefusalCase {
    const char* Label;
    std::vector<std::string> Args;
    std::string Message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.Label;
}

class MailvaneGenRefusalTest : public MailvaneGenTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MailvaneGenRefusalTest, PrintsMessageWritesNothingExitsTwo) {
#ifdef _WIN32
    // Windows hands a program its arguments as UTF-16, so bytes that are
    // not UTF-8 can't reach it: the start turns them into U+FFFD.
    if (std::string(GetParam().Label) == "Latin1NameUnderUtf8")
        GTEST_SKIP() << "a Windows command line can't carry Latin-1 bytes";
#endif
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "file exists" : "no file");
        const std::string old = "previous script\r\n";
        if (existing)
            test::WriteFile(script, old);
        std::vector<std::string> args = GetParam().Args;
        args.insert(args.end(), {"--script", script});
        const test::RunResult r = Gen(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Stderr, GetParam().Message);
        EXPECT_EQ(r.Stdout, "");
        if (existing)
            EXPECT_EQ(test::ReadFile(script), old);
        else
            EXPECT_FALSE(test::Exists(script));
        // Not even a sibling file of the atomic write is left.
        EXPECT_EQ(Listing(), existing ? "contact.php\n" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusal, MailvaneGenRefusalTest,
    ::testing::Values(
        RefusalCase{"ChoiceWithoutRecipients", {"--choice"}, kNoRecipients},
        RefusalCase{"RecipientsFirstWhenBothFail", {"--choice", "--require", ""}, kNoRecipients},
        RefusalCase{"NoRequiredField", {"--require", ""}, kNoValidation},
        RefusalCase{"NoRequiredFieldInChoiceMode",
                    {"--choice", "--recipient", "A", "a@b", "--require", ""},
                    kNoValidation},
        RefusalCase{"SenderNotPlain",
                    {"--to", "owner@example.com", "--sender", "Forms <forms@example.com>"},
                    SenderAddressMessage("Forms <forms@example.com>") + "\n"},
        RefusalCase{"SenderWithoutDot",
                    {"--to", "owner@example.com", "--sender", "forms@localhost"},
                    SenderAddressMessage("forms@localhost") + "\n"},
        RefusalCase{"ThankYouRelative",
                    {"--to", "owner@example.com", "--thank-you", "thanks.html"},
                    ThankYouUrlMessage("thanks.html") + "\n"},
        RefusalCase{"ThankYouWithQuote",
                    {"--to", "owner@example.com", "--thank-you", "/x\"onload=\"y"},
                    ThankYouUrlMessage("/x\"onload=\"y") + "\n"},
        RefusalCase{"OwnerValuesBeforeSender", {"--to", "", "--sender", "forms"}, kEmptyAddress},
        // Owner values that can never work, and robot options' values.
        RefusalCase{"BlankRecipientName",
                    {"--choice", "--recipient", "   ", "a@example.com"},
                    BlankRecipientNameMessage("   ") + "\n"},
        RefusalCase{"EmptyRecipientAddress",
                    {"--choice", "--recipient", "A", ""},
                    EmptyRecipientAddressMessage("A") + "\n"},
        RefusalCase{"TwoRecipientsNamedAlike",
                    {"--choice", "--recipient", "dup", "a@example.com", "--recipient", " dup",
                     "b@example.com"},
                    DuplicateRecipientMessage("dup") + "\n"},
        RefusalCase{"Latin1NameUnderUtf8",
                    {"--utf8", "--choice", "--recipient", "M\xFCller", "m@example.com"},
                    NotUtf8Message("The recipient name", "M\xFCller") + "\n"},
        RefusalCase{"ThankYouOnAnotherHost",
                    {"--to", "owner@example.com", "--thank-you", "//evil.example/landed"},
                    ThankYouLeavesSiteMessage("//evil.example/landed") + "\n"},
        RefusalCase{"ThankYouWithBackslash",
                    {"--to", "owner@example.com", "--thank-you", "/\\evil.example/landed"},
                    ThankYouLeavesSiteMessage("/\\evil.example/landed") + "\n"},
        RefusalCase{"MinSecondsNotANumber",
                    {"--to", "owner@example.com", "--min-seconds", "soon"},
                    MinSecondsMessage("soon") + "\n"},
        RefusalCase{"MaxLinksNegative",
                    {"--to", "owner@example.com", "--max-links", "-1"},
                    MaxLinksMessage("-1") + "\n"},
        RefusalCase{"RateLimitNegative",
                    {"--to", "owner@example.com", "--rate-limit", "-1"},
                    RateLimitMessage("-1") + "\n"},
        RefusalCase{"StateDirRelative",
                    {"--to", "owner@example.com", "--rate-limit", "3", "--state-dir", "state"},
                    StateDirMessage("state") + "\n"},
        RefusalCase{"SiteWithPath",
                    {"--to", "owner@example.com", "--site", "https://example.com", "--site",
                     "https://example.com/form"},
                    SiteMessage("https://example.com/form") + "\n"},
        RefusalCase{"NoAddressGiven", {}, kEmptyAddress},
        RefusalCase{"EmptyAddress", {"--to", "", "--prefix", "[a\nb]"}, kEmptyAddress},
        RefusalCase{"ValidationBeforeEmptyAddress", {"--require", ""}, kNoValidation},
        RefusalCase{"LineBreakInAddress",
                    {"--to", "ownera\nb@example.com"},
                    "The single address 'ownera\\nb@example.com' holds a control character (a "
                    "line break, tab or the like), please take it out\n"},
        RefusalCase{"LineBreakInPrefix",
                    {"--to", "owner@example.com", "--prefix", "[web]\r\nBcc: x@example.org"},
                    "The subject prefix '[web]\\r\\nBcc: x@example.org' holds a control character "
                    "(a line break, tab or the like), please take it out\n"},
        RefusalCase{"ControlInRecipientAddress",
                    {"--choice", "--recipient", "A", "a@b", "--recipient", "B", "b\t@b"},
                    "The recipient email address 'b\\t@b' holds a control character (a line "
                    "break, tab or the like), please take it out\n"},
        RefusalCase{"ControlInRecipientName",
                    {"--choice", "--recipient", "  Bell\a  ", "a@b"},
                    "The recipient name 'Bell\\x07' holds a control character (a line break, tab "
                    "or the like), please take it out\n"},
        RefusalCase{"SmtpWithoutSender",
                    {"--to", "owner@example.com", "--smtp", "smtp.example.com"},
                    SmtpWithoutSenderMessage("smtp.example.com") + "\n"},
        RefusalCase{"SmtpPortOutOfRange",
                    {"--to", "owner@example.com", "--sender", "forms@example.com", "--smtp",
                     "smtp.example.com:70000"},
                    SmtpPortMessage("70000") + "\n"},
        RefusalCase{"SmtpPortNotANumber",
                    {"--to", "owner@example.com", "--sender", "forms@example.com", "--smtp",
                     "smtp.example.com:smtp"},
                    SmtpPortMessage("smtp") + "\n"},
        RefusalCase{"SmtpHostWithBlank",
                    {"--to", "owner@example.com", "--sender", "forms@example.com", "--smtp",
                     "smtp example.com"},
                    SmtpHostMessage("smtp example.com") + "\n"},
        RefusalCase{"SmtpLoginWithLineBreak",
                    {"--to", "owner@example.com", "--sender", "forms@example.com", "--smtp",
                     "smtp.example.com", "--smtp-user", "site\r\nRSET"},
                    SmtpUserMessage("site\r\nRSET") + "\n"},
        RefusalCase{"SmtpPasswordFileRelative",
                    {"--to", "owner@example.com", "--sender", "forms@example.com", "--smtp",
                     "smtp.example.com", "--smtp-user", "site", "--smtp-password-file", "pw"},
                    SmtpPasswordFileMessage("pw") + "\n"},
        RefusalCase{"SmtpLoginInTheClear",
                    {"--to", "owner@example.com", "--sender", "forms@example.com", "--smtp",
                     "smtp.example.com", "--smtp-security", "none", "--smtp-user", "site"},
                    SmtpLoginInTheClearMessage("smtp.example.com") + "\n"},
        RefusalCase{"ArchiveRelative",
                    {"--to", "owner@example.com", "--archive", "archive"},
                    ArchiveFolderMessage("archive") + "\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.Label; });

TEST_F(MailvaneGenTest, MissingFolderIsAFileError) {
    const std::string path = dir.File("missing") + "/contact.php";
    const test::RunResult r = Gen({"--script", path, "--to", "owner@example.com"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(Contains(r.Stderr, path));
    EXPECT_EQ(r.Stdout, "");
    EXPECT_FALSE(test::Exists(path));
}

TEST_F(MailvaneGenTest, FailedWriteKeepsTheExistingScript) {
    const std::string old = "previous script\r\n";
    test::WriteFile(script, old);
#ifdef _WIN32
    // Windows does not replace a file with the read-only attribute.
    std::filesystem::permissions(Utf8Path(script), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const test::RunResult r = Gen({"--script", script, "--to", "owner@example.com"});
#else
    // A file-size limit far below the script's size makes the write fail
    // for any user, root included.
    const test::RunResult r =
        test::Run({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1 && exec \"$0\" \"$@\"", kGenPath,
                   "--script", script, "--to", "owner@example.com"});
#endif
    EXPECT_EQ(r.ExitCode, 1) << r.Stderr;
    EXPECT_TRUE(Contains(r.Stderr, script));
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(test::ReadFile(script), old);
    EXPECT_EQ(Listing(), "contact.php\n");
}

// The usage text as the tool has always printed it, kept in a file
// (tests/tools/golden/mailvane-gen-help.txt, the output of --help).
std::string KeptUsage() {
#ifdef MAILVANE_TOOLS_GOLDEN_DIR
    return test::ReadFile(std::string(MAILVANE_TOOLS_GOLDEN_DIR) + "/mailvane-gen-help.txt");
#else
    return std::string();
#endif
}

struct UsageCase {
    const char* Label;
    std::vector<std::string> Args;
    // What the tool says before the usage text.
    std::string Message;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.Label;
}

class MailvaneGenUsageTest : public MailvaneGenTest,
                             public ::testing::WithParamInterface<UsageCase> {};

TEST_P(MailvaneGenUsageTest, ExitsWithUsage) {
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().Args)
        args.push_back(arg == "FILE" ? script : arg);
    const test::RunResult r = Gen(args);
    EXPECT_EQ(r.ExitCode, 64);
    EXPECT_TRUE(Contains(r.Stderr, "usage: mailvane-gen --script FILE"));
    EXPECT_EQ(r.Stderr, "mailvane-gen: " + GetParam().Message + "\n" + KeptUsage());
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(Listing(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Usage, MailvaneGenUsageTest,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "--script FILE is required"},
        UsageCase{"NoScript", {"--to", "a@b"}, "--script FILE is required"},
        UsageCase{"ScriptWithoutValue", {"--script"}, "--script needs a file name"},
        UsageCase{"EmptyScriptName", {"--script", ""}, "--script needs a file name"},
        UsageCase{"UnknownOption", {"--script", "FILE", "--colour"}, "unknown argument: --colour"},
        UsageCase{"StrayArgument", {"--script", "FILE", "extra"}, "unknown argument: extra"},
        UsageCase{"ToWithoutValue", {"--script", "FILE", "--to"}, "--to needs an address"},
        UsageCase{"RecipientWithOneValue",
                  {"--script", "FILE", "--choice", "--recipient", "Sales"},
                  "--recipient needs a name and an address"},
        UsageCase{"RecipientWithoutValues",
                  {"--script", "FILE", "--recipient"},
                  "--recipient needs a name and an address"},
        UsageCase{"UnknownRequireItem",
                  {"--script", "FILE", "--require", "name,phone"},
                  "--require takes a comma list of name,email,subject,message"},
        UsageCase{"EmptyRequireItem",
                  {"--script", "FILE", "--require", "name,"},
                  "--require takes a comma list of name,email,subject,message"},
        UsageCase{
            "RequireWithoutValue", {"--script", "FILE", "--require"}, "--require needs a list"},
        UsageCase{"PrefixWithoutValue", {"--script", "FILE", "--prefix"}, "--prefix needs a text"},
        UsageCase{
            "SenderWithoutValue", {"--script", "FILE", "--sender"}, "--sender needs an address"},
        UsageCase{
            "ThankYouWithoutValue", {"--script", "FILE", "--thank-you"}, "--thank-you needs a URL"},
        UsageCase{"MinSecondsWithoutValue",
                  {"--script", "FILE", "--min-seconds"},
                  "--min-seconds needs a number of seconds"},
        UsageCase{"MaxLinksWithoutValue",
                  {"--script", "FILE", "--max-links"},
                  "--max-links needs a number"},
        UsageCase{"RateLimitWithoutValue",
                  {"--script", "FILE", "--rate-limit"},
                  "--rate-limit needs a number"},
        UsageCase{"StateDirWithoutValue",
                  {"--script", "FILE", "--state-dir"},
                  "--state-dir needs a folder"},
        UsageCase{"SiteWithoutValue",
                  {"--script", "FILE", "--site"},
                  "--site needs a site like https://www.example.com"},
        // The first wrong argument is the one named, before a missing --script.
        UsageCase{"SmtpWithoutValue", {"--script", "FILE", "--smtp"}, "--smtp needs a server"},
        UsageCase{"SmtpWithoutHost",
                  {"--script", "FILE", "--smtp", ":587"},
                  "--smtp needs a server: HOST or HOST:PORT"},
        UsageCase{"SmtpWithEmptyPort",
                  {"--script", "FILE", "--smtp", "smtp.example.com:"},
                  "--smtp needs a port after the colon: HOST:PORT"},
        UsageCase{"SmtpSecurityUnknown",
                  {"--script", "FILE", "--smtp", "h", "--smtp-security", "ssl"},
                  "--smtp-security takes starttls, tls or none"},
        UsageCase{"SmtpSecurityWithoutSmtp",
                  {"--script", "FILE", "--smtp-security", "tls"},
                  "--smtp-security needs --smtp"},
        UsageCase{"SmtpUserWithoutSmtp",
                  {"--script", "FILE", "--smtp-user", "site"},
                  "--smtp-user needs --smtp"},
        UsageCase{"SmtpPasswordFileWithoutSmtp",
                  {"--script", "FILE", "--smtp-password-file", "/pw"},
                  "--smtp-password-file needs --smtp"},
        UsageCase{
            "ArchiveWithoutValue", {"--script", "FILE", "--archive"}, "--archive needs a folder"},
        UsageCase{"FirstErrorWins", {"--bogus", "--to"}, "unknown argument: --bogus"},
        UsageCase{"ScriptGivenLast", {"--to", "a@b", "--script"}, "--script needs a file name"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.Label; });

TEST_F(MailvaneGenTest, HelpAndVersionPrintTheirTextOnly) {
    const std::string usage = KeptUsage();
    ASSERT_NE(usage, "") << "the kept usage text is missing";
    for (const char* flag : {"--help", "-h"}) {
        const test::RunResult r = Gen({flag, "--bogus"});
        EXPECT_EQ(r.ExitCode, 0) << flag;
        EXPECT_EQ(r.Stdout, usage) << flag;
        EXPECT_EQ(r.Stderr, "") << flag;
    }
    const test::RunResult version = Gen({"--version", "--bogus"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Stdout.rfind("mailvane-gen ", 0), 0u) << version.Stdout;
    EXPECT_EQ(version.Stdout.find('\n'), version.Stdout.size() - 1) << version.Stdout;
    EXPECT_EQ(Listing(), "");
}

TEST_F(MailvaneGenTest, HelpPrintsUsage) {
    const test::RunResult r = Gen({"--help"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout.rfind("usage: mailvane-gen --script FILE", 0), 0u) << r.Stdout;
    for (const char* flag : {"--sender ADDRESS", "--utf8", "--honeypot", "--modern",
                             "--thank-you URL", "--smtp HOST[:PORT]", "--smtp-security MODE",
                             "--smtp-user LOGIN", "--smtp-password-file PATH", "--archive DIR"}) {
        EXPECT_TRUE(Contains(r.Stdout, std::string("\n  ") + flag + " ")) << flag;
    }
    EXPECT_EQ(Listing(), "");
}

// The owner's fields through the command line: --require names them
// wherever they stand, a choice joins the field of its name given before
// it, and a choice given before its field is the build's refusal.
TEST_F(MailvaneGenTest, OwnFieldsTakeTheirChoicesAndRequiredNamesInOrder) {
    const test::RunResult built =
        Gen({"--script",       script,    "--to",    "o@example.com", "--modern", "--require",
             "email,order_no", "--field", "radio",   "topic",         "Topic",    "--option",
             "topic",          "A",       "--field", "text",          "order_no", "Order number",
             "--option",       "topic",   "B"});
    ASSERT_EQ(built.ExitCode, 0) << built.Stderr;
    EXPECT_TRUE(Contains(built.Stdout, "name=\"topic\" value=\"A\"> A</label><br>\n"
                                       "<label><input type=\"radio\" name=\"topic\" "
                                       "value=\"B\"> B</label>"));
    EXPECT_TRUE(Contains(built.Stdout, "name=\"order_no\" size=\"26\" maxlength=\"200\" "
                                       "style=\"box-sizing: border-box; max-width: 100%; font: "
                                       "inherit;\" required>"));

    const test::RunResult stray =
        Gen({"--script", script, "--to", "o@example.com", "--modern", "--option", "topic", "A",
             "--field", "radio", "topic", "Topic"});
    EXPECT_EQ(stray.ExitCode, 2);
    EXPECT_EQ(stray.Stderr, "The choice 'A' is for the field 'topic', but no field has that "
                            "name, please add the field before its choices\n");
    const test::RunResult unknown =
        Gen({"--script", script, "--to", "o@example.com", "--modern", "--require", "topic"});
    EXPECT_EQ(unknown.ExitCode, 64);
    EXPECT_TRUE(Contains(unknown.Stderr,
                         "mailvane-gen: --require takes a comma list of name,email,subject,"
                         "message\n"));
}

TEST_F(MailvaneGenTest, ListTextsPrintsEveryKeyWithItsEnglishText) {
    const test::RunResult r = Gen({"--list-texts"});
    EXPECT_EQ(r.ExitCode, 0);
    std::string expected;
    for (const TextEntry& entry : EnglishTexts())
        expected += std::string(entry.Key) + "\t" + entry.Text + "\n";
    EXPECT_EQ(r.Stdout, expected);
    EXPECT_TRUE(Contains(r.Stdout, "\nbutton_send\tsend\n"));
    EXPECT_TRUE(Contains(r.Stdout, "\nrobot_too_fast\t"));
    EXPECT_TRUE(Contains(r.Stdout, "\nkind_pdf\ta PDF file\n"));
    EXPECT_TRUE(Contains(r.Stdout, "\nfile_too_large\tThe file \"{name}\" is larger than {size}, "
                                   "the most the form takes for one file\n"));
    EXPECT_EQ(Listing(), "");
}

} // namespace
} // namespace mailvane
