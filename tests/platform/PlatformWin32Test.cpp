// SPDX-License-Identifier: MIT
// Tests of the Win32 platform services under Windows semantics: atomic and
// exclusive writes, the read-only attribute, a running program's file,
// starting programs with quoted command lines, UTF-8 paths, and the small
// queries (temporary folder, relocation root, image header, tick count).
#ifndef NOMINMAX
#define NOMINMAX
#endif
// <windows.h> comes first: Platform.h undoes two of its macros.
// clang-format off
#include <windows.h>
// clang-format on

#include "platform/Platform.h"
#include "support/SelfImageProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace mailvane {
namespace {

using test::FolderEntries;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Six bytes with zeros inside; the explicit length stops the constructor at the sixth byte instead
// of the first zero, so any write or read that cuts at a zero byte fails the comparisons.
const std::string kZeros("x\0y\0\0z", 6);
// "Zürich Ωmega" in UTF-8.
const std::string kNonAscii = "Z\xC3\xBCrich \xCE\xA9mega";

// Reads the raw bits from Windows, so the tests check the platform layer against the system and
// not against itself; an absent path gives INVALID_FILE_ATTRIBUTES, whose read-only bit is set.
DWORD AttributesOf(const std::string& path) {
    return ::GetFileAttributesW(test::Utf16(path).c_str());
}

// Replaces all attributes with the read-only bit alone; an ASSERT inside a void helper returns
// only from the helper, so the calling test goes on after a failure.
void SetReadOnly(const std::string& path) {
    ASSERT_TRUE(::SetFileAttributesW(test::Utf16(path).c_str(), FILE_ATTRIBUTE_READONLY)) << path;
}

// Waits for a process started by StartProgram; its exit code, or -1.
int WaitForExit(int pid) {
    // Opens by pid with just the rights needed to wait on the process and read its exit code.
    HANDLE process =
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (process == nullptr)
        return -1;
    DWORD code = 0;
    // Waits at most 30 seconds; the exit code is only read once the wait has signalled, and a
    // timeout or a failed query both give -1.
    const bool ended = ::WaitForSingleObject(process, 30000) == WAIT_OBJECT_0 &&
                       ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    return ended ? static_cast<int>(code) : -1;
}

// Each test runs its own copy inside its temporary folder, so the recorder's output file (the
// program path plus ".out") lands there too and tests cannot share one.
std::string RecorderCopy(const TempDir& dir, const std::string& name = "recorder.exe") {
    return test::CopyProgram(ARGUMENT_RECORDER_PATH, dir.File(name));
}

// The first call creates the file and the second replaces it; the folder listing then shows that
// no temporary sibling survives either write.
TEST(WriteFileAtomically, CreatesAndReplacesLeavingNoSibling) {
    TempDir dir;
    const std::string path = dir.File("script.php");
    ASSERT_TRUE(platform::WriteFileAtomically(path, kZeros));
    EXPECT_EQ(ReadFile(path), kZeros);
    ASSERT_TRUE(platform::WriteFileAtomically(path, "second"));
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_EQ(AttributesOf(path) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"script.php"});
}

TEST(WriteFileAtomically, OnlyTheOwnerWriteBitOfAModeCountsAsTheReadOnlyAttribute) {
    TempDir dir;
    // A POSIX-style mode paired with the expected attribute: 0755 and 0644 carry the owner write
    // bit (0200) and stay writable, while 0555 and 0444 lack it and become read-only, whatever the
    // group and other bits say.
    const std::pair<unsigned, bool> cases[] = {
        {0755, false}, {0644, false}, {0555, true}, {0444, true}};
    for (const auto& [mode, readOnly] : cases) {
        SCOPED_TRACE(mode);
        // One file per mode, so a read-only file from one case cannot block the next case's write.
        const std::string path = dir.File("program" + std::to_string(mode) + ".exe");
        ASSERT_TRUE(platform::WriteFileAtomically(path, "x", mode));
        EXPECT_EQ((AttributesOf(path) & FILE_ATTRIBUTE_READONLY) != 0, readOnly);
        EXPECT_EQ(platform::HasReadOnlyAttribute(path), readOnly);
    }
}

