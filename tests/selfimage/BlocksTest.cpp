// SPDX-License-Identifier: MIT
// In-process tests of the appended-data routines: tags, finding, cutting
// and appending blocks, the scrambler, the file and stream helpers, the
// pause, and the image header bytes.
#include "platform/Platform.h"
#include "selfimage/BlockTestSupport.h"
#include "selfimage/ExeMod.h"
#include "support/SelfImageProcess.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace mailvane {
namespace {

using test::ExpectedBlock;
using test::ExpectedEndTag;
using test::ExpectedStartTag;

// Six bytes with zeros inside, with an explicit length so the string keeps every byte after the
// first zero.
const std::string kZeros("a\0b\0\0c", 6);

// SelfImage() is process-wide; every test starts and ends with it empty.
class SelfImageTest : public ::testing::Test {
protected:
    void SetUp() override { SelfImage().clear(); }
    void TearDown() override { SelfImage().clear(); }
};

// The name is upper-cased before the tags are built; an empty name still gives the four-byte
// prefix plus the marker (5 bytes) and the bare prefix (4 bytes).
TEST(Tags, AreBuiltFromPrefixUpperCasedNameAndMarker) {
    EXPECT_EQ(StartTag("jpg2"), ExpectedStartTag("JPG2"));
    EXPECT_EQ(EndTag("jpg2"), ExpectedEndTag("JPG2"));
    EXPECT_EQ(StartTag("Skn"), ExpectedStartTag("SKN"));
    EXPECT_EQ(EndTag("sKn"), ExpectedEndTag("SKN"));
    EXPECT_EQ(StartTag("").size(), 5u);
    EXPECT_EQ(EndTag("").size(), 4u);
}

TEST(Tags, UpperCaseOnlyLettersAToZ) {
    // Latin-1 a-umlaut, the marker byte and digits pass through unchanged.
    const std::string name = std::string("a\xE4z-0\xB6_{}");
    EXPECT_EQ(StartTag(name), ExpectedStartTag(std::string("A\xE4Z-0\xB6_{}")));
    EXPECT_EQ(EndTag(name), ExpectedEndTag(std::string("A\xE4Z-0\xB6_{}")));
}

// Name is looked up in Image; Expected is the data of the first whole block, or empty when there
// is none.
struct FindCase {
    const char* Label;
    std::string Name;
    std::string Image;
    std::string Expected;
};

// gtest prints a parameter with this operator, so failures show the label rather than a dump of
// the bytes.
std::ostream& operator<<(std::ostream& out, const FindCase& c) {
    return out << c.Label;
}

std::vector<FindCase> FindCases() {
    const std::string s = ExpectedStartTag("BLK");
    const std::string e = ExpectedEndTag("BLK");
    // Data made of zero bytes, pieces shaped like tags and a lone marker, none of them a whole BLK
    // tag, so a search that stops inside the data shows up.
    const std::string tricky = kZeros + "SO!#BLK" + "EO!#BL_" + "\xB6" + "SO!#" + "EO!#";
    // A missing tag gives the same empty result as empty data; the stray end tag case shows the
    // first start and first end tag are used even when a whole block follows; "\xE4x" upper-cases
    // to "\xE4X", which does not match "\xC4X".
    return {
        {"plain block", "BLK", "exe" + s + "data" + e + "tail", "data"},
        {"block at the very start", "BLK", s + "x" + e, "x"},
        {"missing end tag", "BLK", "exe" + s + "data", ""},
        {"missing start tag", "BLK", "exe" + std::string("data") + e, ""},
        {"end tag before start tag", "BLK", "exe" + e + "stray" + s + "data" + e, ""},
        {"lower-case lookup", "blk", "exe" + s + "data" + e, "data"},
        {"mixed-case lookup", "bLk", "exe" + s + "data" + e, "data"},
        {"empty data", "BLK", "exe" + s + e + "tail", ""},
        {"zero bytes and partial tags in the data", "BLK", "exe" + s + tricky + e, tricky},
        {"start tag without its marker is no tag", "BLK", "SO!#BLKx" + s + "data" + e, "data"},
        {"first of two blocks", "BLK", s + "one" + e + s + "two" + e, "one"},
        {"other name", "JPG2", "exe" + s + "data" + e, ""},
        {"only a to z fold", "\xE4x", ExpectedBlock("\xC4X", "data"), ""},
        {"empty image", "BLK", "", ""},
    };
}

class FindBlockCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindBlockCases, ReturnsDataOfFirstWholeBlock) {
    const FindCase& c = GetParam();
    EXPECT_EQ(FindBlock(c.Name, c.Image), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Blocks, FindBlockCases, ::testing::ValuesIn(FindCases()));

struct CutCase {
    const char* Label;
    std::string Name;
    std::string Before;
    std::string After;
};

std::ostream& operator<<(std::ostream& out, const CutCase& c) {
    return out << c.Label;
}

std::vector<CutCase> CutCases() {
    const std::string b1 = ExpectedBlock("BLK", "one");
    const std::string b2 = ExpectedBlock("BLK", "two");
    const std::string s = ExpectedStartTag("BLK");
    const std::string e = ExpectedEndTag("BLK");
    // Only the first whole block is cut; an image whose first end tag comes before its first start
    // tag is left unchanged, as in the FindBlock cases.
    return {
        {"single block", "BLK", "a" + b1 + "z", "az"},
        {"only the first of two", "BLK", "a" + b1 + "m" + b2 + "z", "am" + b2 + "z"},
        {"lower-case name", "blk", "a" + b1 + "z", "az"},
        {"empty data", "BLK", "a" + s + e + "z", "az"},
        {"data with zero bytes", "BLK", "a" + s + kZeros + e + "z", "az"},
        {"missing end tag", "BLK", "a" + s + "one", "a" + s + "one"},
        {"end tag before start tag", "BLK", "a" + e + b1, "a" + e + b1},
        {"absent", "BLK", "plain", "plain"},
    };
}

class CutBlockCases : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutBlockCases, RemovesOneWholeBlock) {
    const CutCase& c = GetParam();
    std::string s = c.Before;
    CutBlock(c.Name, s);
    EXPECT_EQ(s, c.After);
}

