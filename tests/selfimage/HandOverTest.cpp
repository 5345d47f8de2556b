// SPDX-License-Identifier: MIT
// The self-rewrite and the start-up routine as real processes: copies of
// selfimage_driver commit a changed image through the temporary copy,
// relocate from a read-only location, clean up, and refuse to write when
// they can't do so safely.
#include "selfimage/BlockTestSupport.h"
#include "selfimage/DriverHarness.h"
#include "selfimage/ExeMod.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace mailvane::test {
namespace {

// The program's file name inside the scene folder. kFullDiskScript spells the same name literally,
// so changing this value means changing the script too.
const char kProgram[] = "formtool";
// The name the temporary copy runs under. kFullDiskScript hard-codes it as well, and the restarted
// program receives it after "deltemp".
const char kTempCopy[] = "temp0a0.exe";

// Turns literals into std::string so that comparisons with FolderEntries results and
// DriverStart::Parameters compare text, not pointers.
std::vector<std::string> Names(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

// One commit scenario. The test writes driver + Carried as the program and requires the file to
// equal driver + Expected afterwards, so every byte outside the driver is checked.
struct CommitCase {
    const char* Label;
    std::string Carried;  // appended to the driver before the run
    std::string Expected; // appended to the driver after the hand-over
};

// Lets gtest name each instance by its label in failure output.
std::ostream& operator<<(std::ostream& out, const CommitCase& c) {
    return out << c.Label;
}

// Block contents passed as one argv parameter, so they can't hold a NUL byte. The literal is split
// because a hex escape would otherwise swallow the hex digit that begins the next word.
const std::string kNewData = "new\xB6"
                             "banner\x01\xFF SO!# EO!#BANNE";

class CommitHandOver : public ::testing::TestWithParam<CommitCase> {};

// A full hand-over: the program rewrites itself through the temporary copy, which puts the new
// image in place and restarts the program with "deltemp". Exactly three processes must log a
// start.
TEST_P(CommitHandOver, ReplacesTheProgramAndRestartsIt) {
    const CommitCase& c = GetParam();
    HandOverScene scene;
    // The driver's bytes serve both as the base of the program and as the prefix the rewritten
    // file must keep.
    const std::string driver = ReadFile(DriverPath());
    const std::string program = scene.InFolder(kProgram);
    WriteFile(program, driver + c.Carried);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    // Asks the program to store kNewData in the block named Banner. It must exit with 0 after
    // handing over.
    ChildProcess first({program, "--commit", "Banner", kNewData}, scene.Options());
    const std::optional<int> code = first.Wait();
    ASSERT_EQ(code, 0) << first.Stderr();

    // WaitForStart polls the log, so the restart may still be in progress when the first process
    // has exited. Pid 0 means the restart never logged.
    const DriverStart restarted = scene.WaitForStart(program, Names({"deltemp", kTempCopy}));
    ASSERT_NE(restarted.Pid, 0) << "the program was not restarted with deltemp";

    // Each process logs its start once its start-up routine is done, which
    // may be after the process it started has logged its own.
    const std::vector<DriverStart> starts = scene.Starts();
    // The original, the temporary copy and the restarted program. A fourth line would mean
    // something started twice.
    ASSERT_EQ(starts.size(), 3u);
    const DriverStart original = scene.StartOf(first.Pid());
    EXPECT_EQ(original.Executable, program);
    EXPECT_FALSE(original.QuitRequested);
    // OnlyStartOf yields Pid 0 if the copy started twice or never, and the parameter and quit
    // checks then fail as well.
    const DriverStart temporary = scene.OnlyStartOf(scene.InFolder(kTempCopy));
    EXPECT_EQ(temporary.Parameters, Names({kProgram})) << "only the file name goes over";
    // The copy is the one process told to quit once its work is done.
    EXPECT_TRUE(temporary.QuitRequested);
    EXPECT_FALSE(restarted.QuitRequested);

    const std::string written = ReadFile(program);
    // The whole file is compared, so a stray byte anywhere, not only a wrong block, fails here.
    EXPECT_EQ(written, driver + c.Expected);
    // The block name is spelled Banner on the command line, BANNER in the expected bytes and
    // banner here. The test passes only if all three reach the same block.
    EXPECT_EQ(FindBlock("banner", written), kNewData);
    EXPECT_EQ(IdentityOf(program).Mode, 0755u);
    // Only the program may remain; the temporary copy itself is removed by the restarted program's
    // deltemp step.
    EXPECT_EQ(FolderEntries(scene.Folder()), Names({kProgram}))
        << "the temporary copy and any sibling file must be gone";
    // A writable program is never relocated, so nothing may appear under HOME.
    EXPECT_TRUE(FolderEntries(scene.Home()).empty());

    // Only the restarted program is left running from the folder.
    EXPECT_TRUE(WaitUntil([&] { return !PidAlive(temporary.Pid); }));
    // Checked only after the copy is gone, so a copy still exiting does not show up in the list.
    EXPECT_EQ(ProcessesRunningFrom(scene.Folder()), std::vector<int>{restarted.Pid});
    // Ended here rather than by the scene's destructor, so that the returned list proves nothing
    // else was running.
    const std::vector<int> ended = EndProcessesRunningFrom(scene.Folder());
    EXPECT_EQ(ended, std::vector<int>{restarted.Pid});
}

// The quoted text is 34 characters, so the record is 38 bytes: the text, one byte holding its
// length (34), then three zero bytes. The cast keeps only the low byte of the size.
std::string TrailerRecord() {
    const std::string text = "\"Acme\",\"Home\",\"http://example.org\"";
    std::string record = text;
    record += static_cast<char>(text.size());
    record += std::string(3, '\0');
    return record;
}

// In the second case the old BANNER block sits before the trailer record. After the commit the
// record must come first and the new block last, so the old block is dropped rather than rewritten
// in place.
INSTANTIATE_TEST_SUITE_P(
    SelfImage, CommitHandOver,
    ::testing::Values(CommitCase{"plain program", "", ExpectedBlock("BANNER", kNewData)},
                      CommitCase{"old block replaced and moved behind the trailer",
                                 ExpectedBlock("BANNER", "old banner") + TrailerRecord(),
                                 TrailerRecord() + ExpectedBlock("BANNER", kNewData)}));

// The parameter is the file name the temporary copy is written under, in different letter cases.
class TemporaryCopyName : public ::testing::TestWithParam<const char*> {};

// Runs only the second half of the hand-over: the copy is started directly with the program's
// name, as the first process would start it.
TEST_P(TemporaryCopyName, ActsAsTheTemporaryCopyInAnyLetterCase) {
    HandOverScene scene;
    const std::string driver = ReadFile(DriverPath());
    const std::string program = CopyProgram(DriverPath(), scene.InFolder(kProgram), 0750);
    const std::string image = driver + ExpectedBlock("MARKER", "fresh image");
    const std::string copy = scene.InFolder(GetParam());
    WriteFile(copy, image);
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);

    // Started from elsewhere: the copy finds the program by its name alone
    // in its own folder.
    ProcessOptions options = scene.Options();
    // With "/" as the working directory, a lookup of kProgram relative to it would fail. The copy
    // must resolve the name next to its own file.
    options.WorkingDirectory = "/";
    ChildProcess temporary({copy, kProgram}, options);
    ASSERT_EQ(temporary.Wait(), 0) << temporary.Stderr();

    // The restarted program learns the name the copy ran under and removes
    // that file, whatever its letter case.
    const DriverStart restarted = scene.WaitForStart(program, Names({"deltemp", GetParam()}));
    ASSERT_NE(restarted.Pid, 0) << "the replaced program was not started";
    EXPECT_EQ(ReadFile(program), image);
    EXPECT_EQ(IdentityOf(program).Mode, 0750u) << "the replaced program keeps its mode";
    // The copy's file is gone under whatever spelling it had, and nothing else was left beside the
    // program.
    EXPECT_EQ(FolderEntries(scene.Folder()), Names({kProgram}));
}

INSTANTIATE_TEST_SUITE_P(SelfImage, TemporaryCopyName,
                         ::testing::Values("temp0a0.exe", "TEMP0A0.EXE", "Temp0A0.Exe"));

// Extra arguments after the copy's path. Both cases test no arguments at all and a single empty
// one, and both lack a target.
class TemporaryCopyWithoutTarget : public ::testing::TestWithParam<std::vector<std::string>> {};

// Without a program name the copy must fail with exit code 1 and a message, and touch nothing.
TEST_P(TemporaryCopyWithoutTarget, WritesNothingAndSaysWhy) {
    HandOverScene scene;
    const std::string copy = CopyProgram(DriverPath(), scene.InFolder(kTempCopy));
    const FileIdentity before = IdentityOf(copy);
    std::vector<std::string> argv = {copy};
    argv.insert(argv.end(), GetParam().begin(), GetParam().end());

    // A synchronous run, since the process is expected to end on its own.
    const RunResult run = test::Run(argv, scene.Options());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("without the name of the program to replace"), std::string::npos)
        << run.Stderr;
    EXPECT_EQ(FolderEntries(scene.Folder()), Names({kTempCopy}));
    EXPECT_EQ(IdentityOf(copy), before);
    EXPECT_TRUE(FolderEntries(scene.Home()).empty());
    // An empty log means the copy failed before it logged a start and started nothing.
    EXPECT_TRUE(scene.Starts().empty());
    // EndProcessesRunningFrom returns the ids it ended, so an empty result means nothing was
    // running from the folder.
    EXPECT_TRUE(EndProcessesRunningFrom(scene.Folder()).empty()) << "nothing may be started";
}

