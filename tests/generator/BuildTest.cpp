// SPDX-License-Identifier: MIT
// The build operation against a recording host: the order of its steps,
// its two refusals, cancelling, and writing the script file.
#include "SampleInputs.h"
#include "generator/FormGenerator.h"
#include "generator/KeptKeys.h"
#include "support/TestSupport.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mailvane {
namespace {

using test::ChoiceOf;
using test::SingleTo;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Records what the build asks of its window, in order.
class RecordingHost : public BuildHost {
public:
    // The inputs handed to the build each time it calls CurrentInputs.
    BuildInputs Inputs;
    // What the save dialog returns; an empty optional stands for the owner cancelling.
    std::optional<std::string> Path;
    // Each host call in order as a short tag; an error carries its message after "error:".
    std::vector<std::string> Events;
    // The snippet lines appended since the last clear.
    StringList View;
    // Counts page shows, so the tests can check that no refusal leads to the form-code page.
    int PageShown = 0;

    BuildInputs CurrentInputs() override { return Inputs; }
    void ShowError(const std::string& message) override { Events.push_back("error:" + message); }
    std::optional<std::string> AskScriptPath() override {
        Events.push_back("ask");
        return Path;
    }
    void ClearSnippetView() override {
        Events.push_back("clear");
        View.clear();
    }
    void AppendSnippetLine(const std::string& line) override {
        // A run of appends is recorded as a single "append" event, so a snippet of any length
        // appears once in Events while View keeps every line.
        if (Events.empty() || Events.back() != "append")
            Events.push_back("append");
        View.push_back(line);
    }
    void ShowFormCodePage() override {
        Events.push_back("page");
        ++PageShown;
    }
};

// The inputs with the check key the written script holds, which the
// build chose itself.
BuildInputs WithKeyOf(const std::string& script, BuildInputs in) {
    // Reads back the key the written script holds; when none is found the key is empty, and the
    // size check below reports it.
    in.CheckKey = KeptKey(script, kCheckKeyVariable).value_or("");
    EXPECT_EQ(in.CheckKey.size(), 64u) << "the script holds no check key";
    return in;
}

// Each test gets a fresh temporary folder and a host that builds a single-address form into
// contact.php in it.
class BuildTest : public ::testing::Test {
protected:
    test::TempDir dir;
    RecordingHost host;

    void SetUp() override {
        host.Inputs.SingleAddress = "owner@example.com";
        host.Path = dir.File("contact.php");
        // A stale line from an earlier build that the first step must remove.
        host.View = {"stale"};
    }
};

// A default build with one owner address and the fixture's path.
TEST_F(BuildTest, SingleModeBuildWritesScriptAndShowsSnippet) {
    const BuildResult result = Build(host);
    EXPECT_EQ(result.Outcome, BuildOutcome::Built);
    EXPECT_EQ(result.ScriptPath, dir.File("contact.php"));
    // The order a successful build keeps: clear the view, ask for the path, show the snippet, then
    // the page.
    EXPECT_THAT(host.Events, ElementsAre("clear", "ask", "append", "page"));
    // A single-address snippet has 15 lines; its second line is the form tag, posting to the bare
    // file name.
    ASSERT_EQ(host.View.size(), 15u);
    EXPECT_EQ(host.View[1], R"(<form method="post" action="contact.php">)");

    const std::string bytes = test::ReadFile(dir.File("contact.php"));
    // The key is random, so the expected bytes are built again with the key read back from the
    // file; everything else must match the generator's output exactly.
    const BuildInputs built = WithKeyOf(bytes, host.Inputs);
    EXPECT_EQ(bytes, JoinScriptLines(BuildHandlerScript(built)));
    // Saved as CR LF text without a byte-order mark.
    EXPECT_EQ(bytes.rfind("<?php\r\n$mailvane_check_key = \"", 0), 0u);
    EXPECT_NE(bytes.find("\r\n$oversize = \"\"; foreach ($_POST as "), std::string::npos);
    EXPECT_NE(bytes.find("} }\r\n$name=isset($_POST['name']) && "), std::string::npos);
    // The last 7 bytes are "}\r\n?>\r\n", so the file also ends with a line break.
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "}\r\n?>\r\n");
    // Every line feed must follow a carriage return; i > 0 is asserted first so bytes[i - 1] stays
    // in range.
    std::size_t lineFeeds = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++lineFeeds;
            ASSERT_GT(i, 0u);
            EXPECT_EQ(bytes[i - 1], '\r') << "bare line feed at byte " << i;
        }
    }
    // One line feed per generated line means every line, the last included, ends in CR LF.
    EXPECT_EQ(lineFeeds, BuildHandlerScript(built).size());
}

