// SPDX-License-Identifier: MIT
// JPEG decoding: pictures encoded here with libjpeg decode to the right size
// and colours; damaged, oversized and scan-flooding data is refused with an
// error instead of ending the process.
#include "branding/JpegDecoder.h"

#include "support/JpegFixture.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mailvane {
namespace {

using test::JpegFixtureOptions;
using test::JpegScans;

const std::string kErrorPrefix = "Cannot decode the JPEG picture: ";

std::string MustEncode(const JpegFixtureOptions& options) {
    std::string error;
    std::string bytes = test::QuadrantJpeg(options, &error);
    EXPECT_FALSE(bytes.empty()) << "fixture not encoded: " << error;
    return bytes;
}

int CountScans(const std::string& jpeg) {
    // Entropy-coded data stuffs every 0xFF with 0x00, so FF DA is always
    // a start-of-scan marker.
    int scans = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
            static_cast<unsigned char>(jpeg[i + 1]) == 0xDA)
            ++scans;
    return scans;
}

std::string WithFrameSize(std::string jpeg, unsigned width, unsigned height) {
    const std::size_t at = test::FrameSizeOffset(jpeg);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return jpeg;
    jpeg[at] = static_cast<char>(height >> 8);
    jpeg[at + 1] = static_cast<char>(height & 0xFF);
    jpeg[at + 2] = static_cast<char>(width >> 8);
    jpeg[at + 3] = static_cast<char>(width & 0xFF);
    return jpeg;
}

void ExpectColourNear(const RgbImage& image, int x, int y, const std::array<unsigned char, 3>& rgb,
                      bool grey) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.Width + x) * 3;
    for (int channel = 0; channel < 3; ++channel) {
        const int want = grey ? rgb[0] : rgb[static_cast<std::size_t>(channel)];
        const int got = image.Pixels[at + static_cast<std::size_t>(channel)];
        EXPECT_NEAR(got, want, 12) << "pixel (" << x << ", " << y << ") channel " << channel;
    }
}

struct GoodCase {
    const char* Name;
    JpegFixtureOptions Options;
};

std::ostream& operator<<(std::ostream& out, const GoodCase& c) {
    return out << c.Name;
}

class DecodeGoodJpegTest : public testing::TestWithParam<GoodCase> {};

TEST_P(DecodeGoodJpegTest, GivesSizeAndQuadrantColours) {
    const JpegFixtureOptions& options = GetParam().Options;
    const std::string jpeg = MustEncode(options);
    ASSERT_FALSE(jpeg.empty());

    const Result<RgbImage> decoded = DecodeJpeg(jpeg);
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
    const RgbImage& image = decoded.Value();
    EXPECT_EQ(image.Width, options.Width);
    EXPECT_EQ(image.Height, options.Height);
    ASSERT_EQ(image.Pixels.size(), static_cast<std::size_t>(options.Width) * options.Height * 3);

    // Centres of the four quadrants, well away from the colour edges.
    const int left = options.Width / 4, right = options.Width * 3 / 4;
    const int top = options.Height / 4, bottom = options.Height * 3 / 4;
    const bool grey = options.Components == 1;
    ExpectColourNear(image, left, top, test::kQuadrantColours[0], grey);
    ExpectColourNear(image, right, top, test::kQuadrantColours[1], grey);
    ExpectColourNear(image, left, bottom, test::kQuadrantColours[2], grey);
    ExpectColourNear(image, right, bottom, test::kQuadrantColours[3], grey);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DecodeGoodJpegTest,
    testing::Values(GoodCase{"BaselineRgb", {48, 32, 3, JpegScans::Baseline, 95}},
                    // Sizes that are no multiple of the 8 or 16 pixel blocks.
                    GoodCase{"BaselineOddSize", {45, 27, 3, JpegScans::Baseline, 95}},
                    GoodCase{"ProgressiveRgb", {48, 32, 3, JpegScans::Progressive, 95}},
                    GoodCase{"ProgressiveOddSize", {37, 29, 3, JpegScans::Progressive, 95}},
                    GoodCase{"BaselineGrey", {40, 24, 1, JpegScans::Baseline, 95}},
                    GoodCase{"ProgressiveGrey", {40, 24, 1, JpegScans::Progressive, 95}},
                    GoodCase{"Cmyk", {40, 24, 4, JpegScans::Baseline, 95}},
                    GoodCase{"BannerSize", {393, 57, 3, JpegScans::Baseline, 90}},
                    // About 700 scans: under the limit, so it decodes.
                    GoodCase{"GreyOneBitPerScan", {32, 16, 1, JpegScans::OneBitPerScan, 95}}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.Name); });

TEST(DecodeJpegTest, DataAfterTheEndMarkerIsIgnored) {
    const std::string jpeg = MustEncode({16, 16, 3, JpegScans::Baseline, 90});
    const Result<RgbImage> decoded = DecodeJpeg(jpeg + "trailing bytes\0\xff\xd9");
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
    EXPECT_EQ(decoded.Value().Width, 16);
}

TEST(DecodeJpegTest, RefusesStreamWithThousandsOfScans) {
    const std::string jpeg = MustEncode({32, 16, 3, JpegScans::OneBitPerScan, 95});
    ASSERT_GT(CountScans(jpeg), 2000);
    const Result<RgbImage> decoded = DecodeJpeg(jpeg);
    ASSERT_FALSE(decoded.Ok());
    EXPECT_EQ(decoded.ErrorMessage(),
              kErrorPrefix + "JPEG data has more than " + std::to_string(kMaxJpegScans) + " scans");
}