INSTANTIATE_TEST_SUITE_P(SelfImage, TemporaryCopyWithoutTarget,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{""}));

// The temporary copy can't put the new image in place: the old program,
// and the temporary copy with the new image, stay as they were.
void ExpectFailedHandOverKeepsBoth(HandOverScene& scene, const RunResult& run,
                                   const std::string& oldImage, const FileIdentity& oldIdentity,
                                   const std::string& newImage) {
    // Shared by the tests whose write or rename fails. The error must name the program's path, and
    // both files must be left as they were.
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_NE(run.Stderr.find(scene.InFolder(kProgram)), std::string::npos) << run.Stderr;
    EXPECT_EQ(ReadFile(scene.InFolder(kProgram)), oldImage);
    // Matching bytes alone would not show that the file was never swapped, so the identity taken
    // before the run must match as well.
    EXPECT_EQ(IdentityOf(scene.InFolder(kProgram)), oldIdentity);
    EXPECT_EQ(ReadFile(scene.InFolder(kTempCopy)), newImage);
    // A leftover sibling file from a half-finished write would show up as a third entry.
    EXPECT_EQ(FolderEntries(scene.Folder()), Names({kProgram, kTempCopy}))
        << "no sibling file may be left behind";
    EXPECT_TRUE(scene.Starts().empty()) << "nothing may be started";
    EXPECT_TRUE(EndProcessesRunningFrom(scene.Folder()).empty());
}