// Writing over a read-only file must fail, name the path in its message, keep the old bytes and
// leave no temporary file behind.
TEST(WriteFileAtomically, LeavesAReadOnlyFileAsItWas) {
    TempDir dir;
    const std::string path = dir.File("script.php");
    WriteFile(path, kZeros);
    SetReadOnly(path);
    const Status written = platform::WriteFileAtomically(path, "new");
    EXPECT_FALSE(written);
    EXPECT_NE(written.ErrorMessage().find(path), std::string::npos) << written.ErrorMessage();
    EXPECT_EQ(ReadFile(path), kZeros);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"script.php"});
}

TEST(WriteFileAtomically, ReportsAMissingFolderByName) {
    TempDir dir;
    // The backslashes make two folder levels that do not exist under the temporary folder.
    const std::string path = dir.File("no\\such\\file");
    const Status written = platform::WriteFileAtomically(path, "x");
    ASSERT_FALSE(written);
    EXPECT_NE(written.ErrorMessage().find(path), std::string::npos) << written.ErrorMessage();
}

TEST(Utf8Paths, NonAsciiFolderAndFileNamesRoundTrip) {
    TempDir dir;
    // The folder and file names go through the platform layer as UTF-8; FileExists, ReadWholeFile
    // and the listing must all turn them into the same Windows names.
    const std::string folder = platform::JoinPath(dir.Path(), kNonAscii);
    ASSERT_TRUE(platform::CreateFolder(folder)) << folder;
    const std::string file = platform::JoinPath(folder, kNonAscii + ".php");
    ASSERT_TRUE(platform::WriteFileAtomically(file, kZeros));
    EXPECT_TRUE(platform::FileExists(file));
    const Result<std::string> read = platform::ReadWholeFile(file);
    ASSERT_TRUE(read) << read.ErrorMessage();
    EXPECT_EQ(read.Value(), kZeros);
    // The names Windows holds are the UTF-16 forms of these letters.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{kNonAscii});
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{kNonAscii + ".php"});
    // The wide call uses the test's own UTF-8 to UTF-16 conversion, so finding the file shows the
    // name on disk is the expected one.
    EXPECT_NE(AttributesOf(file), INVALID_FILE_ATTRIBUTES);

    // The current directory is shared by the whole process, so it is saved and put back for the
    // tests that follow.
    const std::string before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(folder));
    EXPECT_EQ(platform::FileNameOf(platform::CurrentDirectory()), kNonAscii);
    ASSERT_TRUE(platform::SetCurrentDirectory(before));
}

TEST(CreateFileExclusive, CreatesANewFileAndRefusesANameThatIsTaken) {
    TempDir dir;
    const std::string path = dir.File("skin.skn");
    // The Result is true when the file was made, false (with no error) when the name is already
    // taken, and an error when creation fails for another reason.
    const Result<bool> created = platform::CreateFileExclusive(path, kZeros);
    ASSERT_TRUE(created) << created.ErrorMessage();
    EXPECT_TRUE(created.Value());
    EXPECT_EQ(ReadFile(path), kZeros);

    const Result<bool> again = platform::CreateFileExclusive(path, "planted");
    ASSERT_TRUE(again) << again.ErrorMessage();
    EXPECT_FALSE(again.Value());
    EXPECT_EQ(ReadFile(path), kZeros);
    // A missing folder is an error result, not the false value of a taken name.
    EXPECT_FALSE(platform::CreateFileExclusive(dir.File("no\\skin.skn"), "x"));
}

