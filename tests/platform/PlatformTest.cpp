// SPDX-License-Identifier: MIT
// Tests of the operating-system services: atomic and exclusive writes,
// the read-only attribute, starting programs, and the small queries.
#include "platform/Platform.h"

#include "support/SelfImageProcess.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mailvane {
namespace {

using test::FolderEntries;
using test::IdentityOf;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The explicit length 6 keeps the embedded zero bytes; without it the string would end after "x".
// Writing it checks that the file writes don't stop at the first zero byte.
const std::string kZeros("x\0y\0\0z", 6);

// Exit code of a forked child that could not set up its mount namespace.
constexpr int kNoNamespace = 77;

// Compared below with bare permission values such as 0640.
unsigned ModeOf(const std::string& path) {
    return IdentityOf(path).Mode;
}

// The umask can be read only by setting it, so it is set to 0 and put back at once. With a umask
// of 022, 0666 & ~022 gives 0644.
unsigned DefaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is saved before anything changes. A null value unsets the variable for the
    // object's life.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it was not set before. A variable that
    // was set but empty comes back empty, since getenv returned non-null for it.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A first write gets the mode a new file would get, a replacement keeps the mode set since (0640),
// and an explicit mode (0750) wins. Only script.php is left, so no temporary sibling remains.
TEST(WriteFileAtomically, CreatesWithTheDefaultModeAndReplacesKeepingTheOldMode) {
    TempDir dir;
    const std::string path = dir.File("script.php");
    ASSERT_TRUE(platform::WriteFileAtomically(path, kZeros));
    EXPECT_EQ(ReadFile(path), kZeros);
    EXPECT_EQ(ModeOf(path), DefaultFileMode());

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(platform::WriteFileAtomically(path, "second"));
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_EQ(ModeOf(path), 0640u);

    ASSERT_TRUE(platform::WriteFileAtomically(path, "third", 0750));
    EXPECT_EQ(ReadFile(path), "third");
    EXPECT_EQ(ModeOf(path), 0750u);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"script.php"});
}