// What a failing hand-over is checked against afterwards.
struct FailedScene {
    std::string OldImage;
    std::string NewImage;
    FileIdentity OldIdentity;
};

// The folder holds the old program at 0755 and the temporary copy with a MARKER block appended.
// The copy therefore differs from the program, and a successful write would be visible.
FailedScene PrepareFailedHandOver(HandOverScene& scene) {
    FailedScene prepared;
    prepared.OldImage = ReadFile(DriverPath());
    CopyProgram(DriverPath(), scene.InFolder(kProgram), 0755);
    prepared.NewImage = prepared.OldImage + ExpectedBlock("MARKER", "never lands");
    WriteFile(scene.InFolder(kTempCopy), prepared.NewImage);
    ::chmod(scene.InFolder(kTempCopy).c_str(), 0755);
    // Taken last, after both files are written, so nothing done during preparation counts as a
    // change.
    prepared.OldIdentity = IdentityOf(scene.InFolder(kProgram));
    return prepared;
}

// An empty reason means a read-only namespace can be set up. Otherwise the test is skipped, not
// failed.
TEST(FailedHandOver, RenameRefusedKeepsTheOldProgram) {
    const std::string reason = ReadOnlyNamespaceUnavailable();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    HandOverScene scene;
    const FailedScene prepared = PrepareFailedHandOver(scene);
    // The program's file becomes a read-only mount point: the folder stays
    // writable, but nothing can be renamed over the program.
    const RunResult run = test::Run(
        InReadOnlyNamespace({scene.InFolder(kProgram)}, {scene.InFolder(kTempCopy), kProgram}),
        scene.Options());
    ExpectFailedHandOverKeepsBoth(scene, run, prepared.OldImage, prepared.OldIdentity,
                                  prepared.NewImage);
}