INSTANTIATE_TEST_SUITE_P(Blocks, CutBlockCases, ::testing::ValuesIn(CutCases()));

// The block goes after the existing bytes, and FindBlock gets the zero bytes back whole.
TEST(AppendBlock, AppendsTagsAndDataBinarySafe) {
    std::string s = kZeros;
    AppendBlock("skn", kZeros, s);
    EXPECT_EQ(s, kZeros + ExpectedBlock("SKN", kZeros));
    EXPECT_EQ(FindBlock("SKN", s), kZeros);
}

TEST(AppendBlock, EmptyNameAppendsNothing) {
    std::string s = "exe";
    AppendBlock("", "data", s);
    EXPECT_EQ(s, "exe");
}

// Empty data still gets both tags, so CutBlock, here with a lower-case name, removes the block
// completely.
TEST(AppendBlock, EmptyDataIsFoundAsEmpty) {
    std::string s = "exe";
    AppendBlock("BLK", "", s);
    EXPECT_EQ(s, "exe" + ExpectedBlock("BLK", ""));
    CutBlock("blk", s);
    EXPECT_EQ(s, "exe");
}

// A text trailer as the branding writes it: text, then its length in the
// last four bytes.
std::string Trailer(const std::string& text) {
    // The length follows as four little-endian bytes: the 25-character text of the test below ends
    // with 25, 0, 0, 0.
    std::string record = text;
    const std::uint32_t length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i)
        record += static_cast<char>((length >> (8 * i)) & 0xFF);
    return record;
}

// PutBlock cuts the old BLK block and appends the new one at the end, so the trailer moves in
// front of it; the last check shows the final four bytes are no longer the trailer's length.
TEST_F(SelfImageTest, PutBlockReplacesOldBlockAndMovesItBehindTheTrailer) {
    const std::string trailer = Trailer("\"Title\",\"Link\",\"http://x\"");
    SelfImage() = "EXE" + ExpectedBlock("BLK", "old") + trailer;
    ASSERT_TRUE(PutBlock("blk", kZeros));
    EXPECT_EQ(SelfImage(), "EXE" + trailer + ExpectedBlock("BLK", kZeros));
    EXPECT_NE(SelfImage().substr(SelfImage().size() - 4), trailer.substr(trailer.size() - 4));
}