TEST(DecodeJpegTest, RefusesHugeFrameBeforeTakingMemory) {
    const std::string jpeg = MustEncode({16, 16, 3, JpegScans::Baseline, 90});
    const Result<RgbImage> decoded = DecodeJpeg(WithFrameSize(jpeg, 60000, 60000));
    ASSERT_FALSE(decoded.Ok());
    EXPECT_EQ(decoded.ErrorMessage(), kErrorPrefix + "JPEG picture of 60000 x 60000 pixels is "
                                                     "larger than the limit of 16777216 pixels");
}

TEST(DecodeJpegTest, PixelLimitIsInclusive) {
    const std::string jpeg = MustEncode({16, 16, 3, JpegScans::Baseline, 90});
    // 4096 x 4096 is exactly the limit: the header passes, and the data,
    // far too short for that size, ends early.
    const Result<RgbImage> atLimit = DecodeJpeg(WithFrameSize(jpeg, 4096, 4096));
    ASSERT_FALSE(atLimit.Ok());
    EXPECT_EQ(atLimit.ErrorMessage().find("limit"), std::string::npos) << atLimit.ErrorMessage();
    const Result<RgbImage> overLimit = DecodeJpeg(WithFrameSize(jpeg, 4097, 4096));
    ASSERT_FALSE(overLimit.Ok());
    EXPECT_NE(overLimit.ErrorMessage().find("4097 x 4096"), std::string::npos)
        << overLimit.ErrorMessage();
}

TEST(DecodeJpegTest, TruncatedDataIsAnError) {
    const std::string jpeg = MustEncode({48, 32, 3, JpegScans::Baseline, 90});
    const Result<RgbImage> decoded = DecodeJpeg(jpeg.substr(0, jpeg.size() / 2));
    ASSERT_FALSE(decoded.Ok());
    // libjpeg only warns here; the warning must still stop the decoding.
    EXPECT_EQ(decoded.ErrorMessage(), kErrorPrefix + "Premature end of JPEG file");
}

TEST(DecodeJpegTest, EveryTruncationIsAnError) {
    for (const JpegScans scans : {JpegScans::Baseline, JpegScans::Progressive}) {
        const std::string jpeg = MustEncode({24, 16, 3, scans, 80});
        for (std::size_t length = 0; length < jpeg.size(); ++length) {
            const Result<RgbImage> decoded = DecodeJpeg(jpeg.substr(0, length));
            ASSERT_FALSE(decoded.Ok()) << "prefix of " << length << " of " << jpeg.size();
            ASSERT_EQ(decoded.ErrorMessage().rfind(kErrorPrefix, 0), 0u) << decoded.ErrorMessage();
        }
        EXPECT_TRUE(DecodeJpeg(jpeg).Ok());
    }
}

TEST(DecodeJpegTest, ExtraneousBytesWarningIsAnError) {
    const std::string jpeg = MustEncode({16, 16, 3, JpegScans::Baseline, 90});
    std::string damaged = jpeg;
    const std::size_t frame = test::FrameSizeOffset(jpeg);
    ASSERT_NE(frame, std::string::npos);
    damaged.insert(frame - 5, "junk"); // before the frame marker
    const Result<RgbImage> decoded = DecodeJpeg(damaged);
    ASSERT_FALSE(decoded.Ok());
    EXPECT_NE(decoded.ErrorMessage().find("extraneous bytes"), std::string::npos)
        << decoded.ErrorMessage();
}

TEST(DecodeJpegTest, GarbageIsAnError) {
    std::string noise;
    std::uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(state >> 24));
    }
    const std::string jpeg = MustEncode({16, 16, 3, JpegScans::Baseline, 90});
    const std::string tablesOnly = jpeg.substr(0, test::FrameSizeOffset(jpeg) - 5) + "\xff\xd9";
    const std::vector<std::pair<const char*, std::string>> inputs{
        {"empty", ""},
        {"text", "this is not a picture"},
        {"noise", noise},
        {"noise after start marker", "\xff\xd8" + noise},
        {"start marker only", "\xff\xd8"},
        {"start and end markers", "\xff\xd8\xff\xd9"},
        {"tables without a frame", tablesOnly},
        {"zero-width frame", WithFrameSize(jpeg, 0, 16)},
    };
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const Result<RgbImage> decoded = DecodeJpeg(bytes);
        ASSERT_FALSE(decoded.Ok());
        EXPECT_EQ(decoded.ErrorMessage().rfind(kErrorPrefix, 0), 0u) << decoded.ErrorMessage();
        EXPECT_GT(decoded.ErrorMessage().size(), kErrorPrefix.size());
    }
}

TEST(ExampleBannerTest, IsABannerSizedJpeg) {
    const std::string path = std::string(MAILVANE_EXAMPLES_DIR) + "/banner.jpg";
    ASSERT_TRUE(test::Exists(path)) << path;
    const Result<RgbImage> decoded = DecodeJpeg(test::ReadFile(path));
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
    EXPECT_EQ(decoded.Value().Width, 393);
    EXPECT_EQ(decoded.Value().Height, 57);
}

} // namespace
} // namespace mailvane