TEST(FailedHandOver, FolderThatCantBeWrittenKeepsTheOldProgram) {
    HandOverScene scene;
    const FailedScene prepared = PrepareFailedHandOver(scene);
    // The flag is set on the folder for the object's lifetime. A non-empty Failure() means it
    // could not be set, and the test skips.
    ImmutableFlag immutable(scene.Folder());
    if (!immutable.Failure().empty())
        GTEST_SKIP() << "the folder can't be made unwritable for root: " << immutable.Failure();
    // Well inside any test timeout, so the flag is always taken away again.
    const RunResult run =
        test::Run({scene.InFolder(kTempCopy), kProgram}, scene.Options(), std::chrono::seconds(20));
    ExpectFailedHandOverKeepsBoth(scene, run, prepared.OldImage, prepared.OldIdentity,
                                  prepared.NewImage);
}

// The folder is unwritable when the copy starts and becomes writable 300 ms later. The copy must
// still be trying at that point and must then finish the hand-over.
TEST(HandOver, WriteThatFailsForAMomentIsRetried) {
    HandOverScene scene;
    const FailedScene prepared = PrepareFailedHandOver(scene);
    ImmutableFlag immutable(scene.Folder());
    if (!immutable.Failure().empty())
        GTEST_SKIP() << "the folder can't be made unwritable for root: " << immutable.Failure();
    const auto begin = std::chrono::steady_clock::now();
    ChildProcess temporary({scene.InFolder(kTempCopy), kProgram}, scene.Options());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Sampled before Clear(), so it reflects whether the copy outlived the unwritable period.
    const bool stillTrying = temporary.Running();
    immutable.Clear();
    // The copy keeps trying for a few seconds. Ending well before that
    // means it did not retry; ending later only means this machine was too
    // slow to tell.
    if (!stillTrying) {
        // Example: the copy ended and only 0.4 s have passed, so it gave up without retrying and
        // the test fails. If the sleep itself overran to 3 s, the test skips.
        if (std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(2500))
            GTEST_SKIP() << "the machine was too slow to clear the folder in time";
        FAIL() << "the temporary copy gave up at once: " << temporary.Stderr();
    }
    ASSERT_EQ(temporary.Wait(), 0) << temporary.Stderr();
    // A successful retry leads to the same restart with deltemp as an ordinary hand-over.
    const DriverStart restarted =
        scene.WaitForStart(scene.InFolder(kProgram), Names({"deltemp", kTempCopy}));
    ASSERT_NE(restarted.Pid, 0) << "the program was not restarted";
    EXPECT_EQ(ReadFile(scene.InFolder(kProgram)), prepared.NewImage);
    EXPECT_FALSE(Exists(scene.InFolder(kTempCopy)));
}

// Inside a private mount namespace: a small tmpfs over the folder, the old
// program and the temporary copy in it, then the hand-over; the script
// checks what is left before the namespace and its tmpfs go away.
const char kFullDiskScript[] =
    "F=$1; OLD=$2; NEW=$3; SIZE=$4; "
    "mount -t tmpfs -o size=$SIZE tmpfs \"$F\" || exit 125; "
    "cp \"$OLD\" \"$F/formtool\" && cp \"$NEW\" \"$F/temp0a0.exe\" || exit 125; "
    "chmod 755 \"$F/formtool\" \"$F/temp0a0.exe\"; "
    "\"$F/temp0a0.exe\" formtool; rc=$?; "
    "cmp -s \"$OLD\" \"$F/formtool\" || exit 101; "
    "cmp -s \"$NEW\" \"$F/temp0a0.exe\" || exit 102; "
    "[ \"$(ls -A \"$F\" | tr '\\n' ' ')\" = \"formtool temp0a0.exe \" ] || exit 103; "
    "exit $rc";