// What mailvane-gen turns into its exit code: every refusal, and only a
// refusal, says so.
TEST(BuildOutcomeTest, RefusedTellsARefusalFromTheOtherEnds) {
    // Refused() must be true for the Refused outcome alone; the cast to int names the failing
    // case.
    const struct {
        BuildOutcome Outcome;
        bool Refused;
    } cases[] = {
        {BuildOutcome::Built, false},
        {BuildOutcome::Refused, true},
        {BuildOutcome::Cancelled, false},
        {BuildOutcome::FileError, false},
    };
    for (const auto& c : cases) {
        BuildResult result;
        result.Outcome = c.Outcome;
        EXPECT_EQ(result.Refused(), c.Refused) << static_cast<int>(c.Outcome);
    }
}

// An empty recipient list in choice mode, checked before anything else.
TEST_F(BuildTest, ChoiceModeWithoutRecipientsIsRefusedFirst) {
    host.Inputs.Mode = RecipientMode::Choice;
    // With no flag set the required-field check would refuse too, so this shows the list check
    // comes first.
    host.Inputs.Require = {false, false, false, false}; // would fail the next check too
    const BuildResult result = Build(host);
    EXPECT_EQ(result.Outcome, BuildOutcome::Refused);
    // The view is cleared before any check; after the one error nothing follows, so the save
    // dialog never opens.
    EXPECT_THAT(host.Events,
                ElementsAre("clear", "error:You have chossen to use a list of emails, but havn't "
                                     "put any emails in the list"));
    // The stale line SetUp put in is gone, because the clear step ran before the refusal.
    EXPECT_THAT(host.View, IsEmpty());
    EXPECT_FALSE(test::Exists(dir.File("contact.php")));
}

TEST_F(BuildTest, NoRequiredFieldIsRefused) {
    // The same refusal in both modes; Events is cleared per round so ElementsAre sees only this
    // build, and the list is filled so choice mode gets past the list check.
    for (RecipientMode mode : {RecipientMode::Single, RecipientMode::Choice}) {
        host.Events.clear();
        host.Inputs.Mode = mode;
        host.Inputs.Recipients = {{"Sales", "sales@example.com"}};
        host.Inputs.Require = {false, false, false, false};
        const BuildResult result = Build(host);
        EXPECT_EQ(result.Outcome, BuildOutcome::Refused);
        EXPECT_THAT(host.Events,
                    ElementsAre("clear", "error:You must have at least one 'validation' ticked, "
                                         "preferbly there email address"));
        EXPECT_THAT(host.View, IsEmpty());
        EXPECT_EQ(host.PageShown, 0);
        EXPECT_FALSE(test::Exists(dir.File("contact.php")));
    }
}

TEST_F(BuildTest, OnlyMessageRequiredIsEnough) {
    // Only the fourth flag is set; the script then guards sending on the message alone.
    host.Inputs.Require = {false, false, false, true};
    EXPECT_EQ(Build(host).Outcome, BuildOutcome::Built);
    EXPECT_THAT(test::ReadFile(dir.File("contact.php")), HasSubstr("if ($message != \"\") {\r\n"));
}

TEST_F(BuildTest, CancelLeavesViewEmptyAndShowsPage) {
    // An empty path means the dialog was cancelled: the page is still shown, but no snippet and no
    // file.
    host.Path.reset();
    const BuildResult result = Build(host);
    EXPECT_EQ(result.Outcome, BuildOutcome::Cancelled);
    EXPECT_THAT(host.Events, ElementsAre("clear", "ask", "page"));
    EXPECT_THAT(host.View, IsEmpty());
    EXPECT_FALSE(test::Exists(dir.File("contact.php")));
}