TEST_F(SelfImageTest, PutBlockAppendsWhenAbsent) {
    SelfImage() = "EXE";
    ASSERT_TRUE(PutBlock("BLK", "new"));
    EXPECT_EQ(SelfImage(), "EXE" + ExpectedBlock("BLK", "new"));
}

// Success with SelfImage still empty shows that an empty name returns before the own file is
// loaded.
TEST_F(SelfImageTest, PutBlockWithEmptyNameChangesAndLoadsNothing) {
    ASSERT_TRUE(PutBlock("", "data"));
    EXPECT_TRUE(SelfImage().empty());
}

// With SelfImage empty, PutBlock first reads the running executable and then appends; the expected
// value requires that the executable holds no whole block of this name.
TEST_F(SelfImageTest, PutBlockLoadsTheOwnFileFirst) {
    const std::string file = test::ReadFile(platform::OwnExecutablePath());
    ASSERT_TRUE(PutBlock("TESTONLYBLK", "x"));
    EXPECT_EQ(SelfImage(), file + ExpectedBlock("TESTONLYBLK", "x"));
}

TEST_F(SelfImageTest, FindBlockLoadsTheOwnFileWhenEmpty) {
    // A block that is not found is a success with empty data, not an error.
    const Result<std::string> found = FindBlock("TESTONLYBLK");
    ASSERT_TRUE(found) << found.ErrorMessage();
    EXPECT_EQ(found.Value(), "");
    EXPECT_EQ(SelfImage(), test::ReadFile(platform::OwnExecutablePath()));

    // Appending to the in-memory copy is seen by the next lookup without a reload, and the lookup
    // ignores case.
    AppendBlock("TESTONLYBLK", kZeros, SelfImage());
    const Result<std::string> again = FindBlock("testonlyblk");
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Value(), kZeros);
}

TEST_F(SelfImageTest, LoadSelfImageReplacesTheCopy) {
    SelfImage() = "stale";
    ASSERT_TRUE(LoadSelfImage());
    EXPECT_EQ(SelfImage(), test::ReadFile(platform::OwnExecutablePath()));
}

TEST(XorScramble, FlipsEveryByteWithTheKeyAndUndoesItself) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Each byte must equal the input byte XOR kScrambleKey; a second pass must restore the input,
    // and a non-empty input must change.
    for (const std::string& input : {std::string(), std::string("a"), kZeros, all}) {
        const std::string once = XorScramble(input);
        ASSERT_EQ(once.size(), input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            EXPECT_EQ(static_cast<unsigned char>(once[i]),
                      static_cast<unsigned char>(input[i]) ^ kScrambleKey);
        }
        if (!input.empty()) {
            EXPECT_NE(once, input);
        }
        EXPECT_EQ(XorScramble(once), input);
    }
}

std::string OwnFolder() {
    return platform::FolderOf(platform::OwnExecutablePath());
}

// Empty bytes succeed without creating the file.
TEST(BytesToFile, EmptyBytesWriteNothing) {
    test::TempDir dir;
    ASSERT_TRUE(BytesToFile("", dir.File("out")));
    EXPECT_FALSE(test::Exists(dir.File("out")));
}

TEST(BytesToFile, CreatesAndReplacesKeepingTheMode) {
    test::TempDir dir;
    ASSERT_TRUE(BytesToFile(kZeros, dir.File("out")));
    EXPECT_EQ(test::ReadFile(dir.File("out")), kZeros);

#ifndef _WIN32 // Windows files have no mode to keep.
    ASSERT_EQ(::chmod(dir.File("out").c_str(), 0640), 0);
#endif
    ASSERT_TRUE(BytesToFile("second", dir.File("out")));
    EXPECT_EQ(test::ReadFile(dir.File("out")), "second");
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("out").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
    // Exactly one entry shows that replacing the file leaves no temporary sibling.
    EXPECT_EQ(test::FolderEntries(dir.Path()).size(), 1u);
}