// The folder is a tmpfs that can't hold a further full copy of the new image. The script reports
// through its exit code, and the checks run before the tmpfs disappears.
TEST(FailedHandOver, FullDiskKeepsTheOldProgramWhole) {
    HandOverScene scene;
    TempDir sources;
    const std::string oldImage = ReadFile(DriverPath());
    // Appends a 2 << 20 = 2,097,152-byte block, so the new image is far larger than the spare room
    // left on the tmpfs.
    const std::string newImage = oldImage + ExpectedBlock("MARKER", std::string(2 << 20, 'n'));
    WriteFile(sources.File("old"), oldImage);
    WriteFile(sources.File("new"), newImage);
    // Room for both programs, but not for a second copy of the new image.
    const std::size_t room = oldImage.size() + newImage.size() + newImage.size() / 2;
    // Rounded up to whole KiB for tmpfs. For example, 5,000,000 bytes gives 4882 + 1 = 4883k.
    const std::string size = std::to_string(room / 1024 + 1) + "k";
    // The "sh" after the script becomes $0, so the folder, the two source files and the size
    // arrive as $1 to $4.
    const RunResult run =
        test::Run({"unshare", "-m", "--propagation", "private", "sh", "-c", kFullDiskScript, "sh",
                   scene.Folder(), sources.File("old"), sources.File("new"), size},
                  scene.Options());
    // 125 is the script's own setup failure, and 127 is the shell's code for a command not found.
    // These and -1 mean the environment lacks what the test needs, so it skips.
    if (run.ExitCode == 125 || run.ExitCode == 127 || run.ExitCode == -1)
        GTEST_SKIP() << "no private mount namespace with a small tmpfs here (exit " << run.ExitCode
                     << "): " << run.Stderr;
    // 101, 102 and 103 come from the script's checks after the run. Any other code is the copy's
    // own exit code, passed through by "exit $rc".
    EXPECT_NE(run.ExitCode, 101) << "the old program was changed";
    EXPECT_NE(run.ExitCode, 102) << "the temporary copy was changed";
    EXPECT_NE(run.ExitCode, 103) << "the folder holds other files than the two programs";
    // The copy itself must report failure with exit code 1.
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_NE(run.Stderr.find("formtool"), std::string::npos) << run.Stderr;
    EXPECT_TRUE(scene.Starts().empty()) << "nothing may be started";
}

// The program the hand-over starts can't run: the one it replaced has no
// run bits, which a replaced program keeps. The temporary copy says which
// program failed to start instead of ending without a word, and the new
// image stays in place.
TEST(FailedStart, RestartThatCantStartIsReported) {
    // The hand-over writes the new image but can't start the result: the program has mode 0644,
    // and the replaced program keeps that mode.
    HandOverScene scene;
    const std::string program = CopyProgram(DriverPath(), scene.InFolder(kProgram), 0644);
    const std::string newImage = ReadFile(DriverPath()) + ExpectedBlock("MARKER", "landed");
    const std::string copy = scene.InFolder(kTempCopy);
    WriteFile(copy, newImage);
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);

    // The copy is started directly, as in TemporaryCopyName.
    const RunResult run = test::Run({copy, kProgram}, scene.Options());
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    // The message must quote the program's full path.
    EXPECT_NE(run.Stderr.find("Cannot start program \"" + program + "\""), std::string::npos)
        << run.Stderr;
    EXPECT_EQ(ReadFile(program), newImage) << "the new image was not kept";
    EXPECT_EQ(IdentityOf(program).Mode, 0644u);
    // The copy is still there, because only a restarted program removes it with deltemp.
    EXPECT_EQ(ReadFile(copy), newImage);
    EXPECT_TRUE(scene.Starts().empty()) << "nothing can have started";
    EXPECT_TRUE(EndProcessesRunningFrom(scene.Folder()).empty());
}

