// SPDX-License-Identifier: MIT
// The branded executable's image: reading what it carries, rebranding
// without stacking, and storing a banner with the trailer record kept
// last. Images are small fixtures spelled out byte by byte.
#include "brandedexe/BrandedImage.h"

#include "selfimage/BlockTestSupport.h"
#include "selfimage/ExeMod.h"
#include "support/JpegFixture.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mailvane::test {
namespace {

using namespace std::string_literals;

// Executable-like bytes without any branding: zeros, CR, LF and quotes,
// ending in zeros, so no trailer record can be read from its end.
const std::string kProgram = "\x7f"
                             "ELF\x02\x01\x01\0\r\n\"|\"\0\0\0\0\0\0\0\0"s;

std::string Scramble(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ 0xA7);
    return out;
}

// A trailer record: `text` (the quoted fields), CR LF, and the length of
// the whole record as a 32-bit little-endian number.
std::string Record(const std::string& text) {
    std::string record = text + "\r\n";
    const std::uint32_t length = static_cast<std::uint32_t>(record.size() + 4);
    for (int shift = 0; shift < 32; shift += 8)
        record += static_cast<char>((length >> shift) & 0xFF);
    return record;
}

std::string Banner(const std::string& picture) {
    return ExpectedBlock("JPG2", Scramble(picture));
}
std::string Skin(const std::string& sheet) {
    return ExpectedBlock("SKN", Scramble(sheet));
}

const std::string kPicture = "\xFF\xD8 picture \xFF\xD9"s;
const std::string kOtherPicture = "\xFF\xD8 other one \xFF\xD9"s;
const std::string kSheet = "QWidget { color: navy; }\n";
const std::string kTrailer = Record(R"("Acme Forms"|"Visit Acme"|"https://acme.test/")");

struct ReadCase {
    const char* Label;
    std::string Image;
    bool HasTrailer;
    std::vector<std::string> Fields;
    std::string Banner;
    std::string Skin;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.Label;
}

class ReadBrandingTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadBrandingTest, TakesWhatTheProgramWouldShow) {
    const ReadCase& c = GetParam();
    const Branding branding = ReadBranding(c.Image);
    EXPECT_EQ(branding.HasTrailer, c.HasTrailer);
    EXPECT_EQ(branding.Fields, c.Fields);
    EXPECT_EQ(branding.Banner, c.Banner);
    EXPECT_EQ(branding.Skin, c.Skin);
}

