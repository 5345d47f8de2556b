// SPDX-License-Identifier: MIT
// mailvane-brand run as a process: writing branding and showing it again,
// re-branding without stacking, refusals and exit codes; IN is only read.
#include "branding/JpegDecoder.h"
#include "branding/Trailer.h"
#include "selfimage/ExeMod.h"
#include "support/JpegFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace mailvane {
namespace {

using namespace std::string_literals;

#ifdef MAILVANE_BRAND_PATH
// The build sets this to the tool's path; when it is absent, SetUp skips every test.
constexpr const char* kBrandPath = MAILVANE_BRAND_PATH;
#else
constexpr const char* kBrandPath = nullptr;
#endif

// Each search restarts one byte after the last hit, so overlapping matches count: "aa" occurs 3
// times in "aaaa".
std::size_t Occurrences(const std::string& haystack, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++count;
    return count;
}

#ifndef _WIN32
// Keeps only the permission and special bits of the mode. A failed stat gives 0, so a missing file
// fails a mode check instead of passing it.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}
#endif

class MailvaneBrandTest : public testing::Test {
protected:
    // GTEST_SKIP inside SetUp also skips the test body. The ELF literal below is split after \x7f
    // because a hex escape would otherwise swallow the E that follows.
    void SetUp() override {
        if (kBrandPath == nullptr)
            GTEST_SKIP() << "mailvane-brand is not part of this build";
        // An executable-like file without any branding: binary bytes with
        // zeros, CR, LF and quotes, ending in zeros (no record).
        in_ = "\x7f"
              "ELF\x02\x01\x01"s;
        // 131 is odd, so every 256 consecutive values of i give each byte exactly once. For
        // example, i = 0 gives 7 and i = 1 gives 138, and the set includes 0, CR, LF and the
        // double quote.
        for (int i = 0; i < 3000; ++i)
            in_.push_back(static_cast<char>((i * 131 + 7) % 256));
        // The show tests rely on this zero tail to see no trailer in IN.
        in_ += std::string(16, '\0');
        test::WriteFile(dir_.File("in.exe"), in_);

        std::string error;
        // The first two values are the banner's width and height; the round trip checks them after
        // decoding.
        banner_ = test::QuadrantJpeg({393, 57, 3, test::JpegScans::Baseline, 90}, &error);
        ASSERT_FALSE(banner_.empty()) << error;
        test::WriteFile(dir_.File("banner.jpg"), banner_);
        // This banner differs in every parameter, so a replaced banner cannot pass for the first
        // one.
        otherBanner_ = test::QuadrantJpeg({60, 20, 1, test::JpegScans::Progressive, 80}, &error);
        ASSERT_FALSE(otherBanner_.empty()) << error;
        test::WriteFile(dir_.File("other.jpg"), otherBanner_);
        skin_ = "QWidget { background: #f4f6fa; color: #1b2a41; }\n";
        test::WriteFile(dir_.File("skin.qss"), skin_);
    }

    // When SetUp skipped before filling in_, there is nothing to compare.
    void TearDown() override {
        // Every run leaves IN exactly as it was.
        if (!in_.empty()) {
            EXPECT_EQ(test::ReadFile(dir_.File("in.exe")), in_);
        }
    }

    // test::Run captures both outputs and kills the tool after its 60 second default, which gives
    // exit code -1.
    test::RunResult Brand(const std::vector<std::string>& args) {
        std::vector<std::string> argv{kBrandPath};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::Run(argv);
    }

    std::string File(const std::string& name) const { return dir_.File(name); }