// The relocated copy that is already there can't run. The program on the
// read-only location reports it, naming the copy, instead of quitting.
TEST(FailedStart, RelocatedCopyThatCantStartIsReported) {
    // The relocated copy already exists at HOME/formtool/formtool with mode 0644. The program,
    // started from a read-only folder, must report that it can't start the copy and exit with code
    // 1.
    const std::string reason = ReadOnlyNamespaceUnavailable();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    HandOverScene scene;
    const std::string program = CopyProgram(DriverPath(), scene.InFolder(kProgram));
    const std::string relocatedFolder = scene.Home() + "/" + kProgram;
    ASSERT_EQ(::mkdir(relocatedFolder.c_str(), 0755), 0);
    // Mode 0644 leaves the existing copy without run bits.
    const std::string relocated = CopyProgram(DriverPath(), relocatedFolder + "/" + kProgram, 0644);
    const FileIdentity before = IdentityOf(relocated);

    const RunResult run =
        test::Run(InReadOnlyNamespace({scene.Folder()}, {program}), scene.Options());
    EXPECT_EQ(run.ExitCode, 1) << run.Stderr;
    EXPECT_NE(run.Stderr.find("Cannot start program \"" + relocated + "\""), std::string::npos)
        << run.Stderr;
    // The copy is neither rewritten nor given run bits before the start is tried.
    EXPECT_EQ(IdentityOf(relocated), before) << "the copy is started as it is, never refreshed";
    EXPECT_EQ(FolderEntries(scene.Folder()), Names({kProgram}));
    EXPECT_EQ(FolderEntries(relocatedFolder), Names({kProgram}));
    EXPECT_TRUE(scene.Starts().empty()) << "nothing can have started";
    EXPECT_TRUE(EndProcessesRunningFrom(relocatedFolder).empty());
}

// The parameter says whether HOME/formtool already exists before the first run.
class Relocation : public ::testing::TestWithParam<bool> {};

TEST_P(Relocation, FromAReadOnlyLocationCopiesOnceAndStartsTheCopy) {
    const std::string reason = ReadOnlyNamespaceUnavailable();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    const bool folderExists = GetParam();
    HandOverScene scene;
    const std::string driver = ReadFile(DriverPath());
    const std::string program = CopyProgram(DriverPath(), scene.InFolder(kProgram));
    const std::string relocatedFolder = scene.Home() + "/" + kProgram;
    const std::string relocated = relocatedFolder + "/" + kProgram;
    if (folderExists) {
        ASSERT_EQ(::mkdir(relocatedFolder.c_str(), 0755), 0);
    }
    // The folder is read-only inside the namespace. The same command is used for both runs.
    const std::vector<std::string> command = InReadOnlyNamespace({scene.Folder()}, {program});

    int firstPid = 0;
    {
        ChildProcess first(command, scene.Options());
        firstPid = first.Pid();
        ASSERT_EQ(first.Wait(), 0) << first.Stderr();
    }
    // The program logs its start after its start-up routine has started
    // the copy, so the copy's line may come first: starts are told apart by
    // what they log, never by their order.
    const DriverStart copyStart = scene.WaitForStart(relocated, {});
    ASSERT_NE(copyStart.Pid, 0) << "the relocated copy was not started";
    EXPECT_FALSE(copyStart.QuitRequested);
    // The program on the read-only folder and its relocated copy, and nothing else.
    ASSERT_EQ(scene.Starts().size(), 2u);
    const DriverStart firstStart = scene.OnlyStartOf(program);
    EXPECT_EQ(firstStart.Pid, firstPid) << "unshare and sh hand their id to the program";
    // The program on the read-only folder quits after starting the copy.
    EXPECT_TRUE(firstStart.QuitRequested);
    EXPECT_EQ(ReadFile(relocated), driver);
    // The copy must be runnable at 0755 wherever it was taken from.
    EXPECT_EQ(IdentityOf(relocated).Mode, 0755u);
    EXPECT_EQ(FolderEntries(scene.Folder()), Names({kProgram}));
    // HOME holds only the folder named after the program, whether or not it existed beforehand.
    EXPECT_EQ(FolderEntries(scene.Home()), Names({kProgram}));
    EXPECT_EQ(ProcessesRunningFrom(relocatedFolder), std::vector<int>{copyStart.Pid});
    // The copy is ended here so that the second run starts with no copy running.
    EXPECT_EQ(EndProcessesRunningFrom(relocatedFolder), std::vector<int>{copyStart.Pid});

    // Mark the copy in place: a second start must run it as it is.
    const std::string marked = driver + ExpectedBlock("MARKER", "relocated earlier");
    // The copy now differs from the driver, so a second run that copied again would undo this
    // change.
    WriteFile(relocated, marked);
    const FileIdentity identity = IdentityOf(relocated);
    scene.ClearStarts();
    int secondPid = 0;
    {
        ChildProcess second(command, scene.Options());
        secondPid = second.Pid();
        ASSERT_EQ(second.Wait(), 0) << second.Stderr();
    }
    const DriverStart again = scene.WaitForStart(relocated, {});
    ASSERT_NE(again.Pid, 0) << "the relocated copy was not started again";
    // A second start must log just the same two lines as the first one did.
    ASSERT_EQ(scene.Starts().size(), 2u);
    const DriverStart secondStart = scene.OnlyStartOf(program);
    EXPECT_EQ(secondStart.Pid, secondPid);
    EXPECT_TRUE(secondStart.QuitRequested);
    EXPECT_FALSE(again.QuitRequested);
    EXPECT_EQ(ReadFile(relocated), marked);
    // Matching identity shows the copy was neither rewritten nor replaced by a file with the same
    // bytes.
    EXPECT_EQ(IdentityOf(relocated), identity);
    EXPECT_EQ(EndProcessesRunningFrom(relocatedFolder), std::vector<int>{again.Pid});
}