TEST(ReadOnlyAttribute, IsTheAttributeAndCanBeFlippedOff) {
    TempDir dir;
    const std::string path = dir.File("program.exe");
    WriteFile(path, "x");
    EXPECT_FALSE(platform::HasReadOnlyAttribute(path));
    // The archive bit is set with the read-only bit so the later check can show FlipReadOnlyOff
    // clears only the one bit.
    ASSERT_TRUE(::SetFileAttributesW(test::Utf16(path).c_str(),
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(platform::HasReadOnlyAttribute(path));
    EXPECT_FALSE(platform::CanReplaceFile(path));
    EXPECT_FALSE(platform::DeleteFile(path)) << "Windows refuses to delete a read-only file";
    ASSERT_TRUE(platform::FlipReadOnlyOff(path));
    EXPECT_FALSE(platform::HasReadOnlyAttribute(path));
    EXPECT_EQ(AttributesOf(path) & FILE_ATTRIBUTE_ARCHIVE, DWORD(FILE_ATTRIBUTE_ARCHIVE))
        << "only the read-only bit goes";
    EXPECT_TRUE(platform::CanReplaceFile(path));

    // An absent file reports no read-only attribute, and clearing the bit on it fails.
    EXPECT_FALSE(platform::HasReadOnlyAttribute(dir.File("absent")));
    EXPECT_FALSE(platform::FlipReadOnlyOff(dir.File("absent")));
}

// A copy of the recorder that runs until it is ended: its file is in use.
class RunningProgram : public ::testing::Test {
protected:
    // Starts the copy with --stay; the recorder's output file appearing is taken as the sign that
    // the process runs and holds its image open.
    void SetUp() override {
        program_ = RecorderCopy(dir_, "running.exe");
        const Result<int> pid = platform::StartProgram(program_, {"--stay"});
        ASSERT_TRUE(pid) << pid.ErrorMessage();
        pid_ = pid.Value();
        ASSERT_TRUE(test::WaitUntil([&] { return test::Exists(program_ + ".out"); }))
            << "the program did not start";
    }
    // The test body also kills the process, so TearDown may meet one that has already ended.
    void TearDown() override { test::KillPid(pid_); }

    TempDir dir_;
    std::string program_;
    int pid_ = 0;
};

// While the program runs, deleting, renaming over and atomically writing its file must all fail
// and leave its bytes as they were.
TEST_F(RunningProgram, FileCantBeDeletedOrReplacedUntilItEnds) {
    const std::string image = ReadFile(program_);
    WriteFile(dir_.File("other.exe"), "other");
    EXPECT_FALSE(platform::CanReplaceFile(program_));
    EXPECT_FALSE(platform::DeleteFile(program_));
    EXPECT_FALSE(platform::RenameFile(dir_.File("other.exe"), program_));
    EXPECT_FALSE(platform::WriteFileAtomically(program_, "new image"));
    EXPECT_EQ(ReadFile(program_), image);
    EXPECT_EQ(FolderEntries(dir_.Path()),
              (std::vector<std::string>{"other.exe", "running.exe", "running.exe.out"}))
        << "a failed replacement leaves no sibling file";

    test::KillPid(pid_);
    // After the kill the file may stay locked for a while, so CanReplaceFile is polled rather than
    // checked once.
    EXPECT_TRUE(test::WaitUntil([&] { return platform::CanReplaceFile(program_); }));
    EXPECT_TRUE(platform::WriteFileAtomically(program_, "new image"));
    EXPECT_EQ(ReadFile(program_), "new image");
    EXPECT_TRUE(platform::DeleteFile(program_));
}

TEST(CanReplaceFile, HoldsForAnOrdinaryOrMissingFileButNotForThisProgram) {
    TempDir dir;
    WriteFile(dir.File("plain"), "x");
    EXPECT_TRUE(platform::CanReplaceFile(dir.File("plain")));
    // A missing file counts as replaceable, while the running test executable does not.
    EXPECT_TRUE(platform::CanReplaceFile(dir.File("absent")));
    EXPECT_FALSE(platform::CanReplaceFile(platform::OwnExecutablePath()));
    // The hand-over patience is a fixed 60000 ms, one minute.
    EXPECT_EQ(platform::HandOverPatienceMilliseconds(), 60000u);
}

TEST(StartProgram, EachArgumentArrivesAsItIs) {
    TempDir dir;
    const std::string program = RecorderCopy(dir);
    // The arguments test Windows command-line quoting: spaces, embedded quotes, trailing
    // backslashes that would otherwise escape a closing quote, backslashes before a quote, an
    // empty argument, a tab, characters cmd.exe treats as special, and non-ASCII letters.
    const std::vector<std::string> arguments = {
        "plain",          "two words",        "\"quoted\"",      "say \"hi\" now",
        "C:\\trailing\\", "C:\\with space\\", "back\\\\\"slash", "",
        "tab\there",      "%PATH%",           "a&b|c>d",         kNonAscii};
    const Result<int> pid = platform::StartProgram(program, arguments);
    ASSERT_TRUE(pid) << pid.ErrorMessage();
    ASSERT_GT(pid.Value(), 0);
    ASSERT_EQ(WaitForExit(pid.Value()), 0);
    std::string expected;
    // The recorder writes each argument on its own line; everything before the last "folder: "
    // line is compared, and if that line is missing, rfind gives npos and the whole file is
    // compared.
    for (const std::string& argument : arguments)
        expected += argument + "\n";
    const std::string recorded = ReadFile(program + ".out");
    EXPECT_EQ(recorded.substr(0, recorded.rfind("folder: ")), expected);
}

TEST(StartProgram, TakesARelativePathFromTheCurrentDirectoryNotFromThePath) {
    TempDir dir;
    RecorderCopy(dir);
    const std::string before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(dir.Path()));
    // Both starts happen while the temporary folder is current, and the directory is restored
    // before any assertion can end the test early.
    const Result<int> local = platform::StartProgram("recorder.exe", {"here"});
    // cmd.exe lies on the search path (the system folder), not here.
    const Result<int> searched = platform::StartProgram("cmd.exe", {"/c", "exit 0"});
    ASSERT_TRUE(platform::SetCurrentDirectory(before));

    ASSERT_TRUE(local) << local.ErrorMessage();
    EXPECT_EQ(WaitForExit(local.Value()), 0);
    EXPECT_EQ(ReadFile(dir.File("recorder.exe.out")).substr(0, 5), "here\n");
    // cmd.exe is not in the temporary folder, so a successful start would mean the name was found
    // through PATH.
    EXPECT_FALSE(searched) << "a bare name was looked up on the search path";
    // If cmd.exe did start, the test waits for it so it does not outlive the test.
    if (searched)
        WaitForExit(searched.Value());
}

TEST(StartProgram, ReportsAProgramThatIsNotThere) {
    TempDir dir;
    const Result<int> pid = platform::StartProgram(dir.File("absent.exe"), {});
    ASSERT_FALSE(pid);
    EXPECT_NE(pid.ErrorMessage().find(dir.File("absent.exe")), std::string::npos)
        << pid.ErrorMessage();
}

// Windows files have no execute bit, so MakeExecutable succeeds for any existing file without
// touching its bytes and fails for a missing one.
TEST(MakeExecutable, OnlyChecksThatTheFileIsThere) {
    TempDir dir;
    WriteFile(dir.File("program.exe"), "x");
    EXPECT_TRUE(platform::MakeExecutable(dir.File("program.exe")));
    EXPECT_EQ(ReadFile(dir.File("program.exe")), "x");
    EXPECT_FALSE(platform::MakeExecutable(dir.File("absent.exe")));
}

TEST(TempFolder, IsWhatWindowsSaysWithItsTrailingSeparator) {
    wchar_t buffer[MAX_PATH + 1];
    // The returned length excludes the terminating zero, so the wide string built from it holds
    // exactly the path.
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    ASSERT_GT(length, 0u);
    const std::string folder = platform::TempFolder();
    EXPECT_EQ(test::Utf16(folder), std::wstring(buffer, length));
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_NE(AttributesOf(folder) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(RelocationRoot, IsTheRootOfTheWindowsDrive) {
    wchar_t buffer[MAX_PATH + 1];
    ASSERT_GT(::GetWindowsDirectoryW(buffer, MAX_PATH + 1), 0u);
    const std::string root = platform::RelocationRoot();
    // The root must be three characters: the drive letter of the Windows folder followed by ":\",
    // on a fixed disk.
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(static_cast<wchar_t>(root[0]), buffer[0]);
    EXPECT_EQ(root.substr(1), ":\\");
    EXPECT_EQ(::GetDriveTypeW(test::Utf16(root).c_str()), UINT(DRIVE_FIXED));
}

TEST(Parameters, ComeFromTheWideCommandLineOrFromTheArrayGiven) {
    std::string program = "prog", first = "two words", second = "";
    char* argv[] = {program.data(), first.data(), second.data(), nullptr};
    // With an explicit argv of three entries, ParamCount leaves out the program name, so it gives
    // 2; indexes 3 and -1 are out of range and give empty strings.
    platform::InitPlatform(3, argv);
    EXPECT_EQ(platform::ParamCount(), 2);
    EXPECT_EQ(platform::ParamStr(1), "two words");
    EXPECT_EQ(platform::ParamStr(2), "");
    EXPECT_EQ(platform::ParamStr(3), "");
    EXPECT_EQ(platform::ParamStr(-1), "");
    EXPECT_EQ(platform::Parameters(), (std::vector<std::string>{"two words", ""}));

    // Re-initialised from the runtime's own arguments, the count must match the system's parse of
    // the wide command line, minus the program name.
    platform::InitPlatform(__argc, __argv);
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    ASSERT_NE(wide, nullptr);
    ::LocalFree(wide);
    EXPECT_EQ(platform::ParamCount(), count - 1);

    wchar_t self[MAX_PATH + 1];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    EXPECT_EQ(test::Utf16(platform::OwnExecutablePath()), std::wstring(self, length));
    EXPECT_EQ(platform::FileNameOf(platform::OwnExecutablePath()), "platform_test.exe");
    EXPECT_EQ(platform::ParamStr(0), platform::OwnExecutablePath());
}

TEST(ImageBase, IsTheMzHeaderOfTheRunningProgram) {
    const unsigned char* base = platform::ImageBase();
    EXPECT_EQ(base[0], 'M');
    EXPECT_EQ(base[1], 'Z');
    EXPECT_NE(base[2], 0) << "the start-up routine reads this byte as 'an ordinary image'";
    // The four little-endian bytes at 0x3C give the offset of the PE signature; the top byte is
    // widened to uint32 first so a value of 0x80 or more does not overflow a signed int shift.
    const std::uint32_t peOffset = base[0x3C] | (base[0x3D] << 8) | (base[0x3E] << 16) |
                                   (static_cast<std::uint32_t>(base[0x3F]) << 24);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base + peOffset), 4),
              std::string("PE\0\0", 4));
}