TEST(BytesToFile, RelativePathLandsInTheExecutablesFolder) {
    const std::string before = platform::CurrentDirectory();
    test::TempDir elsewhere;
    ASSERT_TRUE(platform::SetCurrentDirectory(elsewhere.Path()));
    // The pid in the name keeps concurrent runs in the shared executable folder apart.
    const std::string name = "selfimage-test-" + std::to_string(::getpid()) + ".tmp";
    const Status written = BytesToFile("relative", name);
    const std::string now = platform::CurrentDirectory();
    const std::string landed = OwnFolder() + "/" + name;
    const bool there = test::Exists(landed);
    const std::string content = there ? test::ReadFile(landed) : "";
    ::unlink(landed.c_str());
    (void)platform::SetCurrentDirectory(before);

    ASSERT_TRUE(written) << written.ErrorMessage();
    EXPECT_TRUE(there);
    EXPECT_EQ(content, "relative");
    // The current directory is left at the executable's folder after the write.
    EXPECT_EQ(now, OwnFolder());
    EXPECT_FALSE(test::Exists(elsewhere.File(name)));
}

TEST(BytesToFile, ReportsAFileThatCantBeCreated) {
    test::TempDir dir;
    const std::string path = dir.File("missing-folder/out");
    const Status written = BytesToFile("data", path);
    ASSERT_FALSE(written);
    EXPECT_NE(written.ErrorMessage().find(path), std::string::npos) << written.ErrorMessage();
}