// The name generator gives the two instances readable names instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(SelfImage, Relocation, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FolderAlreadyThere" : "NoFolderYet";
                         });

// A plain start of a writable program: it keeps running, logs once, creates nothing and leaves its
// own file unchanged. The scene's destructor ends it.
TEST(StartUp, WritableProgramWithoutParametersLeavesNoTrace) {
    HandOverScene scene;
    const std::string program = CopyProgram(DriverPath(), scene.InFolder(kProgram));
    const FileIdentity before = IdentityOf(program);
    ChildProcess child({program}, scene.Options());
    const DriverStart start = scene.WaitForStart(program, {});
    ASSERT_EQ(start.Pid, child.Pid());
    EXPECT_FALSE(start.QuitRequested);
    EXPECT_TRUE(child.Running());
    EXPECT_EQ(FolderEntries(scene.Folder()), Names({kProgram}));
    EXPECT_TRUE(FolderEntries(scene.Home()).empty());
    EXPECT_EQ(IdentityOf(program), before);
    EXPECT_EQ(scene.Starts().size(), 1u);
    EXPECT_EQ(ProcessesRunningFrom(scene.Folder()), std::vector<int>{child.Pid()});
}

// Starting at 0555, the program adds the owner's write bit, giving 0755, and is not relocated
// because it is now writable.
TEST(StartUp, ReadOnlyBitThatCanBeFlippedStaysOffAndNothingMoves) {
    HandOverScene scene;
    const std::string program = CopyProgram(DriverPath(), scene.InFolder(kProgram), 0555);
    ChildProcess child({program}, scene.Options());
    const DriverStart start = scene.WaitForStart(program, {});
    ASSERT_EQ(start.Pid, child.Pid());
    EXPECT_FALSE(start.QuitRequested);
    EXPECT_EQ(IdentityOf(program).Mode, 0755u);
    EXPECT_TRUE(FolderEntries(scene.Home()).empty()) << "a writable program is not relocated";
    EXPECT_EQ(scene.Starts().size(), 1u);
}