// Choice mode does not need the single address, so an empty one still builds.
TEST_F(BuildTest, ChoiceModeBuildsWithEmptySingleAddress) {
    host.Inputs.Mode = RecipientMode::Choice;
    host.Inputs.SingleAddress = "";
    host.Inputs.Recipients = {{"Sales", "sales@example.com"}, {"Press", "press@example.com"}};
    EXPECT_EQ(Build(host).Outcome, BuildOutcome::Built);
    // Two recipients give 21 snippet lines against the 15 of a single address.
    EXPECT_EQ(host.View.size(), 21u);
    // The script's default branch sends to the first recipient in the list.
    EXPECT_THAT(test::ReadFile(dir.File("contact.php")),
                HasSubstr("default:\r\n  $to=\"sales@example.com\";\r\n}\r\n \r\n"));
}

TEST_F(BuildTest, SnippetGetsOnlyTheFileNamePart) {
    // The form posts to the file that was written, whatever characters its
    // name holds besides the folder separator.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"my form.php", "my%20form.php"},
        {R"(price\list.php)", "price%5Clist.php"},
        {"c:form.php", "c%3Aform.php"},
        {"a#b.php", "a%23b.php"},
    };
    // Each file goes into a folder whose name holds a space; the action holds only the file name,
    // percent-encoded (space %20, backslash %5C, colon %3A, hash %23), never the folder.
    for (const auto& [name, action] : names) {
        test::TempDir other;
        const std::string folder = other.Path() + "/site root";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        host.Path = folder + "/" + name;
        EXPECT_EQ(Build(host).Outcome, BuildOutcome::Built) << name;
        ASSERT_GE(host.View.size(), 2u);
        EXPECT_EQ(host.View[1], "<form method=\"post\" action=\"" + action + "\">");
        // ls -A shows exactly one entry, the name unencoded, so the encoding is only in the action
        // and nothing else is left in the folder.
        EXPECT_EQ(test::Run({"ls", "-A", folder}).Stdout, name + "\n");
    }
}

TEST_F(BuildTest, SecondBuildGivesIdenticalBytesAndReplacesOldFile) {
    // A longer file already there; the build must replace it whole, leaving no tail of the old
    // bytes.
    test::WriteFile(dir.File("contact.php"), "an older, longer file that must go away entirely\n");
    host.Inputs.Mode = RecipientMode::Choice;
    host.Inputs.Recipients = {{"Sales", "sales@example.com"}};
    ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
    const std::string first = test::ReadFile(dir.File("contact.php"));
    ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
    // The rebuild keeps the key the first build wrote, so the same inputs give the same bytes.
    EXPECT_EQ(test::ReadFile(dir.File("contact.php")), first);
    EXPECT_EQ(first, JoinScriptLines(BuildHandlerScript(WithKeyOf(first, host.Inputs))));
}

// The check key: new for a new script, from the host's random source; the
// one the replaced script holds on a rebuild, whatever else changed; new
// again where the old file holds none (or a damaged one).
TEST_F(BuildTest, CheckKeyIsNewForANewScriptAndKeptByARebuild) {
    // A first build in a new place, which makes a new 64-character key.
    ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
    const std::string first =
        KeptKey(test::ReadFile(dir.File("contact.php")), kCheckKeyVariable).value_or("");
    ASSERT_EQ(first.size(), 64u);

    // Another setting changes; the rebuild keeps the old key but carries the new prefix.
    host.Inputs.SubjectPrefix = "[other]";
    ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
    const std::string rebuilt = test::ReadFile(dir.File("contact.php"));
    EXPECT_EQ(KeptKey(rebuilt, kCheckKeyVariable), first);
    EXPECT_NE(rebuilt.find("[other]"), std::string::npos);

    // A path with no file yet, so the build makes a new key that differs from the first.
    host.Path = dir.File("second.php");
    ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
    const std::optional<std::string> second =
        KeptKey(test::ReadFile(dir.File("second.php")), kCheckKeyVariable);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, first);

    // An old file whose key is too short, or that is no script at all, gets a fresh 64-character
    // key, neither "abc" nor the one second.php held before.
    for (const char* old : {"<?php\r\n$mailvane_check_key = \"abc\";\r\n", "no script\n"}) {
        test::WriteFile(dir.File("second.php"), old);
        ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
        const std::optional<std::string> fresh =
            KeptKey(test::ReadFile(dir.File("second.php")), kCheckKeyVariable);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->size(), 64u);
        EXPECT_NE(*fresh, *second);
        EXPECT_NE(*fresh, "abc");
    }
}