INSTANTIATE_TEST_SUITE_P(
    Images, ReadBrandingTest,
    testing::Values(ReadCase{"unbranded", kProgram, false, {}, "", ""},
                    ReadCase{"fully branded",
                             kProgram + Banner(kPicture) + Skin(kSheet) + kTrailer,
                             true,
                             {"Acme Forms", "Visit Acme", "https://acme.test/"},
                             kPicture,
                             kSheet},
                    ReadCase{"title and caption only",
                             kProgram + Record(R"("Acme"|"Visit")"),
                             true,
                             {"Acme", "Visit"},
                             "",
                             ""},
                    ReadCase{"quoted separator and doubled quote",
                             kProgram + Record(R"("A|B"|"say ""hi""")"),
                             true,
                             {"A|B", "say \"hi\""},
                             "",
                             ""},
                    // A block stored after the record hides it: the last four bytes
                    // are then no length the file can hold.
                    ReadCase{"block after the record",
                             kProgram + kTrailer + Banner(kPicture),
                             false,
                             {},
                             kPicture,
                             ""},
                    // Only the first block of a name counts.
                    ReadCase{"two banners",
                             kProgram + Banner(kPicture) + Banner(kOtherPicture) + kTrailer,
                             true,
                             {"Acme Forms", "Visit Acme", "https://acme.test/"},
                             kPicture,
                             ""}));

TEST(ReadBrandingFile, ReadsTheFileAndReportsAMissingOne) {
    TempDir dir;
    WriteFile(dir.File("branded.exe"), kProgram + Skin(kSheet) + kTrailer);
    const Result<Branding> read = ReadBrandingFile(dir.File("branded.exe"));
    ASSERT_TRUE(read) << read.ErrorMessage();
    EXPECT_TRUE(read.Value().HasTrailer);
    EXPECT_EQ(read.Value().Fields.size(), 3u);
    EXPECT_EQ(read.Value().Skin, kSheet);
    EXPECT_EQ(read.Value().Banner, "");

    const Result<Branding> missing = ReadBrandingFile(dir.File("missing.exe"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.ErrorMessage().find("missing.exe"), std::string::npos)
        << missing.ErrorMessage();
}

struct RebrandCase {
    const char* Label;
    std::string Image;
    BrandingChanges Changes;
    std::string Expected;
};

std::ostream& operator<<(std::ostream& out, const RebrandCase& c) {
    return out << c.Label;
}

class RebrandTest : public testing::TestWithParam<RebrandCase> {};

TEST_P(RebrandTest, ReplacesTheBlocksAndTheTrailer) {
    const RebrandCase& c = GetParam();
    const Result<std::string> branded = Rebrand(c.Image, c.Changes);
    ASSERT_TRUE(branded) << branded.ErrorMessage();
    EXPECT_EQ(branded.Value(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Images, RebrandTest,
    testing::Values(
        RebrandCase{"everything on an unbranded program",
                    kProgram,
                    {"Acme Forms", "Visit Acme", "https://acme.test/", kPicture, kSheet},
                    kProgram + Banner(kPicture) + Skin(kSheet) + kTrailer},
        RebrandCase{"nothing set keeps what is there",
                    kProgram + Banner(kPicture) + Skin(kSheet) + kTrailer,
                    {},
                    kProgram + Banner(kPicture) + Skin(kSheet) + kTrailer},
        RebrandCase{"a new banner replaces the old one instead of stacking",
                    kProgram + Banner(kPicture) + Skin(kSheet) + kTrailer,
                    {{}, {}, {}, kOtherPicture, {}},
                    kProgram + Banner(kOtherPicture) + Skin(kSheet) + kTrailer},
        RebrandCase{"every old block goes, the first one's data is kept",
                    kProgram + Skin(kSheet) + Banner(kPicture) + Skin("older") +
                        Banner(kOtherPicture) + kTrailer,
                    {},
                    kProgram + Banner(kPicture) + Skin(kSheet) + kTrailer},
        RebrandCase{"one field set, the others and an extra one kept",
                    kProgram + Record(R"("Old"|"Caption"|"http://old.test/"|"extra")"),
                    {{}, {}, "https://new.test/", {}, {}},
                    kProgram + Record(R"("Old"|"Caption"|"https://new.test/"|"extra")")},
        RebrandCase{"missing earlier fields get the unbranded texts",
                    kProgram,
                    {{}, {}, "https://acme.test/", {}, {}},
                    kProgram + Record(R"("Mailvane"|"Vist my website"|"https://acme.test/")")},
        RebrandCase{"a record hidden behind a block is found and moved last",
                    kProgram + kTrailer + Banner(kPicture),
                    {"New", {}, {}, {}, {}},
                    kProgram + Banner(kPicture) +
                        Record(R"("New"|"Visit Acme"|"https://acme.test/")")},
        RebrandCase{"quotes in a field are doubled",
                    kProgram,
                    {"Say \"hi\" | bye", {}, {}, {}, {}},
                    kProgram + Record(R"("Say ""hi"" | bye")")}));

struct RefusedCase {
    const char* Label;
    std::string Image;
    BrandingChanges Changes;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
    return out << c.Label;
}

class RebrandRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RebrandRefusedTest, WhatWouldNotReadBackIsRefused) {
    const RefusedCase& c = GetParam();
    const Result<std::string> branded = Rebrand(c.Image, c.Changes);
    ASSERT_FALSE(branded) << "a copy that reads back otherwise was made";
    EXPECT_EQ(branded.ErrorMessage(), "would not read back as written");
}

INSTANTIATE_TEST_SUITE_P(
    Images, RebrandRefusedTest,
    testing::Values(
        // Scrambled, this picture holds the banner's own end tag.
        RefusedCase{"banner holding its end tag",
                    kProgram,
                    {{}, {}, {}, "\xFF\xD8" + Scramble(ExpectedEndTag("JPG2")) + "\xFF\xD9", {}}},
        RefusedCase{"skin holding a banner's start tag",
                    kProgram,
                    {{},
                     {},
                     {},
                     {},
                     Scramble(ExpectedStartTag("JPG2")) + "x" + Scramble(ExpectedEndTag("JPG2"))}},
        // Reading turns a lone LF into CR LF, so the field would come back
        // changed.
        RefusedCase{"a lone line feed in a field", kProgram, {"two\nlines", {}, {}, {}, {}}}));

struct StoreCase {
    const char* Label;
    std::string Image;
    std::string Expected;
};

std::ostream& operator<<(std::ostream& out, const StoreCase& c) {
    return out << c.Label;
}

class StoreBannerTest : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreBannerTest, KeepsTheTrailerLastAndReadsBack) {
    const StoreCase& c = GetParam();
    std::string image = c.Image;
    const Status stored = StoreBanner(image, kOtherPicture, "new.jpg");
    ASSERT_TRUE(stored) << stored.ErrorMessage();
    EXPECT_EQ(image, c.Expected);
    EXPECT_EQ(ReadBranding(image).Banner, kOtherPicture);
}

INSTANTIATE_TEST_SUITE_P(
    Images, StoreBannerTest,
    testing::Values(StoreCase{"no trailer", kProgram, kProgram + Banner(kOtherPicture)},
                    StoreCase{"trailer moved back to the end", kProgram + kTrailer,
                              kProgram + Banner(kOtherPicture) + kTrailer},
                    StoreCase{"old banner cut, skin kept in place",
                              kProgram + Banner(kPicture) + Skin(kSheet) + kTrailer,
                              kProgram + Skin(kSheet) + Banner(kOtherPicture) + kTrailer},
                    // Only a record that ends the image is moved.
                    StoreCase{"record already hidden by a block stays",
                              kProgram + kTrailer + Banner(kPicture),
                              kProgram + kTrailer + Banner(kOtherPicture)}));

struct StoreRefusedCase {
    const char* Label;
    std::string Image;
    std::string Picture;
};

std::ostream& operator<<(std::ostream& out, const StoreRefusedCase& c) {
    return out << c.Label;
}

class StoreBannerRefusedTest : public testing::TestWithParam<StoreRefusedCase> {};

TEST_P(StoreBannerRefusedTest, LeavesTheImageAsItWas) {
    const StoreRefusedCase& c = GetParam();
    std::string image = c.Image;
    const Status stored = StoreBanner(image, c.Picture, "/pictures/new.jpg");
    ASSERT_FALSE(stored);
    EXPECT_EQ(image, c.Image);
    EXPECT_NE(stored.ErrorMessage().find("\"/pictures/new.jpg\" can't be stored"),
              std::string::npos)
        << stored.ErrorMessage();
    EXPECT_NE(stored.ErrorMessage().find("The program was left unchanged."), std::string::npos)
        << stored.ErrorMessage();
}

INSTANTIATE_TEST_SUITE_P(
    Images, StoreBannerRefusedTest,
    testing::Values(StoreRefusedCase{"picture holding the end tag", kProgram + kTrailer,
                                     "ab" + Scramble(ExpectedEndTag("JPG2")) + "cd"},
                    // Only the first old block is cut; the second would be
                    // read in place of the new one.
                    StoreRefusedCase{"an older banner left in front",
                                     kProgram + Banner(kPicture) + Banner(kPicture) + kTrailer,
                                     kOtherPicture}));

// StoreOwnBanner works on the running program's image; each test gives it
// a fixture instead and puts the empty image back.
class OwnImageTest : public testing::Test {
protected:
    void SetUp() override { SelfImage() = kProgram + Skin(kSheet) + kTrailer; }
    void TearDown() override { SelfImage().clear(); }
    TempDir dir_;
};

TEST_F(OwnImageTest, StoresThePictureFileInTheOwnImage) {
    std::string error;
    const std::string jpeg = QuadrantJpeg({40, 10, 3, JpegScans::Baseline, 90}, &error);
    ASSERT_FALSE(jpeg.empty()) << error;
    WriteFile(dir_.File("banner.jpg"), jpeg);
    const Status stored = StoreOwnBanner(dir_.File("banner.jpg"));
    ASSERT_TRUE(stored) << stored.ErrorMessage();
    EXPECT_EQ(SelfImage(), kProgram + Skin(kSheet) + Banner(jpeg) + kTrailer);

    const Result<Branding> own = ReadOwnBranding();
    ASSERT_TRUE(own) << own.ErrorMessage();
    EXPECT_EQ(own.Value().Banner, jpeg);
    EXPECT_EQ(own.Value().Skin, kSheet);
    EXPECT_EQ(own.Value().Fields,
              (std::vector<std::string>{"Acme Forms", "Visit Acme", "https://acme.test/"}));
}

TEST_F(OwnImageTest, PictureThatCantBeReadChangesNothing) {
    const std::string before = SelfImage();
    const Status stored = StoreOwnBanner(dir_.File("missing.jpg"));
    ASSERT_FALSE(stored);
    EXPECT_NE(stored.ErrorMessage().find("missing.jpg"), std::string::npos)
        << stored.ErrorMessage();
    EXPECT_EQ(SelfImage(), before);
}

} // namespace
} // namespace mailvane::test