// The link's target is relative, so it resolves in the link's own folder. The link must still be a
// link afterwards, and the target must get the new content while keeping 0600.
TEST(WriteFileAtomically, ReplacesTheTargetOfALinkAndKeepsTheLink) {
    TempDir dir;
    WriteFile(dir.File("real"), "old");
    ASSERT_EQ(::chmod(dir.File("real").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real", dir.File("link").c_str()), 0);
    ASSERT_TRUE(platform::WriteFileAtomically(dir.File("link"), "new"));
    struct stat info {};
    ASSERT_EQ(::lstat(dir.File("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFile(dir.File("real")), "new");
    EXPECT_EQ(ModeOf(dir.File("real")), 0600u);
}

// The error message must name the path that was asked for.
TEST(WriteFileAtomically, ReportsAMissingFolderByName) {
    TempDir dir;
    const std::string path = dir.File("no/such/file");
    const Status written = platform::WriteFileAtomically(path, "x");
    ASSERT_FALSE(written);
    EXPECT_NE(written.ErrorMessage().find(path), std::string::npos) << written.ErrorMessage();
}

struct FailureCase {
    const char* Label;
    // True makes the folder immutable; false makes the file itself immutable.
    bool ImmutableFolder; // else the file itself is immutable
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.Label;
}

class AtomicWriteFailure : public ::testing::TestWithParam<FailureCase> {};

// The identity taken before the write is compared afterwards, so the file can't have been replaced
// by another one with the same content.
TEST_P(AtomicWriteFailure, KeepsTheOldFileWholeAndLeavesNoSibling) {
    TempDir dir;
    const std::string path = dir.File("program");
    WriteFile(path, kZeros);
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    const test::FileIdentity before = IdentityOf(path);
    // Root ignores permission bits, so the immutable attribute stands in
    // for a location that can't be written.
    test::ImmutableFlag immutable(GetParam().ImmutableFolder ? dir.Path() : path);
    // When ImmutableFlag reports a failure the attribute was not set, and the test is skipped
    // instead of failing.
    if (!immutable.Failure().empty())
        GTEST_SKIP() << "the immutable attribute is not available: " << immutable.Failure();

    // 1 MiB of new content, so a write that fails partway would leave a visible difference.
    const Status written = platform::WriteFileAtomically(path, std::string(1 << 20, 'n'));
    EXPECT_FALSE(written);
    EXPECT_NE(written.ErrorMessage().find(path), std::string::npos) << written.ErrorMessage();
    EXPECT_EQ(ReadFile(path), kZeros);
    EXPECT_EQ(IdentityOf(path), before);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"program"});
}

INSTANTIATE_TEST_SUITE_P(Platform, AtomicWriteFailure,
                         ::testing::Values(FailureCase{"rename over the file refused", false},
                                           FailureCase{"folder refuses new files", true}));

// Exit codes of the child that fills a small file system.
constexpr int kWriteSucceeded = 1;
// Exit 0 means that every check in the child held.
constexpr int kOldFileChanged = 2;
constexpr int kSiblingLeft = 3;

// The fork keeps the mount namespace change inside the child. The child ends with _exit, which
// skips the exit handlers and static destructors it shares with the test runner.
TEST(WriteFileAtomically, FullDiskLeavesTheOldFileWhole) {
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A 256 KiB file system, seen only by this child, holds the old
        // file but not the old and the new one side by side.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=256k") != 0)
            ::_exit(kNoNamespace);
        // The old file takes 100 KiB and fits, but old plus new is 100 + 200 = 300 KiB, more than
        // 256 KiB, so the new file can't be written beside the old one.
        const std::string path = dir.File("script.php");
        const std::string old(100 * 1024, 'o');
        // If even the old file can't be written, the setup failed, and the parent skips the test.
        if (!platform::WriteFileAtomically(path, old))
            ::_exit(kNoNamespace);
        if (platform::WriteFileAtomically(path, std::string(200 * 1024, 'n')))
            ::_exit(kWriteSucceeded);
        const Result<std::string> now = platform::ReadWholeFile(path);
        if (!now || now.Value() != old)
            ::_exit(kOldFileChanged);
        ::_exit(FolderEntries(dir.Path()).size() == 1 ? 0 : kSiblingLeft);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace)
        GTEST_SKIP() << "no private mount namespace with a small tmpfs here "
                        "(needs root or CAP_SYS_ADMIN)";
    // Each named exit code gets its own message; the final EXPECT_EQ catches any other code.
    EXPECT_NE(WEXITSTATUS(status), kWriteSucceeded) << "the write did not report the full disk";
    EXPECT_NE(WEXITSTATUS(status), kOldFileChanged) << "the old file was changed";
    EXPECT_NE(WEXITSTATUS(status), kSiblingLeft) << "a sibling file was left behind";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Result<bool> is true when the file was created, and the file gets mode 0600.
TEST(CreateFileExclusive, CreatesANewFileWithTheModeGiven) {
    TempDir dir;
    const Result<bool> created = platform::CreateFileExclusive(dir.File("skin.skn"), kZeros);
    ASSERT_TRUE(created) << created.ErrorMessage();
    EXPECT_TRUE(created.Value());
    EXPECT_EQ(ReadFile(dir.File("skin.skn")), kZeros);
    EXPECT_EQ(ModeOf(dir.File("skin.skn")), 0600u);
}

// Link makes the name a symbolic link to the target; LinkTargetExists controls whether that target
// exists.
struct TakenCase {
    const char* Label;
    bool Link;
    bool LinkTargetExists;
};

std::ostream& operator<<(std::ostream& out, const TakenCase& c) {
    return out << c.Label;
}

class ExclusiveCreateRefuses : public ::testing::TestWithParam<TakenCase> {};

// A taken name is a success with the value false, not an error.
TEST_P(ExclusiveCreateRefuses, ANameThatIsTaken) {
    const TakenCase& c = GetParam();
    TempDir dir;
    const std::string name = dir.File("skin.skn");
    const std::string target = dir.File("victim");
    if (c.LinkTargetExists)
        WriteFile(target, "precious");
    if (c.Link) {
        ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
    } else {
        WriteFile(name, "precious");
    }

    const Result<bool> created = platform::CreateFileExclusive(name, "planted");
    ASSERT_TRUE(created) << created.ErrorMessage();
    EXPECT_FALSE(created.Value());
    // For a link, reading the name reads through to the target, so the name's own content is
    // checked only when it is a plain file.
    if (!c.Link) {
        EXPECT_EQ(ReadFile(name), "precious");
    }
    if (c.LinkTargetExists) {
        EXPECT_EQ(ReadFile(target), "precious");
    } else {
        // A dangling link must not be followed to create its target.
        EXPECT_FALSE(test::Exists(target)) << "a dangling link was written through";
    }
}

INSTANTIATE_TEST_SUITE_P(Platform, ExclusiveCreateRefuses,
                         ::testing::Values(TakenCase{"existing file", false, true},
                                           TakenCase{"link to a file", true, true},
                                           TakenCase{"dangling link", true, false}));

// A missing folder is an error, unlike a taken name, which gives false.
TEST(CreateFileExclusive, ReportsAMissingFolder) {
    TempDir dir;
    EXPECT_FALSE(platform::CreateFileExclusive(dir.File("no/skin.skn"), "x"));
}

struct ModeCase {
    unsigned Mode;
    bool ReadOnly;
};

std::ostream& operator<<(std::ostream& out, const ModeCase& c) {
    return out << "mode " << std::oct << c.Mode << std::dec;
}

class ReadOnlyAttribute : public ::testing::TestWithParam<ModeCase> {};

// Read-only means no write bit for owner, group or other. Flipping off adds only the owner write
// bit: 0444 becomes 0644 and 0000 becomes 0200.
TEST_P(ReadOnlyAttribute, MeansNoWriteBitAtAllAndCanBeFlippedOff) {
    TempDir dir;
    const std::string path = dir.File("program");
    WriteFile(path, "x");
    ASSERT_EQ(::chmod(path.c_str(), GetParam().Mode), 0);
    EXPECT_EQ(platform::HasReadOnlyAttribute(path), GetParam().ReadOnly);
    ASSERT_TRUE(platform::FlipReadOnlyOff(path));
    EXPECT_FALSE(platform::HasReadOnlyAttribute(path));
    EXPECT_EQ(ModeOf(path), GetParam().Mode | 0200u);
}

// 0464 and 0446 carry a group or other write bit, so they don't count as read-only.
INSTANTIATE_TEST_SUITE_P(Platform, ReadOnlyAttribute,
                         ::testing::Values(ModeCase{0444, true}, ModeCase{0555, true},
                                           ModeCase{0000, true}, ModeCase{0644, false},
                                           ModeCase{0755, false}, ModeCase{0464, false},
                                           ModeCase{0446, false}));

// A missing file is neither read-only nor something whose attribute can be flipped.
TEST(ReadOnlyAttribute, MissingFileIsNotReadOnlyAndCantBeFlipped) {
    TempDir dir;
    EXPECT_FALSE(platform::HasReadOnlyAttribute(dir.File("absent")));
    EXPECT_FALSE(platform::FlipReadOnlyOff(dir.File("absent")));
}

// Child exit codes of the read-only mount check.
constexpr int kNotDetected = 1;
constexpr int kFlipSucceeded = 2;
constexpr int kStillWritable = 3;

// The file has mode 0755, but the mount refuses writes, so it must read as read-only, and flipping
// must fail.
TEST(ReadOnlyAttribute, FileOnAReadOnlyMountStaysReadOnly) {
    TempDir dir;
    const std::string path = dir.File("program");
    WriteFile(path, "x");
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // A bind mount takes the read-only flag only on a remount, hence the bind followed by a second
    // mount call.
    if (child == 0) {
        // Only this child sees the read-only mount.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dir.Path().c_str(), dir.Path().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir.Path().c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                    nullptr) != 0)
            ::_exit(kNoNamespace);
        if (!platform::HasReadOnlyAttribute(path))
            ::_exit(kNotDetected);
        if (platform::FlipReadOnlyOff(path))
            ::_exit(kFlipSucceeded);
        ::_exit(platform::HasReadOnlyAttribute(path) ? 0 : kStillWritable);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace)
        GTEST_SKIP() << "no private mount namespace with a read-only bind mount here "
                        "(needs root or CAP_SYS_ADMIN)";
    EXPECT_NE(WEXITSTATUS(status), kNotDetected) << "a read-only mount was not detected";
    EXPECT_NE(WEXITSTATUS(status), kFlipSucceeded) << "flipping on a read-only mount succeeded";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent, outside the read-only mount, sees the mode unchanged.
    EXPECT_EQ(ModeOf(path), 0755u);
}

// A program that writes each of its arguments on a line of its own into
// the file next to it named "<program>.out".
std::string ArgumentRecorder(const TempDir& dir, const std::string& name = "recorder") {
    const std::string path = dir.File(name);
    // printf '%s\n' writes each argument unchanged, without turning its escapes into characters,
    // and "$0.out" puts the file beside the script.
    WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\n");
    EXPECT_TRUE(platform::MakeExecutable(path));
    return path;
}

// Returns -1 when waitpid fails or the child did not exit normally, for example when a signal
// ended it; otherwise returns its exit code.
int WaitForExit(int pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The arguments hold quotes, a variable, a glob and a command separator. A shell would change
// them, and the last one would create the file "pwned".
TEST(StartProgram, PassesEachArgumentAsItIsWithoutAShell) {
    TempDir dir;
    const std::string program = ArgumentRecorder(dir);
    const std::vector<std::string> arguments = {
        "plain", "two words", "\"quoted\"", "$HOME", "*", "; touch " + dir.File("pwned"), "'x'"};
    const Result<int> pid = platform::StartProgram(program, arguments);
    ASSERT_TRUE(pid) << pid.ErrorMessage();
    ASSERT_GT(pid.Value(), 0);
    ASSERT_EQ(WaitForExit(pid.Value()), 0);
    std::string expected;
    for (const std::string& argument : arguments)
        expected += argument + "\n";
    EXPECT_EQ(ReadFile(program + ".out"), expected);
    EXPECT_FALSE(test::Exists(dir.File("pwned")));
}

// A relative name is looked up in the current directory. "sh" can be found on the search path, so
// starting it must fail here.
TEST(StartProgram, TakesARelativePathFromTheCurrentDirectoryNotFromThePath) {
    TempDir dir;
    ArgumentRecorder(dir, "recorder");
    const std::string before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(dir.Path()));
    const Result<int> local = platform::StartProgram("recorder", {"here"});
    // "sh" is on the search path but not in this folder.
    const Result<int> searched = platform::StartProgram("sh", {"-c", "exit 0"});
    // The old directory is restored before any ASSERT, so a failed assertion can't leave later
    // tests in the temporary folder.
    ASSERT_TRUE(platform::SetCurrentDirectory(before));

    ASSERT_TRUE(local) << local.ErrorMessage();
    EXPECT_EQ(WaitForExit(local.Value()), 0);
    EXPECT_EQ(ReadFile(dir.File("recorder.out")), "here\n");
    EXPECT_FALSE(searched) << "a bare name was looked up on the search path";
    // Reaps the shell if it was started anyway.
    if (searched)
        WaitForExit(searched.Value());
}

TEST(StartProgram, ReportsAProgramThatCantStart) {
    TempDir dir;
    WriteFile(dir.File("not-executable"), "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(::chmod(dir.File("not-executable").c_str(), 0644), 0);
    // One program is missing and one lacks run bits; each must fail with its path in the message.
    for (const std::string& path : {dir.File("absent"), dir.File("not-executable")}) {
        const Result<int> pid = platform::StartProgram(path, {});
        EXPECT_FALSE(pid) << path;
        if (!pid) {
            EXPECT_NE(pid.ErrorMessage().find(path), std::string::npos) << pid.ErrorMessage();
        } else {
            WaitForExit(pid.Value());
        }
    }
}

TEST(MakeExecutable, GivesRunBits) {
    TempDir dir;
    WriteFile(dir.File("program"), "x");
    ASSERT_EQ(::chmod(dir.File("program").c_str(), 0600), 0);
    ASSERT_TRUE(platform::MakeExecutable(dir.File("program")));
    // A file with mode 0600 comes out as 0755.
    EXPECT_EQ(ModeOf(dir.File("program")), 0755u);
    EXPECT_FALSE(platform::MakeExecutable(dir.File("absent")));
}

struct FolderCase {
    const char* TmpDir; // nullptr: unset
    const char* Expected;
};

std::ostream& operator<<(std::ostream& out, const FolderCase& c) {
    out << "TMPDIR ";
    if (c.TmpDir == nullptr)
        return out << "unset";
    return out << '"' << c.TmpDir << '"';
}

class TempFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(TempFolder, FollowsTmpdirWithATrailingSeparator) {
    ScopedEnv env("TMPDIR", GetParam().TmpDir);
    EXPECT_EQ(platform::TempFolder(), GetParam().Expected);
}

// An unset or empty TMPDIR falls back to "/tmp/", and a separator is added only when one is
// missing.
INSTANTIATE_TEST_SUITE_P(Platform, TempFolder,
                         ::testing::Values(FolderCase{nullptr, "/tmp/"}, FolderCase{"", "/tmp/"},
                                           FolderCase{"/var/scratch", "/var/scratch/"},
                                           FolderCase{"/var/scratch/", "/var/scratch/"}));

TEST(RelocationRoot, IsTheHomeFolderWithATrailingSeparator) {
    {
        ScopedEnv env("HOME", "/home/owner");
        EXPECT_EQ(platform::RelocationRoot(), "/home/owner/");
    }
    {
        // With HOME unset, the home folder comes from the user's password entry.
        ScopedEnv env("HOME", nullptr);
        const passwd* entry = ::getpwuid(::getuid());
        ASSERT_NE(entry, nullptr);
        std::string expected = entry->pw_dir;
        if (expected.back() != '/')
            expected += '/';
        EXPECT_EQ(platform::RelocationRoot(), expected);
    }
}

// With argc 3, ParamCount is 2 because the program name isn't counted. Indexes out of range give
// "", and ParamStr(0) is the executable's real path, not argv[0] "prog".
TEST(Parameters, AreTheCommandLineAsGiven) {
    std::string program = "prog", first = "two words", second = "";
    char* argv[] = {program.data(), first.data(), second.data(), nullptr};
    platform::InitPlatform(3, argv);
    EXPECT_EQ(platform::ParamCount(), 2);
    EXPECT_EQ(platform::ParamStr(1), "two words");
    EXPECT_EQ(platform::ParamStr(2), "");
    EXPECT_EQ(platform::ParamStr(3), "");
    EXPECT_EQ(platform::ParamStr(-1), "");
    char self[4096];
    // readlink doesn't add a terminating zero, so only the returned length is used.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    ASSERT_GT(length, 0);
    EXPECT_EQ(platform::OwnExecutablePath(), std::string(self, static_cast<std::size_t>(length)));
    EXPECT_EQ(platform::ParamStr(0), platform::OwnExecutablePath());
}

// The literal is split after \x7F; as one piece the escape would also take the hex digits E and F,
// giving a single wrong character.
TEST(ImageBase, IsTheElfHeaderOfTheRunningProgram) {
    const unsigned char* base = platform::ImageBase();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base), 4), "\x7F"
                                                                   "ELF");
}

} // namespace
} // namespace mailvane