// A host's own random source makes the key; one that fails stops the
// build as a file error, leaving no script.
class FixedRandomHost : public RecordingHost {
public:
    // When set, RandomBytes gives an error instead of bytes.
    bool Fail = false;
    Result<std::string> RandomBytes(std::size_t count) override {
        if (Fail)
            return Error{"no random bytes"};
        // Every byte is '\x11', so the key the build makes is fixed and can be compared.
        return std::string(count, '\x11');
    }
};

TEST(BuildRandomSourceTest, TheHostsSourceMakesTheKey) {
    test::TempDir dir;
    FixedRandomHost host;
    host.Inputs.SingleAddress = "owner@example.com";
    host.Path = dir.File("contact.php");
    ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
    // With every byte at 0x11, the key comes out as 64 '1' characters.
    EXPECT_EQ(KeptKey(test::ReadFile(dir.File("contact.php")), kCheckKeyVariable),
              std::string(64, '1'));
    host.Fail = true;
    host.Path = dir.File("other.php");
    const BuildResult result = Build(host);
    // A failing random source ends the build as a file error carrying the source's message, and
    // the new path gets no file.
    EXPECT_EQ(result.Outcome, BuildOutcome::FileError);
    EXPECT_EQ(result.ErrorMessage, "no random bytes");
    EXPECT_FALSE(test::Exists(dir.File("other.php")));
}

// Owner values the build refuses before it asks for a path, and values
// next to them that it must let through.
struct OwnerRefusalCase {
    // Names the instantiated test and is what PrintTo shows for a failing case.
    const char* Label;
    BuildInputs Inputs;
    BuildOutcome Outcome;
    std::string Message; // empty when the build goes through
};

// Makes gtest print only the label rather than the raw bytes of the struct.
void PrintTo(const OwnerRefusalCase& c, std::ostream* os) {
    *os << c.Label;
}

// The expected refusal for a control character: the field's description, then its value with
// control characters written as escapes.
std::string ControlMessage(const std::string& what, const std::string& shown) {
    return what + " '" + shown +
           "' holds a control character (a line break, tab or the like), please take it out";
}

class OwnerRefusalTest : public BuildTest,
                         public ::testing::WithParamInterface<OwnerRefusalCase> {};

// A case that goes through must show all four steps and a written file; a refused one must show
// only clear and its error, no dialog, snippet, page or file, with the same message in the result.
TEST_P(OwnerRefusalTest, RefusedBeforeTheSaveDialog) {
    const OwnerRefusalCase& c = GetParam();
    host.Inputs = c.Inputs;
    const BuildResult result = Build(host);
    EXPECT_EQ(result.Outcome, c.Outcome);
    if (c.Message.empty()) {
        EXPECT_THAT(host.Events, ElementsAre("clear", "ask", "append", "page"));
        EXPECT_TRUE(test::Exists(dir.File("contact.php")));
        return;
    }
    EXPECT_THAT(host.Events, ElementsAre("clear", "error:" + c.Message));
    EXPECT_EQ(result.ErrorMessage, c.Message);
    EXPECT_THAT(host.View, IsEmpty());
    EXPECT_EQ(host.PageShown, 0);
    EXPECT_FALSE(test::Exists(dir.File("contact.php")));
}

// A one-entry list that passes every check, shared by the choice-mode cases.
const std::vector<Recipient> kFine = {{"Sales", "sales@example.com"}};