    // Each test gets its own folder, removed with its content afterwards.
    test::TempDir dir_;
    std::string in_;
    std::string banner_;
    std::string otherBanner_;
    std::string skin_;
};

// The fields contain quotes, the '|' separator and runs of spaces. The test checks that these
// survive both the passing of arguments to the process and the record format.
TEST_F(MailvaneBrandTest, WriteThenShowRoundTripsTheBranding) {
    const std::string title = "My \"Best\" | Forms";
    const std::string caption = "  Visit  us  ";
    const std::string url = "https://forms.test/?a=1|b=\"2\"";
    const test::RunResult written = Brand(
        {"write", File("in.exe"), File("out.exe"), "--title", title, "--link-caption", caption,
         "--link-url", url, "--banner", File("banner.jpg"), "--skin", File("skin.qss")});
    ASSERT_EQ(written.ExitCode, 0) << written.Stderr;
    // A successful write prints nothing on standard output.
    EXPECT_EQ(written.Stdout, "");

    const test::RunResult shown = Brand({"show", File("out.exe")});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Stderr;
    EXPECT_EQ(shown.Stdout, "trailer: yes\n"
                            "field 1: " +
                                title +
                                "\n"
                                "field 2: " +
                                caption +
                                "\n"
                                "field 3: " +
                                url +
                                "\n"
                                "JPG2: " +
                                std::to_string(banner_.size()) +
                                " bytes\n"
                                "SKN: " +
                                std::to_string(skin_.size()) + " bytes\n");

    // Read the way the program reads itself.
    const std::string out = test::ReadFile(File("out.exe"));
    // OUT must begin with IN unchanged; the branding only follows it.
    EXPECT_EQ(out.compare(0, in_.size(), in_), 0) << "the executable part changed";
#ifndef _WIN32 // only POSIX has run bits
    EXPECT_EQ(ModeOf(File("out.exe")), 0755u);
#endif
    const Result<TrailerText> trailer = ReadTrailerText(File("out.exe"));
    ASSERT_TRUE(trailer.Ok()) << trailer.ErrorMessage();
    ASSERT_TRUE(trailer.Value().Found);
    std::vector<std::string> fields;
    // The title and the link contain '|', yet splitting the record on '|' must give back exactly
    // the three values.
    SplitFields('|', trailer.Value().Text, fields);
    EXPECT_EQ(fields, (std::vector<std::string>{title, caption, url}));
    // XorScramble is applied both when storing and when reading, so applying it twice must give
    // back the input. The check after this one makes sure the stored bytes are not the plain
    // banner.
    EXPECT_EQ(XorScramble(FindBlock("JPG2", out)), banner_);
    EXPECT_EQ(XorScramble(FindBlock("SKN", out)), skin_);
    EXPECT_NE(FindBlock("JPG2", out), banner_) << "the banner is stored unscrambled";
    const Result<RgbImage> picture = DecodeJpeg(XorScramble(FindBlock("JPG2", out)));
    ASSERT_TRUE(picture.Ok()) << picture.ErrorMessage();
    EXPECT_EQ(picture.Value().Width, 393);
    EXPECT_EQ(picture.Value().Height, 57);
    // Blocks first, the trailer record last.
    EXPECT_EQ(TrailerRecordSize(out), MakeTrailerRecord(fields).size());
}

// The second write gives only a title and a banner. The caption, link and skin must carry over
// from a.exe, while the old blocks and the old title disappear.
TEST_F(MailvaneBrandTest, RebrandingReplacesInsteadOfStacking) {
    ASSERT_EQ(Brand({"write", File("in.exe"), File("a.exe"), "--title", "First", "--link-caption",
                     "Old caption", "--link-url", "http://old.test/", "--banner",
                     File("banner.jpg"), "--skin", File("skin.qss")})
                  .ExitCode,
              0);
    const test::RunResult again = Brand({"write", File("a.exe"), File("b.exe"), "--title", "Second",
                                         "--banner", File("other.jpg")});
    ASSERT_EQ(again.ExitCode, 0) << again.Stderr;

    const std::string b = test::ReadFile(File("b.exe"));
    for (const char* name : {"JPG2", "SKN"}) {
        SCOPED_TRACE(name);
        // One start tag and one end tag per block means the old blocks were replaced, not stacked.
        EXPECT_EQ(Occurrences(b, StartTag(name)), 1u);
        EXPECT_EQ(Occurrences(b, EndTag(name)), 1u);
    }
    EXPECT_EQ(Occurrences(b, "First"), 0u);
    // The kept caption appears once, in the new record only.
    EXPECT_EQ(Occurrences(b, "Old caption"), 1u);

    // New banner, kept skin, changed title, kept caption and link, in order.
    std::string expected = in_;
    // Expected layout: IN, then the JPG2 block, then the SKN block, then the record, compared byte
    // for byte.
    AppendBlock("JPG2", XorScramble(otherBanner_), expected);
    AppendBlock("SKN", XorScramble(skin_), expected);
    expected += MakeTrailerRecord({"Second", "Old caption", "http://old.test/"});
    EXPECT_EQ(b.size(), expected.size());
    EXPECT_EQ(b, expected);

    // Nothing given: the copy carries the same branding, byte for byte.
    ASSERT_EQ(Brand({"write", File("b.exe"), File("c.exe")}).ExitCode, 0);
    // With no options, the copy reproduces every block and field unchanged.
    EXPECT_EQ(test::ReadFile(File("c.exe")), b);
}

TEST_F(MailvaneBrandTest, BlockStoredAfterTheTrailerIsMovedBeforeIt) {
    // As left by storing a banner straight at the end of a branded image.
    std::string stale = in_ + MakeTrailerRecord({"Stale title", "cap"});
    // With the block appended after the record, the record is no longer at the end of the file.
    AppendBlock("JPG2", XorScramble(banner_), stale);
    test::WriteFile(File("stale.exe"), stale);

    ASSERT_EQ(Brand({"write", File("stale.exe"), File("fixed.exe"), "--title", "Fresh"}).ExitCode,
              0);
    std::string expected = in_;
    AppendBlock("JPG2", XorScramble(banner_), expected);
    // Only the title changes and "cap" is carried over; the record keeps two fields because the
    // stale one had two.
    expected += MakeTrailerRecord({"Fresh", "cap"});
    EXPECT_EQ(test::ReadFile(File("fixed.exe")), expected);
}

// Giving only the third field makes the tool fill fields 1 and 2 with its defaults, spelled
// exactly as the expected text shows.
TEST_F(MailvaneBrandTest, LaterFieldAloneGetsTheProgramsDefaultsBeforeIt) {
    ASSERT_EQ(
        Brand({"write", File("in.exe"), File("out.exe"), "--link-url", "http://x.test/"}).ExitCode,
        0);
    const test::RunResult shown = Brand({"show", File("out.exe")});
    EXPECT_EQ(shown.Stdout, "trailer: yes\nfield 1: Mailvane\nfield 2: Vist my website\n"
                            "field 3: http://x.test/\nJPG2: none\nSKN: none\n");
}

// Without a trailer, show prints no field lines, only the block lines.
TEST_F(MailvaneBrandTest, ShowsAnUnbrandedExecutable) {
    const test::RunResult shown = Brand({"show", File("in.exe")});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Stderr;
    EXPECT_EQ(shown.Stdout, "trailer: no\nJPG2: none\nSKN: none\n");
}

// The s suffix keeps the embedded zero bytes; a plain character literal would be cut off at the
// first zero when appended.
TEST_F(MailvaneBrandTest, ShowsWhatTheProgramWouldReadFromAnyTail) {
    // No record, but the last four bytes give a small length: the program
    // takes the bytes before them as its trailer, and show says so.
    test::WriteFile(File("odd.exe"), in_ + "ab cd\x09\x00\x00\x00"s);
    const test::RunResult shown = Brand({"show", File("odd.exe")});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Stderr;
    EXPECT_EQ(shown.Stdout, "trailer: yes\nfield 1: ab\nfield 2: cd\nJPG2: none\nSKN: none\n");
}

// Each bad banner must fail with exit code 1, name the file in the message and leave no OUT
// behind.
TEST_F(MailvaneBrandTest, RefusesABannerThatIsNoJpeg) {
    const std::string truncated = banner_.substr(0, banner_.size() / 2);
    const std::vector<std::pair<const char*, std::string>> banners{
        {"text", "GIF89a not a jpeg at all"},
        {"truncated JPEG", truncated},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : banners) {
        SCOPED_TRACE(name);
        test::WriteFile(File("bad.jpg"), bytes);
        const test::RunResult result =
            Brand({"write", File("in.exe"), File("out.exe"), "--banner", File("bad.jpg")});
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(result.Stderr.find(File("bad.jpg")), std::string::npos) << result.Stderr;
        EXPECT_FALSE(test::Exists(File("out.exe")));
    }
    // An OUT that exists already is left as it was.
    test::WriteFile(File("out.exe"), "previous");
    // A failed write must not create, truncate or replace an OUT that already exists.
    test::WriteFile(File("bad.jpg"), truncated);
    EXPECT_EQ(Brand({"write", File("in.exe"), File("out.exe"), "--title", "T", "--banner",
                     File("bad.jpg")})
                  .ExitCode,
              1);
    EXPECT_EQ(test::ReadFile(File("out.exe")), "previous");
}

// Usage mistakes give exit code 64. Problems with a file give 1, and the message must name that
// file. No case may write anything to standard output.
TEST_F(MailvaneBrandTest, ExitCodes) {
    // An empty skin file is refused like a missing one; the empty skin case below uses it.
    test::WriteFile(File("empty.qss"), "");
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        int ExitCode;
        std::string NamedFile; // must appear in the message
    };
    const std::vector<Case> cases{
        {"no command", {}, 64, ""},
        {"unknown command", {"paint", File("in.exe")}, 64, ""},
        {"write without OUT", {"write", File("in.exe")}, 64, ""},
        {"write with three files", {"write", File("in.exe"), File("out.exe"), File("x")}, 64, ""},
        {"unknown option", {"write", File("in.exe"), File("out.exe"), "--colour", "red"}, 64, ""},
        {"option without value", {"write", File("in.exe"), File("out.exe"), "--title"}, 64, ""},
        {"option twice",
         {"write", File("in.exe"), File("out.exe"), "--title", "a", "--title", "b"},
         64,
         ""},
        {"line break in a field",
         {"write", File("in.exe"), File("out.exe"), "--title", "two\nlines"},
         64,
         ""},
        {"OUT is IN", {"write", File("in.exe"), File("in.exe"), "--title", "x"}, 64, ""},
        {"show without EXE", {"show"}, 64, ""},
        {"missing IN", {"write", File("none.exe"), File("out.exe")}, 1, File("none.exe")},
        {"missing banner",
         {"write", File("in.exe"), File("out.exe"), "--banner", File("none.jpg")},
         1,
         File("none.jpg")},
        {"missing skin",
         {"write", File("in.exe"), File("out.exe"), "--skin", File("none.qss")},
         1,
         File("none.qss")},
        {"empty skin",
         {"write", File("in.exe"), File("out.exe"), "--skin", File("empty.qss")},
         1,
         File("empty.qss")},
        {"OUT in a missing folder",
         {"write", File("in.exe"), File("no/such/out.exe")},
         1,
         File("no/such/out.exe")},
        {"show a missing file", {"show", File("none.exe")}, 1, File("none.exe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const test::RunResult result = Brand(c.Args);
        EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Stderr;
        EXPECT_EQ(result.Stdout, "");
        // Every failure explains itself on standard error.
        EXPECT_FALSE(result.Stderr.empty());
        if (!c.NamedFile.empty()) {
            EXPECT_NE(result.Stderr.find(c.NamedFile), std::string::npos) << result.Stderr;
        }
        // No case may leave out.exe behind. The missing-folder case writes to a different path, so
        // this check also catches a usage error that wrote OUT anyway.
        EXPECT_FALSE(test::Exists(File("out.exe")));
    }
}

// Branding the tool's own binary checks that the appended data does not stop a real executable
// from starting and reading itself.
TEST_F(MailvaneBrandTest, BrandedRealExecutableStillRuns) {
    // Brand a copy of mailvane-brand itself and let the copy show itself.
    ASSERT_EQ(Brand({"write", kBrandPath, File("brand-copy"), "--title", "Copy", "--skin",
                     File("skin.qss")})
                  .ExitCode,
              0);
    const test::RunResult shown = test::Run({File("brand-copy"), "show", File("brand-copy")});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Stderr;
    // With only a title given, no lines for fields 2 and 3 appear. The link-only run above
    // differs: there the earlier fields get defaults.
    EXPECT_EQ(shown.Stdout, "trailer: yes\nfield 1: Copy\nJPG2: none\nSKN: " +
                                std::to_string(skin_.size()) + " bytes\n");
}

} // namespace
} // namespace mailvane