// One deltemp scenario. TempCopy is created with TempCopyMode before the start, and
// TempCopyRemains says whether that file must still exist once the program has logged its start.
struct CleanUpCase {
    const char* Label;
    std::vector<std::string> Parameters;
    const char* TempCopy; // the file put in the folder, or nullptr
    unsigned TempCopyMode;
    bool TempCopyRemains;
};

std::ostream& operator<<(std::ostream& out, const CleanUpCase& c) {
    return out << c.Label;
}

class CleanUp : public ::testing::TestWithParam<CleanUpCase> {};

// Stands for the path of a "temp0a0.exe" in another folder.
const char kBystander[] = "<bystander>";

// The program is started with the case's parameters. It must clean up as the case says, keep
// running and log exactly one start.
TEST_P(CleanUp, DeltempRemovesTheTemporaryCopyAndStartsNormally) {
    const CleanUpCase& c = GetParam();
    HandOverScene scene;
    TempDir outside;
    // A file with the copy's usual name in a different folder, which must survive every case.
    const std::string bystander = outside.File("temp0a0.exe");
    WriteFile(bystander, "not ours");
    const std::string program = CopyProgram(DriverPath(), scene.InFolder(kProgram));
    if (c.TempCopy != nullptr) {
        WriteFile(scene.InFolder(c.TempCopy), "leftover");
        ASSERT_EQ(::chmod(scene.InFolder(c.TempCopy).c_str(), c.TempCopyMode), 0);
    }
    std::vector<std::string> parameters = c.Parameters;
    for (std::string& parameter : parameters) {
        if (parameter == kBystander)
            parameter = bystander;
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), parameters.begin(), parameters.end());
    ChildProcess child(argv, scene.Options());
    const DriverStart start = scene.WaitForStart(program, parameters);
    ASSERT_EQ(start.Pid, child.Pid()) << child.Stderr();
    EXPECT_FALSE(start.QuitRequested);
    EXPECT_TRUE(child.Running());
    if (c.TempCopy != nullptr) {
        EXPECT_EQ(Exists(scene.InFolder(c.TempCopy)), c.TempCopyRemains);
    }
    // The "no copy there" case creates no file, so one entry is expected, which is the same count
    // as when the copy was removed.
    EXPECT_EQ(FolderEntries(scene.Folder()).size(), c.TempCopyRemains ? 2u : 1u);
    EXPECT_TRUE(Exists(bystander)) << "only a file in the program's own folder is removed";
    EXPECT_EQ(scene.Starts().size(), 1u);
}

// deltemp alone removes temp0a0.exe, even a read-only one. With a name, only a file of exactly
// that name is removed, and formtool2 is kept. With a path to another folder, the local
// temp0a0.exe goes but the bystander stays. DELTEMP and deltemp2 are not the cleanup request.
INSTANTIATE_TEST_SUITE_P(
    SelfImage, CleanUp,
    ::testing::Values(CleanUpCase{"removes the copy", {"deltemp"}, kTempCopy, 0755, false},
                      CleanUpCase{"removes a read-only copy", {"deltemp"}, kTempCopy, 0444, false},
                      CleanUpCase{"no copy there", {"deltemp"}, nullptr, 0, false},
                      CleanUpCase{"removes the copy by the name it ran under",
                                  {"deltemp", "TEMP0A0.EXE"},
                                  "TEMP0A0.EXE",
                                  0755,
                                  false},
                      CleanUpCase{"the name it ran under, not the usual one",
                                  {"deltemp", "Temp0a0.exe"},
                                  kTempCopy,
                                  0755,
                                  true},
                      CleanUpCase{"a name that is not the copy's is not removed",
                                  {"deltemp", "formtool2"},
                                  "formtool2",
                                  0755,
                                  true},
                      CleanUpCase{"a path to another folder is not followed",
                                  {"deltemp", kBystander},
                                  kTempCopy,
                                  0755,
                                  false},
                      CleanUpCase{"compared case-sensitively", {"DELTEMP"}, kTempCopy, 0755, true},
                      CleanUpCase{"other parameter", {"deltemp2"}, kTempCopy, 0755, true}));

} // namespace
} // namespace mailvane::test