// The cases show which check wins: an empty address before a bad prefix, the address before the
// prefix, a recipient address before prefix and name, the prefix before a recipient name. Expected
// values write \n, \r, \t and \xNN for other control bytes, NUL and DEL included; bytes from 0x80
// up count as no control character.
INSTANTIATE_TEST_SUITE_P(
    Owner, OwnerRefusalTest,
    ::testing::Values(
        OwnerRefusalCase{"EmptySingleAddress", SingleTo(""), BuildOutcome::Refused,
                         "You have chosen to use a single address, but the address is empty "
                         "(''), please type one in"},
        OwnerRefusalCase{"EmptyAddressBeforeABadPrefix", SingleTo("", "[a\nb]"),
                         BuildOutcome::Refused, kEmptyAddressMessage},
        // A blank is no address either, but it isn't empty.
        OwnerRefusalCase{"BlankSingleAddressIsNotEmpty", SingleTo(" "), BuildOutcome::Refused,
                         "The single address ' ' is empty, please give an address such as "
                         "owner@example.com"},
        OwnerRefusalCase{"LineBreakInSingleAddress", SingleTo("owner\na b@example.com"),
                         BuildOutcome::Refused,
                         ControlMessage("The single address", "owner\\na b@example.com")},
        OwnerRefusalCase{"CarriageReturnTabNulDeleteInSingleAddress",
                         SingleTo(std::string("a\r\t\0\x7F\x1F@x", 8)), BuildOutcome::Refused,
                         ControlMessage("The single address", R"(a\r\t\x00\x7F\x1F@x)")},
        OwnerRefusalCase{"AddressBeforePrefix", SingleTo("a\tb@example.com", "[web\r\nform]"),
                         BuildOutcome::Refused,
                         ControlMessage("The single address", R"(a\tb@example.com)")},
        OwnerRefusalCase{"LineBreakInPrefix", SingleTo("owner@example.com", "[web\r\nBcc: x]"),
                         BuildOutcome::Refused,
                         ControlMessage("The subject prefix", R"([web\r\nBcc: x])")},
        OwnerRefusalCase{"EightBitTextIsNoControlCharacter",
                         SingleTo("owner@caf\xE9.example", "[\xA0\x80\xFF]"), BuildOutcome::Built,
                         ""},
        OwnerRefusalCase{
            "RecipientAddress",
            ChoiceOf({{"Sales", "sales@example.com"}, {"Press", "press\n@example.com"}}),
            BuildOutcome::Refused,
            ControlMessage("The recipient email address", R"(press\n@example.com)")},
        OwnerRefusalCase{
            "RecipientAddressBeforePrefixAndName",
            ChoiceOf({{"Sa\x01les", "sales@example.com"}, {"P", "p\x02@example.com"}}, "\x03"),
            BuildOutcome::Refused,
            ControlMessage("The recipient email address", R"(p\x02@example.com)")},
        OwnerRefusalCase{"PrefixBeforeRecipientName",
                         ChoiceOf({{"Sa\x01les", "s@example.com"}}, "\x03"), BuildOutcome::Refused,
                         ControlMessage("The subject prefix", R"(\x03)")},
        OwnerRefusalCase{
            "RecipientNameAfterNormalising",
            ChoiceOf({{"Sales", "s@example.com"}, {" \tVertical\x0Btab\n", "v@example.com"}}),
            BuildOutcome::Refused, ControlMessage("The recipient name", R"(Vertical\x0Btab)")},
        // Tabs and line breaks in a name are whitespace the browser turns
        // into spaces, so the name itself is fine.
        OwnerRefusalCase{"WhitespaceInRecipientNameIsNormalisedNotRefused",
                         ChoiceOf({{"\tDou\r\n ble\f", "d@example.com"}}), BuildOutcome::Built, ""},
        // Only the values of the mode in use are checked.
        OwnerRefusalCase{"ChoiceModeIgnoresTheSingleAddress",
                         [] {
                             // A control character in the single address, which choice mode does
                             // not use.
                             BuildInputs in = ChoiceOf(kFine);
                             in.SingleAddress = "a\nb";
                             return in;
                         }(),
                         BuildOutcome::Built, ""},
        OwnerRefusalCase{"ChoiceModeBuildsWithEmptySingleAddress", ChoiceOf(kFine),
                         BuildOutcome::Built, ""},
        OwnerRefusalCase{"SingleModeIgnoresTheRecipients",
                         [] {
                             // Bad recipients, which single mode does not use.
                             BuildInputs in = SingleTo("owner@example.com");
                             in.Recipients = {{"a\x01", "b\n"}};
                             return in;
                         }(),
                         BuildOutcome::Built, ""}),
    [](const ::testing::TestParamInfo<OwnerRefusalCase>& info) { return info.param.Label; });

// Empty address with no required field gives the required-field refusal; an empty list with a bad
// prefix gives the empty-list refusal.
TEST_F(BuildTest, SettingsRefusalsComeBeforeOwnerValues) {
    host.Inputs = SingleTo("");
    host.Inputs.Require = {false, false, false, false};
    EXPECT_EQ(Build(host).Outcome, BuildOutcome::Refused);
    host.Inputs = ChoiceOf({}, "a\nb");
    EXPECT_EQ(Build(host).Outcome, BuildOutcome::Refused);
    EXPECT_THAT(host.Events, ElementsAre("clear", std::string("error:") + kNoValidationMessage,
                                         "clear", std::string("error:") + kNoRecipientsMessage));
}

