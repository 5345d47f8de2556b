// SPDX-License-Identifier: MIT
// Trailer record: reading rules on whole-file bytes and on files, the field
// splitter, and the record writer read back through both.
#include "branding/Trailer.h"

#include "support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mailvane {
namespace {

using namespace std::string_literals;

// Builds the four length bytes the way the cases expect them at the end of a file: little-endian,
// lowest byte first. The int32 goes through uint32, so a negative length keeps its
// two's-complement bits: -1 gives four 0xFF bytes, INT32_MIN gives 00 00 00 80, and 31 gives 1F 00
// 00 00.
std::string LengthField(std::int32_t length) {
    const auto value = static_cast<std::uint32_t>(length);
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

// `text` followed by its correct length field.
std::string Record(const std::string& text) {
    // The stored length counts the text and the length field itself, so Record("x") is five bytes
    // ending in L = 5, and a quote followed by CR LF makes a seven-byte record with L = 7.
    return text + LengthField(static_cast<std::int32_t>(text.size() + 4));
}

// Stands in for the executable in front of a record: an ELF-like start with
// zero bytes, CR, LF and a double quote, which must not matter.
const std::string kImage = "\x7f"
                           "ELF\x02\x01\x01\0\0\0\r\n\"|\xff\xfe"s +
                           std::string(64, '\0');

// One parameter set: File is the whole byte image given to TrailerFromBytes, and Found and Text
// are what it must return for it.
struct TrailerCase {
    const char* Name;
    std::string File;
    bool Found;
    std::string Text;
};

// Printing only the name keeps failure output short; without it gtest would print the raw bytes of
// the struct, binary image included.
std::ostream& operator<<(std::ostream& out, const TrailerCase& c) {
    return out << c.Name;
}

class TrailerFromBytesTest : public testing::TestWithParam<TrailerCase> {};

// Both fields are compared in every case, so a case with no record also proves that Text comes
// back empty.
TEST_P(TrailerFromBytesTest, AppliesTheReadingRules) {
    const TrailerCase& c = GetParam();
    const TrailerText trailer = TrailerFromBytes(c.File);
    EXPECT_EQ(trailer.Found, c.Found);
    EXPECT_EQ(trailer.Text, c.Text);
}

// Taken together the cases fix the reading rules. The last four bytes are L. A record exists only
// when L is at least 5 and at most the file size. Its text is the L - 4 bytes before the length
// field, cut at the first zero byte. Each lone CR, lone LF or CR LF becomes CR LF, and a non-empty
// text that doesn't end in a line break gets one. For example "a\n\rb" reads as a, CR LF, CR LF,
// b, CR LF, because LF followed by CR counts as two breaks.
INSTANTIATE_TEST_SUITE_P(
    Rules, TrailerFromBytesTest,
    testing::Values(
        TrailerCase{"ThreeFields", kImage + Record("\"Title\"|\"Caption\"|\"http://x\"\r\n"), true,
                    "\"Title\"|\"Caption\"|\"http://x\"\r\n"},
        TrailerCase{"RecordIsTheWholeFile", Record("\"T\"\r\n"), true, "\"T\"\r\n"},
        TrailerCase{"LastLineGetsALineBreak", kImage + Record("\"T\"|\"C\""), true,
                    "\"T\"|\"C\"\r\n"},
        TrailerCase{"LoneCarriageReturn", kImage + Record("a\rb"), true, "a\r\nb\r\n"},
        TrailerCase{"LoneLineFeed", kImage + Record("a\nb\n"), true, "a\r\nb\r\n"},
        TrailerCase{"CarriageReturnBeforeCrLf", kImage + Record("a\r\r\nb"), true,
                    "a\r\n\r\nb\r\n"},
        TrailerCase{"LineFeedThenCarriageReturn", kImage + Record("a\n\rb"), true,
                    "a\r\n\r\nb\r\n"},
        TrailerCase{"OnlyALineBreak", kImage + Record("\r\n"), true, "\r\n"},
        TrailerCase{"EmptyLinesKept", kImage + Record("\n\n"), true, "\r\n\r\n"},
        TrailerCase{"TextEndsAtZeroByte", kImage + Record("ab\0cd\r\nef"s), true, "ab\r\n"},
        TrailerCase{"ZeroByteFirstGivesEmptyText", kImage + Record("\0abc"s), true, ""},
        TrailerCase{"HighBytesKept", kImage + Record("\"\xe9t\xe9\x80\xff\"\r\n"), true,
                    "\"\xe9t\xe9\x80\xff\"\r\n"},
        TrailerCase{"LengthFiveHoldsOneByte", kImage + Record("x"), true, "x\r\n"},
        TrailerCase{"LengthFourIsNoRecord", kImage + LengthField(4), false, ""},
        TrailerCase{"LengthZeroIsNoRecord", kImage + LengthField(0), false, ""},
        TrailerCase{"LengthOneIsNoRecord", "abc" + LengthField(1), false, ""},
        TrailerCase{"NegativeLengthIsNoRecord", kImage + LengthField(-1), false, ""},
        TrailerCase{"MostNegativeLengthIsNoRecord", kImage + LengthField(INT32_MIN), false, ""},
        TrailerCase{"LengthOneBeyondFileIsNoRecord", "abcd" + LengthField(9), false, ""},
        TrailerCase{"HugeLengthIsNoRecord", kImage + LengthField(INT32_MAX), false, ""},
        TrailerCase{"LengthEqualToFile", "abcd" + LengthField(8), true, "abcd\r\n"},
        // An executable without a record: its last four bytes still give a
        // small L, and the L - 4 bytes before them are the text.
        TrailerCase{"NoRecordButSmallLength",
                    "\x7f"
                    "ELF\x01\x02\xfe\xfd\x08\x00\x00\x00"s,
                    true, "\x01\x02\xfe\xfd\r\n"},
        TrailerCase{"NoRecordAndLengthBeyondFile",
                    "\x7f"
                    "ELF\x00\x00\x01\x00"s,
                    false, ""},
        TrailerCase{"EmptyFile", "", false, ""},
        TrailerCase{"ShorterThanLengthField", "\x07\x00\x00"s, false, ""},
        // Only the last record counts; an earlier one is part of the text.
        TrailerCase{"StackedRecordsReadTheLast", Record("\"old\"\r\n") + Record("\"new\"\r\n"),
                    true, "\"new\"\r\n"}),
    [](const testing::TestParamInfo<TrailerCase>& info) { return std::string(info.param.Name); });

// One splitter case: the delimiter to split on, the text, and the full list SplitFields must
// leave, in order.
struct SplitCase {
    const char* Name;
    char Delimiter;
    std::string Text;
    std::vector<std::string> Fields;
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
    return out << c.Name;
}

class SplitFieldsTest : public testing::TestWithParam<SplitCase> {};

// The list starts with two entries that appear in no expected result. Every case therefore also
// checks that SplitFields replaces the list's contents instead of adding to them.
TEST_P(SplitFieldsTest, SplitsAsTheRulesSay) {
    const SplitCase& c = GetParam();
    std::vector<std::string> list{"left", "over"};
    SplitFields(c.Delimiter, c.Text, list);
    EXPECT_EQ(list, c.Fields);
}

// The blanks in these cases are 0x01, 0x1F, tab, CR, LF and space; they surround and separate
// fields, while 0x7F and high bytes are ordinary. A field that opens with a quote runs to the next
// lone quote, and a doubled quote stands for one; elsewhere a quote is ordinary. A zero byte ends
// the text. A delimiter at the very end, or right before a zero byte, adds an empty field, but one
// followed only by blanks adds none. An unclosed quote loses its last character: "\"ab|cd" gives
// ab|c.
INSTANTIATE_TEST_SUITE_P(
    Rules, SplitFieldsTest,
    testing::Values(
        SplitCase{"ThreeQuotedFieldsAndCrLf",
                  '|',
                  "\"Title\"|\"Caption\"|\"http://x/\"\r\n",
                  {"Title", "Caption", "http://x/"}},
        SplitCase{"DoubledQuoteIsOneQuote", '|', "\"a\"\"b\"|c", {"a\"b", "c"}},
        SplitCase{"FieldEndsAtNextSingleQuote", '|', "\"a\"\"b\"c\"", {"a\"b", "c\""}},
        SplitCase{"TwoDoubledQuotes", '|', "\"a\"\"\"\"b\"", {"a\"\"b"}},
        SplitCase{"OnlyDoubledQuotes", '|', "\"\"\"\"\"\"", {"\"\""}},
        SplitCase{"EmptyQuotedField", '|', "\"\"|x", {"", "x"}},
        SplitCase{"QuotedDelimiterAndSpace", '|', "\"a|b c\"|d", {"a|b c", "d"}},
        SplitCase{"UnterminatedQuoteDropsLastCharacter", '|', "\"abc", {"ab"}},
        SplitCase{"UnterminatedQuoteTakesDelimiters", '|', "\"ab|cd", {"ab|c"}},
        SplitCase{"UnterminatedQuoteAfterDoubledQuote", '|', "\"ab\"\"cd", {"ab\"c"}},
        SplitCase{"UnterminatedQuoteEndingInDoubledQuote", '|', "\"ab\"\"", {"ab"}},
        SplitCase{"UnterminatedQuoteOfOneCharacter", '|', "\"a", {""}},
        SplitCase{"LoneQuote", '|', "\"", {""}}, SplitCase{"ThreeQuotes", '|', "\"\"\"", {""}},
        SplitCase{"UnterminatedQuoteStopsAtZeroByte", '|', "\"abc\0def\""s, {"ab"}},
        SplitCase{"SpaceCutsUnquotedField", '|', "ab cd|e", {"ab", "cd", "e"}},
        SplitCase{"ControlCharactersAreBlanks",
                  '|',
                  "\x01"
                  "a\x1f"
                  "b\tc\x20"
                  "d",
                  {"a", "b", "c", "d"}},
        SplitCase{"DelAndHighBytesAreOrdinary",
                  '|',
                  "a\x7f"
                  "b|\xe9t\xe9\xa0|\x80\xff",
                  {"a\x7f"
                   "b",
                   "\xe9t\xe9\xa0", "\x80\xff"}},
        SplitCase{"LeadingAndTrailingBlanks", '|', "  \r\n a|b \r\n", {"a", "b"}},
        SplitCase{"BlanksAroundDelimiter", '|', "\"a\"  |  \"b\"", {"a", "b"}},
        SplitCase{"TrailingDelimiterAddsEmptyField", '|', "a|b|", {"a", "b", ""}},
        SplitCase{"TrailingDelimiterAfterQuotedField", '|', "\"a\"|", {"a", ""}},
        SplitCase{"DelimiterBeforeBlanksAddsNothing", '|', "a| ", {"a"}},
        SplitCase{"DelimiterBeforeCrLfAddsNothing", '|', "\"a\"|\"b\"|\r\n", {"a", "b"}},
        SplitCase{"DelimiterBeforeZeroByteIsLast", '|', "a|\0b"s, {"a", ""}},
        SplitCase{"LeadingDelimiterGivesEmptyField", '|', "|a", {"", "a"}},
        SplitCase{"OnlyDelimiter", '|', "|", {"", ""}},
        SplitCase{"TwoDelimitersGiveEmptyField", '|', "a||b", {"a", "", "b"}},
        SplitCase{"QuotedFieldThenPlainWithoutDelimiter", '|', "\"a\"b", {"a", "b"}},
        SplitCase{"QuotedFieldsSeparatedByBlank", '|', "\"a\" \"b\"", {"a", "b"}},
        SplitCase{"QuoteInsidePlainFieldIsOrdinary", '|', "a\"b|c", {"a\"b", "c"}},
        SplitCase{"ZeroByteEndsText", '|', "a\0|b"s, {"a"}},
        SplitCase{"ZeroByteFirst", '|', "\0abc"s, {}}, SplitCase{"EmptyText", '|', "", {}},
        SplitCase{"OnlyBlanks", '|', " \t\r\n", {}},
        SplitCase{"OtherDelimiter", ',', "a,\"b,c\"|d,", {"a", "b,c", "|d", ""}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.Name); });

TEST(TrailerRecordTest, LengthCountsTextAndItself) {
    // 27 bytes of text store L = 31.
    const std::string record = MakeTrailerRecord({"Mailvane", "Visit", "http://a.b/"});
    // The writer quotes each field, joins the fields with '|', ends the line with CR LF and then
    // appends the length field.
    const std::string text = "\"Mailvane\"|\"Visit\"|\"http://a.b/\"\r\n";
    ASSERT_EQ(text.size() + 4, record.size());
    EXPECT_EQ(record, text + LengthField(static_cast<std::int32_t>(text.size() + 4)));
    // Trace: 8 + 6 + 3 field bytes, 6 quotes, 2 delimiters and CR LF make 27 bytes of text, so the
    // record is 31 bytes and its last four hold 31.
    const std::string short27 = MakeTrailerRecord({"abcdefgh", "ijklmn", "opq"});
    EXPECT_EQ(short27.size(), 31u);
    EXPECT_EQ(short27.substr(27), LengthField(31));
}

TEST(TrailerRecordTest, QuotesAreDoubledInside) {
    // A quote inside a field is written twice and an empty field is written as two quotes. The
    // text is therefore the escaped field, '|', a pair of quotes and CR LF.
    EXPECT_EQ(MakeTrailerRecord({"say \"hi\"", ""}), Record("\"say \"\"hi\"\"\"|\"\"\r\n"));
}

TEST(TrailerRecordTest, NoFieldsMakeNoRecord) {
    // No fields give an empty string rather than a record holding only CR LF, so writing it after
    // an image adds nothing.
    EXPECT_EQ(MakeTrailerRecord({}), "");
}

class TrailerRoundTripTest : public testing::TestWithParam<std::vector<std::string>> {};

// Each field list is written, placed after kImage and read back three ways. TrailerFromBytes must
// find the text, SplitFields must give the fields again, and TrailerRecordSize must measure
// exactly the written record.
TEST_P(TrailerRoundTripTest, ReadsBackTheFields) {
    const std::vector<std::string>& fields = GetParam();
    const std::string record = MakeTrailerRecord(fields);
    const std::string image = kImage + record;

    const TrailerText trailer = TrailerFromBytes(image);
    ASSERT_TRUE(trailer.Found);
    // The expected text is the record minus its four length bytes. The writer already ends it in
    // CR LF, and these fields hold no CR or LF, so the reader's line-break rewriting leaves it as
    // written.
    EXPECT_EQ(trailer.Text, record.substr(0, record.size() - 4));
    std::vector<std::string> list;
    SplitFields('|', trailer.Text, list);
    EXPECT_EQ(list, fields);
    EXPECT_EQ(TrailerRecordSize(image), record.size());
}

// These lists hold what the splitter would otherwise cut or drop: delimiters and quotes inside
// fields, empty fields, leading and trailing spaces, a lone tab, high bytes and a control byte.
// Quoting must keep every one of them.
INSTANTIATE_TEST_SUITE_P(Fields, TrailerRoundTripTest,
                         testing::Values(std::vector<std::string>{"Title"},
                                         std::vector<std::string>{"Acme Mail Forms", "Visit us",
                                                                  "https://acme.test/"},
                                         std::vector<std::string>{"a|b", "\"quoted\"", "\"\"", "|"},
                                         std::vector<std::string>{"", "", ""},
                                         std::vector<std::string>{"  lead and trail  ", "\t"},
                                         std::vector<std::string>{"\xe9t\xe9 \x80\xff", "x\x01y"}));

// Of the bytes tried, only CR, LF and the zero byte are refused. Each would change on reading,
// because the reader cuts at a zero byte and turns a lone CR or LF into CR LF. Quotes, the
// delimiter, 0x7F, high bytes and the empty field are all storable.
TEST(TrailerRecordTest, StorableFields) {
    EXPECT_TRUE(TrailerFieldStorable("any \"text\" | \x7f\xff"));
    EXPECT_TRUE(TrailerFieldStorable(""));
    EXPECT_FALSE(TrailerFieldStorable("a\rb"));
    EXPECT_FALSE(TrailerFieldStorable("a\nb"));
    EXPECT_FALSE(TrailerFieldStorable("a\0b"s));
}

// Image is the whole file given to TrailerRecordSize, and Size is the count of trailing bytes it
// must report, with 0 meaning no record.
struct RecordSizeCase {
    const char* Name;
    std::string Image;
    std::size_t Size;
};

std::ostream& operator<<(std::ostream& out, const RecordSizeCase& c) {
    return out << c.Name;
}

class TrailerRecordSizeTest : public testing::TestWithParam<RecordSizeCase> {};

// TrailerRecordSize is stricter than TrailerFromBytes. Besides a valid L in the very last four
// bytes, the cases ask for text that holds a quote, ends in CR LF, has no other line break and
// contains no zero byte. Anything else gives 0, so tail bytes that happen to read as a small L are
// not taken for a record.
TEST_P(TrailerRecordSizeTest, FindsOnlyAWholeRecordAtTheEnd) {
    EXPECT_EQ(TrailerRecordSize(GetParam().Image), GetParam().Size);
}

// The text is 13 bytes (three quoted one-letter fields, two delimiters and CR LF), so kThree is 17
// bytes and stores L = 17.
const std::string kThree = Record("\"T\"|\"C\"|\"U\"\r\n");

// Any bytes appended after a record move its length field away from the end, so such an image
// measures 0. The shortest accepted record is one quote and CR LF, 7 bytes in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrailerRecordSizeTest,
    testing::Values(
        RecordSizeCase{"RecordAfterImage", kImage + kThree, kThree.size()},
        RecordSizeCase{"RecordIsWholeImage", kThree, kThree.size()},
        RecordSizeCase{"ShortestRecord", kImage + Record("\"\r\n"), 7},
        RecordSizeCase{"OnlyTheLastOfTwo", kImage + Record("\"old\"\r\n") + kThree, kThree.size()},
        RecordSizeCase{"ImageWithoutRecord", kImage, 0},
        RecordSizeCase{"BlockAfterRecord", kImage + kThree + "SO!#JPG2\xb6xyEO!#JPG2", 0},
        RecordSizeCase{"TextWithoutQuote", kImage + Record("T|C\r\n"), 0},
        RecordSizeCase{"TextWithoutLineBreak", kImage + Record("\"T\"|\"C\""), 0},
        RecordSizeCase{"TextOfTwoLines", kImage + Record("\"T\"\r\n\"C\"\r\n"), 0},
        RecordSizeCase{"TextWithLoneLineFeed", kImage + Record("\"T\n\"\r\n"), 0},
        RecordSizeCase{"TextWithZeroByte", kImage + Record("\"T\0\"\r\n"s), 0},
        RecordSizeCase{"LengthTooSmall", kImage + Record("\r\n"), 0},
        RecordSizeCase{"LengthBeyondImage", "\"\r\n" + LengthField(8), 0},
        RecordSizeCase{"NegativeLength", kImage + "\"\r\n" + LengthField(-7), 0},
        RecordSizeCase{"ShorterThanLengthField", "\r\n", 0},
        // A small L over the tail of an image that holds no record.
        RecordSizeCase{"SmallLengthOverBinary",
                       "\x7f"
                       "ELF\x01\x02\xfe\xfd\x08\x00\x00\x00"s,
                       0}),
    [](const testing::TestParamInfo<RecordSizeCase>& info) {
        // gtest uses the returned string as each test's name suffix, so every Name must be unique
        // and made only of letters, digits and underscores.
        return std::string(info.param.Name);
    });

// Files: ReadTrailerText follows TrailerFromBytes and tells a missing file
// from one it can't read.
TEST(ReadTrailerTextTest, MissingFileIsNoRecordAndNoError) {
    // The temporary folder is left empty, so the path names a file that doesn't exist. Reading it
    // must succeed with no record rather than report an error.
    test::TempDir dir;
    const Result<TrailerText> result = ReadTrailerText(dir.File("absent.exe"));
    ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
    EXPECT_FALSE(result.Value().Found);
    EXPECT_EQ(result.Value().Text, "");
}

TEST(ReadTrailerTextTest, FolderIsNoFile) {
    test::TempDir dir;
    // A folder path is treated like a missing file: no error and no record.
    const Result<TrailerText> result = ReadTrailerText(dir.Path());
    ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
    EXPECT_FALSE(result.Value().Found);
}

TEST(ReadTrailerTextTest, ReadsTheFilesRecord) {
    struct FileCase {
        const char* Name;
        std::string Bytes;
        bool Found;
        std::string Text;
    };
    // Each case's bytes are written to disk and read back through the file, and the results must
    // match what the byte rules give, including for the empty file and a length far beyond the
    // file's end.
    const std::vector<FileCase> cases{
        {"record", kImage + kThree, true, "\"T\"|\"C\"|\"U\"\r\n"},
        {"length beyond file", kImage + LengthField(100000), false, ""},
        {"length four", kImage + LengthField(4), false, ""},
        {"negative length", kImage + LengthField(-20), false, ""},
        {"zero byte in text", kImage + Record("\"T\"\0\"C\"\r\n"s), true, "\"T\"\r\n"},
        {"lone CR and lone LF", kImage + Record("\"T\"\r\"C\"\n"), true, "\"T\"\r\n\"C\"\r\n"},
        {"empty file", "", false, ""},
    };
    test::TempDir dir;
    for (const FileCase& c : cases) {
        // SCOPED_TRACE adds the case name to any failure raised inside this round of the loop.
        SCOPED_TRACE(c.Name);
        // Every case reuses one path, so each relies on WriteFile replacing the previous case's
        // bytes. A leftover tail would change the last four bytes and, with them, L.
        const std::string path = dir.File("prog.exe");
        test::WriteFile(path, c.Bytes);
        const Result<TrailerText> result = ReadTrailerText(path);
        // An Ok result is required even when there is no record; only a file that can't be opened
        // or read is an error.
        ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
        EXPECT_EQ(result.Value().Found, c.Found);
        EXPECT_EQ(result.Value().Text, c.Text);
        // The file is only read.
        EXPECT_EQ(test::ReadFile(path), c.Bytes);
    }
}

TEST(ReadTrailerTextTest, UnreadableFileIsAnError) {
    test::TempDir dir;
    const std::string path = dir.File("locked.exe");
    test::WriteFile(path, kImage + kThree);
    // Mode 0 takes away every permission bit, so opening the file for reading fails for an
    // ordinary user.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // access() checks with the real user. When it still grants reading, as it does for root, no
    // unreadable file can be made, so the test is skipped.
    if (::access(path.c_str(), R_OK) == 0)
        GTEST_SKIP() << "this user reads files without read permission (root), so an unreadable "
                        "file can't be made";
    const Result<TrailerText> result = ReadTrailerText(path);
    ASSERT_FALSE(result.Ok());
    // The error message must name the path that failed.
    EXPECT_NE(result.ErrorMessage().find(path), std::string::npos) << result.ErrorMessage();
}

TEST(ReadTrailerTextTest, ReadErrorIsAnError) {
    // Opening /proc/self/mem works, but reading its first page fails.
    const std::string path = "/proc/self/mem";
    // Where /proc is not mounted the file is absent, and the case is skipped.
    if (!test::Exists(path))
        GTEST_SKIP() << path << " is not available to make a file that opens but can't be read";
    const Result<TrailerText> result = ReadTrailerText(path);
    // Unlike a missing file, a file that opens but can't be read is an error, and its message must
    // name the path.
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(result.ErrorMessage().find(path), std::string::npos) << result.ErrorMessage();
}

} // namespace
} // namespace mailvane
