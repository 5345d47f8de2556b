// SPDX-License-Identifier: MIT
// The extracted skin file: its names, its exclusive creation (a name taken
// by a file, a link or a folder moves on to the next, and nothing is
// written through a planted link), and its removal, which leaves alone
// whatever took the name later.
#include "brandedexe/SkinFile.h"

#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

namespace mailvane::test {
namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* Program;
    int N;
    const char* Expected;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) {
    return out << c.Program << " #" << c.N;
}

class SkinNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SkinNameTest, ReplacesEveryExeOrAppends) {
    const NameCase& c = GetParam();
    EXPECT_EQ(TempSkinName(c.Program, c.N), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Names, SkinNameTest,
                         testing::Values(NameCase{"prog.exe", 0, "prog.skn"},
                                         NameCase{"prog.exe", 7, "prog7.skn"},
                                         NameCase{"PROG.EXE", 3, "PROG3.skn"},
                                         NameCase{"mailvane", 0, "mailvane.skn"},
                                         NameCase{"mailvane", 10, "mailvane10.skn"},
                                         NameCase{"a.Exe.exe", 2, "a2.skn2.skn"},
                                         NameCase{"prog.exe.old", 0, "prog.skn.old"},
                                         NameCase{"prog.ex", 1, "prog.ex1.skn"}));

// What is planted at a candidate name before the skin is written.
enum class Planted { File, LinkToFile, DanglingLink, Folder };

struct TakenCase {
    const char* Label;
    std::vector<Planted> Taken; // at the first candidates, in order
};

std::ostream& operator<<(std::ostream& out, const TakenCase& c) {
    return out << c.Label;
}

class SkinCreationTest : public testing::TestWithParam<TakenCase> {};

const char kOwner[] = "owner's own bytes";

TEST_P(SkinCreationTest, MovesOnPastEveryTakenName) {
    const TakenCase& c = GetParam();
    TempDir folder;
    TempDir elsewhere;
    const std::string victim = elsewhere.File("victim");
    WriteFile(victim, kOwner);
    const std::string dangling = elsewhere.File("not-there");
    for (std::size_t n = 0; n < c.Taken.size(); ++n) {
        const std::string name = folder.File(TempSkinName("prog.exe", static_cast<int>(n)));
        std::error_code error;
        switch (c.Taken[n]) {
        case Planted::File:
            WriteFile(name, kOwner);
            break;
        case Planted::LinkToFile:
            fs::create_symlink(victim, name, error);
            break;
        case Planted::DanglingLink:
            fs::create_symlink(dangling, name, error);
            break;
        case Planted::Folder:
            fs::create_directory(name, error);
            break;
        }
        if (error)
            GTEST_SKIP() << "can't plant " << name << " here: " << error.message();
    }

    const Result<std::string> created = CreateSkinFile(folder.Path(), "prog.exe", "QWidget {}");
    ASSERT_TRUE(created) << created.ErrorMessage();
    const std::string expected =
        folder.File(TempSkinName("prog.exe", static_cast<int>(c.Taken.size())));
    EXPECT_EQ(fs::path(created.Value()), fs::path(expected));
    EXPECT_EQ(ReadFile(expected), "QWidget {}");
#ifndef _WIN32 // the mode is the folder's business on Windows
    EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    EXPECT_EQ(ReadFile(victim), kOwner) << "written through a planted link";
    EXPECT_FALSE(Exists(dangling)) << "a dangling link's target was created";
    for (std::size_t n = 0; n < c.Taken.size(); ++n) {
        if (c.Taken[n] == Planted::File) {
            EXPECT_EQ(ReadFile(folder.File(TempSkinName("prog.exe", static_cast<int>(n)))), kOwner);
        }
    }
}

const TakenCase kTakenCases[] = {
    {"free folder", {}},
    {"a file", {Planted::File}},
    {"a link to someone's file", {Planted::LinkToFile}},
    {"a dangling link", {Planted::DanglingLink}},
#ifndef _WIN32 // how CreateFileW answers for a folder is not pinned down here
    {"a folder", {Planted::Folder}},
#endif
    {"several in a row",
     {Planted::File, Planted::LinkToFile, Planted::DanglingLink, Planted::File}},
};

INSTANTIATE_TEST_SUITE_P(Candidates, SkinCreationTest, testing::ValuesIn(kTakenCases));

TEST(SkinCreation, FolderThatIsMissingIsAnErrorNamingTheFile) {
    TempDir dir;
    const std::string folder = dir.File("gone");
    const Result<std::string> created = CreateSkinFile(folder, "prog.exe", "QWidget {}");
    ASSERT_FALSE(created);
    EXPECT_NE(created.ErrorMessage().find("prog.skn"), std::string::npos) << created.ErrorMessage();
    EXPECT_FALSE(Exists(folder));
}

// What happens at the skin file's name between its creation and the
// removal.
enum class Later { Nothing, Removed, ReplacedByFile, ReplacedByLink };

struct RemoveCase {
    const char* Label;
    Later Then;
    bool Known; // the identity of the created entry was taken
    bool Removes;
};

std::ostream& operator<<(std::ostream& out, const RemoveCase& c) {
    return out << c.Label;
}

class SkinRemovalTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(SkinRemovalTest, RemovesOnlyTheFileItMade) {
    const RemoveCase& c = GetParam();
    TempDir folder;
    TempDir elsewhere;
    const Result<std::string> created = CreateSkinFile(folder.Path(), "prog", "QWidget {}");
    ASSERT_TRUE(created) << created.ErrorMessage();
    const std::string path = created.Value();
    const std::optional<platform::EntryId> id =
        c.Known ? platform::EntryIdentity(path) : std::nullopt;
    ASSERT_EQ(id.has_value(), c.Known);
    const std::string victim = elsewhere.File("victim");
    WriteFile(victim, kOwner);
    // A replacement is made beside the file and renamed over it, so it
    // can't be given the freed entry's number.
    const std::string sibling = folder.File("replacement");
    std::error_code error;
    switch (c.Then) {
    case Later::Nothing:
        break;
    case Later::Removed:
        fs::remove(path);
        break;
    case Later::ReplacedByFile:
        WriteFile(sibling, kOwner);
        fs::rename(sibling, path);
        break;
    case Later::ReplacedByLink:
        fs::create_symlink(victim, sibling, error);
        if (error)
            GTEST_SKIP() << "can't make a link here: " << error.message();
        fs::rename(sibling, path);
        break;
    }

    const Status removed = RemoveSkinFile(path, id);
    ASSERT_TRUE(removed) << removed.ErrorMessage();
    EXPECT_EQ(fs::symlink_status(path).type() == fs::file_type::not_found,
              c.Removes || c.Then == Later::Removed);
    EXPECT_EQ(ReadFile(victim), kOwner);
    if (c.Then == Later::ReplacedByFile) {
        EXPECT_EQ(ReadFile(path), kOwner);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Removal, SkinRemovalTest,
    testing::Values(RemoveCase{"its own file", Later::Nothing, true, true},
                    RemoveCase{"identity unknown", Later::Nothing, false, false},
                    RemoveCase{"already gone", Later::Removed, true, false},
                    RemoveCase{"another file took the name", Later::ReplacedByFile, true, false},
                    RemoveCase{"a link took the name", Later::ReplacedByLink, true, false}));

} // namespace
} // namespace mailvane::test