// Each refusal names the setting it is about, so the window can show it;
// a build that goes through names none.
TEST_F(BuildTest, RefusalsNameTheSettingTheyAreAbout) {
    // Each lambda makes valid single-address inputs with one option set; withRobots takes a
    // pointer to a string member of RobotOptions, so one lambda serves four options.
    const auto withDelivery = [](const char* sender, const char* page) {
        BuildInputs in = SingleTo("owner@example.com");
        in.Delivery.SenderAddress = sender;
        in.Delivery.ThankYouUrl = page;
        return in;
    };
    BuildInputs noFlags = SingleTo("owner@example.com");
    noFlags.Require = {false, false, false, false};
    const auto withRobots = [](std::string RobotOptions::*option, const char* value) {
        BuildInputs in = SingleTo("owner@example.com");
        in.Robots.*option = value;
        return in;
    };
    const struct {
        const char* Label;
        BuildInputs Inputs;
        InputField Field;
    } cases[] = {
        {"empty list", ChoiceOf({}), InputField::RecipientList},
        {"no field required", noFlags, InputField::RequiredFields},
        {"empty single address", SingleTo(""), InputField::SingleAddress},
        {"control in single address", SingleTo("a\nb@example.com"), InputField::SingleAddress},
        {"control in recipient address", ChoiceOf({{"Sales", "s\t@example.com"}}),
         InputField::RecipientAddress},
        {"control in prefix", SingleTo("owner@example.com", "[a\nb]"), InputField::SubjectPrefix},
        {"control in recipient name", ChoiceOf({{"Sa\x01les", "s@example.com"}}),
         InputField::RecipientName},
        {"sender address", withDelivery("no address", ""), InputField::SenderAddress},
        {"thank-you page", withDelivery("", "thanks html"), InputField::ThankYouUrl},
        {"sender before thank-you page", withDelivery("no address", "thanks html"),
         InputField::SenderAddress},
        {"least seconds", withRobots(&RobotOptions::MinSeconds, "a day"), InputField::MinSeconds},
        {"most links", withRobots(&RobotOptions::MaxLinks, "-1"), InputField::MaxLinks},
        {"hourly limit", withRobots(&RobotOptions::RateLimit, "5x"), InputField::RateLimit},
        {"counters folder", withRobots(&RobotOptions::StateDir, "state"), InputField::StateFolder},
        {"built", SingleTo("owner@example.com"), InputField::None},
    };
    // The result names the setting of its refusal, and Refused() is true exactly when a field is
    // named; a build that goes through names InputField::None.
    for (const auto& c : cases) {
        host.Inputs = c.Inputs;
        const BuildResult result = Build(host);
        EXPECT_EQ(result.Field, c.Field) << c.Label;
        EXPECT_EQ(result.Refused(), c.Field != InputField::None) << c.Label;
    }
}