TEST(EntryIdentity, TellsWhetherANameStillHoldsTheSameFile) {
    TempDir dir;
    WriteFile(dir.File("skin.skn"), "x");
    // Taking the identity twice of an unchanged name must give equal values.
    const std::optional<platform::EntryId> first = platform::EntryIdentity(dir.File("skin.skn"));
    ASSERT_TRUE(first);
    EXPECT_EQ(platform::EntryIdentity(dir.File("skin.skn")), first);
    ASSERT_TRUE(platform::WriteFileAtomically(dir.File("skin.skn"), "y"));
    const std::optional<platform::EntryId> replaced = platform::EntryIdentity(dir.File("skin.skn"));
    ASSERT_TRUE(replaced);
    // An atomic write puts a new file under the same name, so its identity differs while the
    // volume stays the same.
    EXPECT_NE(replaced, first);
    EXPECT_EQ(replaced->Volume, first->Volume);
    EXPECT_FALSE(platform::EntryIdentity(dir.File("absent")));
}

TEST(ReadWholeFile, ReadsAFileSomeoneElseHasOpenForWriting) {
    TempDir dir;
    WriteFile(dir.File("log"), kZeros);
    // The writer shares read and write access; ReadWholeFile can only open the file if it also
    // allows writers that are already there.
    HANDLE writer = ::CreateFileW(test::Utf16(dir.File("log")).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const Result<std::string> shared = platform::ReadWholeFile(dir.File("log"));
    ::CloseHandle(writer);
    ASSERT_TRUE(shared) << shared.ErrorMessage();
    EXPECT_EQ(shared.Value(), kZeros);
}

} // namespace
} // namespace mailvane