TEST(FileToBytes, ReadsWholeFileBinarySafeAndReportsMissingFile) {
    test::TempDir dir;
    test::WriteFile(dir.File("in"), kZeros);
    const Result<std::string> read = FileToBytes(dir.File("in"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.Value(), kZeros);
    EXPECT_FALSE(FileToBytes(dir.File("absent")));
}

// A non-empty in-memory copy is written as it is; an empty one is first loaded from the own file.
TEST(WriteSelfImageTo, WritesTheInMemoryCopyOrLoadsItFirst) {
    test::TempDir dir;
    SelfImage() = kZeros;
    ASSERT_TRUE(WriteSelfImageTo(dir.File("custom")));
    EXPECT_EQ(test::ReadFile(dir.File("custom")), kZeros);

    SelfImage().clear();
    ASSERT_TRUE(WriteSelfImageTo(dir.File("copy")));
    EXPECT_EQ(test::ReadFile(dir.File("copy")), test::ReadFile(platform::OwnExecutablePath()));
    // This test has no fixture, so it clears the shared copy itself.
    SelfImage().clear();
}

// With no image, committing succeeds, asks for no quit and creates no temp0a0.exe beside the
// executable.
TEST(CommitSelfImage, DoesNothingWithoutAnImage) {
    SelfImage().clear();
    ASSERT_TRUE(CommitSelfImage());
    EXPECT_FALSE(QuitRequested());
    EXPECT_FALSE(test::Exists(OwnFolder() + "/temp0a0.exe"));
}

struct StreamCase {
    const char* Label;
    std::string Before;
    std::string Bytes;
    std::string After;
};

std::ostream& operator<<(std::ostream& out, const StreamCase& c) {
    return out << c.Label;
}

class BytesToStreamCases : public ::testing::TestWithParam<StreamCase> {};

// The drain leaves eof set, and for the empty stream also fail, while tellg reports -1 whenever
// fail is set; positions of 0 show BytesToStream clears the state and seeks both ends to the
// start.
TEST_P(BytesToStreamCases, WritesAtTheStartAndRewinds) {
    const StreamCase& c = GetParam();
    std::stringstream stream;
    stream << c.Before;
    std::string drained;
    stream >> drained; // leaves the read position at the end (and eof set)
    BytesToStream(c.Bytes, stream);
    // The bytes overwrite from the front without truncating: "XY" over "abcdefgh" gives
    // "XYcdefgh".
    EXPECT_EQ(stream.str(), c.After);
    EXPECT_EQ(stream.tellg(), 0);
    EXPECT_EQ(stream.tellp(), 0);
    std::string first(c.Bytes.size(), '?');
    stream.read(first.data(), static_cast<std::streamsize>(first.size()));
    EXPECT_EQ(first, c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Streams, BytesToStreamCases,
                         ::testing::Values(StreamCase{"empty stream", "", kZeros, kZeros},
                                           StreamCase{"longer content is overwritten in front",
                                                      "abcdefgh", "XY", "XYcdefgh"},
                                           StreamCase{"shorter content grows", "ab", "WXYZ",
                                                      "WXYZ"}));

// Thrown by the pump, so an unexpected call ends the pause at once and shows up as an exception.
struct PumpCalled {};

TEST(PauseWithMessages, NegativeTargetReturnsAtOnce) {
    int calls = 0;
    SetMessagePump([&calls] {
        ++calls;
        throw PumpCalled{}; // a wait that should not happen must not hang the test
    });
    // start + ms lands on 2^31, the first negative signed tick.
    const int ms = static_cast<int>(0x80000000u - platform::TickCount());
    // The three calls cover a target that wraps negative, a negative length and zero; none may run
    // the pump.
    EXPECT_NO_THROW(PauseWithMessages(ms));
    EXPECT_NO_THROW(PauseWithMessages(-1));
    EXPECT_NO_THROW(PauseWithMessages(0));
    // The pump is reset so later pauses do not call a lambda that captures this test's local
    // counter.
    SetMessagePump(nullptr);
    EXPECT_EQ(calls, 0);
}

// The tick count moves in steps, so a wait may start up to one step late:
// a millisecond on POSIX, one system timer interval (up to 16 ms) on
// Windows.
#ifdef _WIN32
constexpr std::chrono::milliseconds kTickStep(16);
#else
constexpr std::chrono::milliseconds kTickStep(1);
#endif

TEST(PauseWithMessages, WaitsAtLeastTheTimeAskedAndRunsThePump) {
    const int ms = 50;
    // A tick count near 2^31 would make start plus 100 wrap negative, for example 2147483600 +
    // 100, and the pause would return at once.
    if (static_cast<std::int32_t>(platform::TickCount() + 2u * ms) < 0)
        GTEST_SKIP() << "the tick count is past 2^31 ms (system up for more than 24.8 days): "
                        "the pause target then wraps negative and every pause returns at once";
    int calls = 0;
    SetMessagePump([&calls] { ++calls; });
    // Time is measured with steady_clock, apart from the tick count the pause uses, and the lower
    // bound allows one tick step.
    const auto begin = std::chrono::steady_clock::now();
    PauseWithMessages(ms);
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    SetMessagePump(nullptr);
    EXPECT_GE(elapsed, std::chrono::milliseconds(ms) - kTickStep);
    EXPECT_GT(calls, 0);
}

TEST(PauseWithMessages, WaitsWithoutAPump) {
    if (static_cast<std::int32_t>(platform::TickCount() + 100u) < 0)
        GTEST_SKIP() << "the tick count is past 2^31 ms: the pause target wraps negative";
    // Without a pump the pause must still wait the full time.
    SetMessagePump(nullptr);
    const auto begin = std::chrono::steady_clock::now();
    PauseWithMessages(20);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(20) - kTickStep);
}

TEST(SelfImageHeaderByte, ReadsTheImageHeaderAndEchoesPositionsBelowOne) {
#ifdef _WIN32
    // "MZ", then the low byte of the last page's size, never zero for a
    // linked program (0x90 for mingw-w64's).
    EXPECT_EQ(SelfImageHeaderByte(1), 'M');
    EXPECT_EQ(SelfImageHeaderByte(2), 'Z');
    EXPECT_NE(SelfImageHeaderByte(3), 0);
#else
    // On POSIX the image starts with the ELF magic bytes, read at positions 1 to 4.
    EXPECT_EQ(SelfImageHeaderByte(1), 0x7F);
    EXPECT_EQ(SelfImageHeaderByte(2), 'E');
    EXPECT_EQ(SelfImageHeaderByte(3), 'L');
    EXPECT_EQ(SelfImageHeaderByte(4), 'F');
#endif
    // Positions are 1-based; a position below one is echoed as an unsigned byte: 0 gives 0, -1
    // gives 255 and -5 gives 251 (256 - 5).
    EXPECT_EQ(SelfImageHeaderByte(0), 0);
    EXPECT_EQ(SelfImageHeaderByte(-1), 0xFF);
    EXPECT_EQ(SelfImageHeaderByte(-5), 251);
}

} // namespace
} // namespace mailvane
