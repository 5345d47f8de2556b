// The build operation against a recording host: the order of its steps,
// its two refusals, cancelling, and writing the script file.
#include "generator/FormGenerator.h"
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

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Records what the build asks of its window, in order.
class RecordingHost : public BuildHost {
public:
    BuildInputs Inputs;
    std::optional<std::string> Path;
    std::vector<std::string> Events;
    StringList View;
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
        if (Events.empty() || Events.back() != "append")
            Events.push_back("append");
        View.push_back(line);
    }
    void ShowFormCodePage() override {
        Events.push_back("page");
        ++PageShown;
    }
};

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

TEST_F(BuildTest, SingleModeBuildWritesScriptAndShowsSnippet) {
    const BuildResult result = Build(host);
    EXPECT_EQ(result.Outcome, BuildOutcome::Built);
    EXPECT_EQ(result.ScriptPath, dir.File("contact.php"));
    EXPECT_THAT(host.Events, ElementsAre("clear", "ask", "append", "page"));
    ASSERT_EQ(host.View.size(), 15u);
    EXPECT_EQ(host.View[1], R"(<form method="post" action="contact.php">)");

    const std::string bytes = test::ReadFile(dir.File("contact.php"));
    EXPECT_EQ(bytes, JoinScriptLines(BuildHandlerScript(host.Inputs)));
    // Saved as CR LF text without a byte-order mark.
    EXPECT_EQ(bytes.rfind("<?php\r\n$name=$_POST['name'];\r\n", 0), 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "}\r\n?>\r\n");
    std::size_t lineFeeds = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++lineFeeds;
            ASSERT_GT(i, 0u);
            EXPECT_EQ(bytes[i - 1], '\r') << "bare line feed at byte " << i;
        }
    }
    EXPECT_EQ(lineFeeds, 105u);
}

TEST_F(BuildTest, ChoiceModeWithoutRecipientsIsRefusedFirst) {
    host.Inputs.Mode = RecipientMode::Choice;
    host.Inputs.Require = {false, false, false, false}; // would fail the next check too
    const BuildResult result = Build(host);
    EXPECT_EQ(result.Outcome, BuildOutcome::RefusedNoRecipients);
    EXPECT_THAT(host.Events,
                ElementsAre("clear", "error:You have chossen to use a list of emails, but havn't "
                                     "put any emails in the list"));
    EXPECT_THAT(host.View, IsEmpty());
    EXPECT_FALSE(test::Exists(dir.File("contact.php")));
}

TEST_F(BuildTest, NoRequiredFieldIsRefused) {
    for (RecipientMode mode : {RecipientMode::Single, RecipientMode::Choice}) {
        host.Events.clear();
        host.Inputs.Mode = mode;
        host.Inputs.Recipients = {{"Sales", "sales@example.com"}};
        host.Inputs.Require = {false, false, false, false};
        const BuildResult result = Build(host);
        EXPECT_EQ(result.Outcome, BuildOutcome::RefusedNoValidation);
        EXPECT_THAT(host.Events,
                    ElementsAre("clear", "error:You must have at least one 'validation' ticked, "
                                         "preferbly there email address"));
        EXPECT_THAT(host.View, IsEmpty());
        EXPECT_EQ(host.PageShown, 0);
        EXPECT_FALSE(test::Exists(dir.File("contact.php")));
    }
}

TEST_F(BuildTest, OnlyMessageRequiredIsEnough) {
    host.Inputs.Require = {false, false, false, true};
    EXPECT_EQ(Build(host).Outcome, BuildOutcome::Built);
    EXPECT_THAT(test::ReadFile(dir.File("contact.php")),
                HasSubstr("if ($_POST['message'] != \"\") {\r\n"));
}

TEST_F(BuildTest, CancelLeavesViewEmptyAndShowsPage) {
    host.Path.reset();
    const BuildResult result = Build(host);
    EXPECT_EQ(result.Outcome, BuildOutcome::Cancelled);
    EXPECT_THAT(host.Events, ElementsAre("clear", "ask", "page"));
    EXPECT_THAT(host.View, IsEmpty());
    EXPECT_FALSE(test::Exists(dir.File("contact.php")));
}