// A refusal of a recipient's name or address names the entry it is about,
// so the window can open the list on it.
TEST(RefusedRecipientTest, NamesTheEntryTheRefusalIsAbout) {
    // Entry is the zero-based index of the refused recipient; RefusedRecipient gives it for
    // refusals about a recipient and nothing otherwise.
    const struct {
        const char* Label;
        std::vector<Recipient> List;
        std::optional<std::size_t> Entry;
    } cases[] = {
        {"first address refused", {{"Sales", "service mysite.example"}, {"B", "b@example.com"}}, 0},
        {"third address refused",
         {{"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@@example.com"}},
         2},
        {"name with a control", {{"A", "a@example.com"}, {"B\x01", "b@example.com"}}, 1},
        {"blank name", {{"A", "a@example.com"}, {"  ", "b@example.com"}}, 1},
        {"empty address", {{"A", "a@example.com"}, {"B", ""}}, 1},
        {"the later of two equal names",
         {{"Sales", "a@example.com"}, {"B", "b@example.com"}, {" Sales ", "c@example.com"}},
         2},
        {"a local part not in ASCII",
         {{"A", "a@example.com"}, {"B", "j\xC3\xB6rg@example.com"}},
         1},
        {"none refused", {{"A", "a@example.com"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const BuildInputs in = ChoiceOf(c.List);
        const std::optional<Refusal> refusal = FirstRefusal(in);
        EXPECT_EQ(refusal.has_value(), c.Entry.has_value()) << c.Label;
        if (!refusal)
            continue;
        EXPECT_EQ(RefusedRecipient(in, *refusal), c.Entry) << c.Label;
    }
    // Refusals of anything else name no entry.
    BuildInputs noFlags = ChoiceOf({{"A", "a b"}});
    noFlags.Require = {false, false, false, false};
    const std::optional<Refusal> flags = FirstRefusal(noFlags);
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->Field, InputField::RequiredFields);
    EXPECT_FALSE(RefusedRecipient(noFlags, *flags));
}

// Ways for the script file to fail to be written, each with an existing
// file of that name where one can exist.
enum class WriteFailure { MissingFolder, ReadOnlyFolder, FileSizeLimit };

// Prints the enum's number for a failing case.
void PrintTo(WriteFailure failure, std::ostream* os) {
    *os << static_cast<int>(failure);
}

class BuildWriteFailureTest : public BuildTest,
                              public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(BuildWriteFailureTest, FileErrorNamesFileAndKeepsOldOne) {
    const std::string old = "<?php // the owner's previous script ?>\r\n";
    std::string path;
    // Zero-initialised; filled only for the file-size case and restored right after the build.
    struct rlimit savedLimit {};
    switch (GetParam()) {
    case WriteFailure::MissingFolder:
        path = dir.File("no such folder") + "/contact.php";
        break;
    case WriteFailure::ReadOnlyFolder:
        // Root ignores folder permission bits, so this case could not fail and is skipped.
        if (::geteuid() == 0)
            GTEST_SKIP() << "running as root: folder permissions do not stop root's writes";
        path = dir.File("contact.php");
        test::WriteFile(path, old);
        // With the folder at 0555 the old file stays, but no entry in the folder can be created or
        // removed.
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
        break;
    case WriteFailure::FileSizeLimit:
        // A file-size limit smaller than the script makes the write fail
        // whoever runs the test.
        path = dir.File("contact.php");
        test::WriteFile(path, old);
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
        break;
    }
    host.Path = path;

    BuildResult result;
    if (GetParam() == WriteFailure::FileSizeLimit) {
        struct rlimit small = savedLimit;
        // A limit of 100 bytes is smaller than any script; with SIGXFSZ ignored, going past it
        // makes the write fail with an error instead of the signal ending the test process.
        small.rlim_cur = 100;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        result = Build(host);
        ::setrlimit(RLIMIT_FSIZE, &savedLimit);
        std::signal(SIGXFSZ, previous);
    } else {
        result = Build(host);
    }
    // The folder is made writable again once the build is done.
    if (GetParam() == WriteFailure::ReadOnlyFolder)
        ::chmod(dir.Path().c_str(), 0755);

    EXPECT_EQ(result.Outcome, BuildOutcome::FileError);
    EXPECT_THAT(result.ErrorMessage, HasSubstr(path));
    // The snippet was shown before the write; the page stays where it was.
    EXPECT_THAT(host.Events, ElementsAre("clear", "ask", "append"));
    // The 15 lines of the single-address snippet are still in the view.
    EXPECT_EQ(host.View.size(), 15u);
    if (GetParam() == WriteFailure::MissingFolder) {
        // With no folder there is no file to keep, and none is made.
        EXPECT_FALSE(test::Exists(path));
    } else {
        // The old bytes are unchanged.
        EXPECT_EQ(test::ReadFile(path), old);
        // No half-written sibling left behind.
        EXPECT_EQ(test::Run({"ls", "-A", dir.Path()}).Stdout, "contact.php\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Write, BuildWriteFailureTest,
                         ::testing::Values(WriteFailure::MissingFolder,
                                           WriteFailure::ReadOnlyFolder,
                                           WriteFailure::FileSizeLimit),
                         [](const ::testing::TestParamInfo<WriteFailure>& info) {
                             // Gives each instance a readable name; "Unknown" is only reached for
                             // a value outside the enum.
                             switch (info.param) {
                             case WriteFailure::MissingFolder:
                                 return "MissingFolder";
                             case WriteFailure::ReadOnlyFolder:
                                 return "ReadOnlyFolder";
                             case WriteFailure::FileSizeLimit:
                                 return "FileSizeLimit";
                             }
                             return "Unknown";
                         });

} // namespace
} // namespace mailvane
