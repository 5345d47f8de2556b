// SPDX-License-Identifier: MIT
// Tests of the path rules of both systems: roots, folder and file name
// parts, absolute paths and joining. They run on every build, so the
// Windows rules are checked on Linux too.
#include "platform/PathRules.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace mailvane::platform::paths {
namespace {

// One expected split per path and system: Folder and Name are what FolderOf and FileNameOf must
// return, and Absolute is what IsAbsolute must return.
struct PathCase {
    Rules System;
    const char* Path;
    const char* Folder;
    const char* Name;
    bool Absolute;
};

// The system is printed first so that a failing case names the rules it ran under.
std::ostream& operator<<(std::ostream& out, const PathCase& c) {
    return out << (c.System == Rules::Windows ? "windows " : "posix ") << c.Path;
}

class PathParts : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParts, SplitAfterTheRootAtTheLastSeparator) {
    const PathCase& c = GetParam();
    EXPECT_EQ(FolderOf(c.Path, c.System), c.Folder);
    EXPECT_EQ(FileNameOf(c.Path, c.System), c.Name);
    EXPECT_EQ(IsAbsolute(c.Path, c.System), c.Absolute);
}

// Short names keep each case of the tables below on one line.
constexpr Rules P = Rules::Posix;
constexpr Rules W = Rules::Windows;

// Under Posix rules a backslash and "C:" are plain characters, so such paths have folder ".".
// Under Windows rules a drive root keeps its separator, "C:mv.exe" is drive-relative and not
// absolute, a UNC root keeps the share and its trailing separator, "\mv.exe" has no drive and is
// not absolute, and mixed separators split at the last one.
INSTANTIATE_TEST_SUITE_P(
    Platform, PathParts,
    ::testing::Values(
        PathCase{P, "/opt/mv/mailvane", "/opt/mv", "mailvane", true},
        PathCase{P, "mailvane", ".", "mailvane", false},
        PathCase{P, "/mailvane", "/", "mailvane", true}, PathCase{P, "a/b/", "a/b", "", false},
        PathCase{P, "dir\\name.exe", ".", "dir\\name.exe", false},
        PathCase{P, "C:\\x.exe", ".", "C:\\x.exe", false},
        PathCase{W, "C:\\Program Files\\MV\\mv.exe", "C:\\Program Files\\MV", "mv.exe", true},
        PathCase{W, "C:/tools/mv.exe", "C:/tools", "mv.exe", true},
        PathCase{W, "C:\\mv.exe", "C:\\", "mv.exe", true},
        PathCase{W, "C:/mv.exe", "C:/", "mv.exe", true},
        PathCase{W, "C:mv.exe", "C:", "mv.exe", false},
        PathCase{W, "d:\\a/b\\c.exe", "d:\\a/b", "c.exe", true},
        PathCase{W, "\\\\server\\share\\mv.exe", "\\\\server\\share\\", "mv.exe", true},
        PathCase{W, "\\\\server\\share\\tools\\mv.exe", "\\\\server\\share\\tools", "mv.exe", true},
        PathCase{W, "//server/share/mv.exe", "//server/share/", "mv.exe", true},
        PathCase{W, "\\\\?\\C:\\long\\mv.exe", "\\\\?\\C:\\long", "mv.exe", true},
        PathCase{W, "\\mv.exe", "\\", "mv.exe", false},
        PathCase{W, "tools\\mv.exe", "tools", "mv.exe", false},
        PathCase{W, "mv.exe", ".", "mv.exe", false},
        PathCase{W, "temp0a0.exe", ".", "temp0a0.exe", false}));

// Folder and Name go into Join; Joined is the path it must return.
struct JoinCase {
    Rules System;
    const char* Folder;
    const char* Name;
    const char* Joined;
};

std::ostream& operator<<(std::ostream& out, const JoinCase& c) {
    return out << c.Folder << " + " << c.Name;
}

class PathJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(PathJoin, PutsOneSeparatorBetween) {
    EXPECT_EQ(Join(GetParam().Folder, GetParam().Name, GetParam().System), GetParam().Joined);
}

// An empty folder gives the name alone, and a folder ending in a separator or a bare drive "C:"
// gets no added separator. Join doesn't look at whether the folder is a file: "C:\mv.exe" plus
// "mv.exe" still joins.
INSTANTIATE_TEST_SUITE_P(
    Platform, PathJoin,
    ::testing::Values(JoinCase{P, "/home/u", "mv", "/home/u/mv"}, JoinCase{P, "/", "mv", "/mv"},
                      JoinCase{P, "", "mv", "mv"}, JoinCase{W, "C:\\", "mv.exe", "C:\\mv.exe"},
                      JoinCase{W, "C:", "mv.exe", "C:mv.exe"},
                      JoinCase{W, "C:\\mv.exe", "mv.exe", "C:\\mv.exe\\mv.exe"},
                      JoinCase{W, "Z:/build/", "mv.exe", "Z:/build/mv.exe"},
                      JoinCase{W, "\\\\s\\share\\", "mv.exe", "\\\\s\\share\\mv.exe"}));

// The native rules are chosen when the code is compiled. Under Posix a backslash is no separator,
// so "C:\x" is relative.
TEST(NativePathRules, AreTheOnesOfThisSystem) {
#ifdef _WIN32
    EXPECT_EQ(kNative, Rules::Windows);
    EXPECT_EQ(PathSeparator(), '\\');
    EXPECT_TRUE(IsPathSeparator('\\'));
    EXPECT_TRUE(IsAbsolutePath("C:\\x"));
#else
    EXPECT_EQ(kNative, Rules::Posix);
    EXPECT_EQ(PathSeparator(), '/');
    EXPECT_FALSE(IsPathSeparator('\\'));
    EXPECT_FALSE(IsAbsolutePath("C:\\x"));
#endif
    // '/' is a separator under both rules.
    EXPECT_TRUE(IsPathSeparator('/'));
    // Splitting a joined path and joining the parts again must give the same path.
    const std::string path = JoinPath("top", "name");
    EXPECT_EQ(JoinPath(platform::FolderOf(path), platform::FileNameOf(path)), path);
}

} // namespace
} // namespace mailvane::platform::paths