TEST_F(BuildTest, ChoiceModeBuildsWithEmptySingleAddress) {
    host.Inputs.Mode = RecipientMode::Choice;
    host.Inputs.SingleAddress = "";
    host.Inputs.Recipients = {{"Sales", "sales@example.com"}, {"Press", "press@example.com"}};
    EXPECT_EQ(Build(host).Outcome, BuildOutcome::Built);
    EXPECT_EQ(host.View.size(), 21u);
    EXPECT_THAT(test::ReadFile(dir.File("contact.php")),
                HasSubstr("default:\r\n  $to=\"sales@example.com\";\r\n}\r\n \r\n"));
}

TEST_F(BuildTest, SnippetGetsOnlyTheFileNamePart) {
    // The form posts to the file that was written, whatever characters its
    // name holds besides the folder separator.
    for (const std::string name : {"my form.php", R"(price\list.php)", "c:form.php"}) {
        test::TempDir other;
        const std::string folder = other.Path() + "/site root";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        host.Path = folder + "/" + name;
        EXPECT_EQ(Build(host).Outcome, BuildOutcome::Built) << name;
        ASSERT_GE(host.View.size(), 2u);
        EXPECT_EQ(host.View[1], "<form method=\"post\" action=\"" + name + "\">");
        EXPECT_EQ(test::Run({"ls", "-A", folder}).Stdout, name + "\n");
    }
}

TEST_F(BuildTest, SecondBuildGivesIdenticalBytesAndReplacesOldFile) {
    test::WriteFile(dir.File("contact.php"), "an older, longer file that must go away entirely\n");
    host.Inputs.Mode = RecipientMode::Choice;
    host.Inputs.Recipients = {{"Sales", "sales@example.com"}};
    ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
    const std::string first = test::ReadFile(dir.File("contact.php"));
    ASSERT_EQ(Build(host).Outcome, BuildOutcome::Built);
    EXPECT_EQ(test::ReadFile(dir.File("contact.php")), first);
    EXPECT_EQ(first, JoinScriptLines(BuildHandlerScript(host.Inputs)));
}

// Ways for the script file to fail to be written, each with an existing
// file of that name where one can exist.
enum class WriteFailure { MissingFolder, ReadOnlyFolder, FileSizeLimit };

void PrintTo(WriteFailure failure, std::ostream* os) {
    *os << static_cast<int>(failure);
}

class BuildWriteFailureTest : public BuildTest,
                              public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(BuildWriteFailureTest, FileErrorNamesFileAndKeepsOldOne) {
    const std::string old = "<?php // the owner's previous script ?>\r\n";
    std::string path;
    struct rlimit savedLimit {};
    switch (GetParam()) {
    case WriteFailure::MissingFolder:
        path = dir.File("no such folder") + "/contact.php";
        break;
    case WriteFailure::ReadOnlyFolder:
        if (::geteuid() == 0)
            GTEST_SKIP() << "running as root: folder permissions do not stop root's writes";
        path = dir.File("contact.php");
        test::WriteFile(path, old);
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
        small.rlim_cur = 100;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        result = Build(host);
        ::setrlimit(RLIMIT_FSIZE, &savedLimit);
        std::signal(SIGXFSZ, previous);
    } else {
        result = Build(host);
    }
    if (GetParam() == WriteFailure::ReadOnlyFolder)
        ::chmod(dir.Path().c_str(), 0755);

    EXPECT_EQ(result.Outcome, BuildOutcome::FileError);
    EXPECT_THAT(result.ErrorMessage, HasSubstr(path));
    // The snippet was shown before the write; the page stays where it was.
    EXPECT_THAT(host.Events, ElementsAre("clear", "ask", "append"));
    EXPECT_EQ(host.View.size(), 15u);
    if (GetParam() == WriteFailure::MissingFolder) {
        EXPECT_FALSE(test::Exists(path));
    } else {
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
