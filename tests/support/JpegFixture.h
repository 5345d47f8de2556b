// SPDX-License-Identifier: MIT
// JPEG pictures made on the fly for tests (libjpeg's compressor): solid
// quadrants of known colours, baseline, progressive, or progressive with a
// very long scan script. A test executable that uses this links libjpeg
// (mailvane_branding brings it).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace mailvane::test {

enum class JpegScans {
    Baseline,
    Progressive,   // libjpeg's standard progressive script
    OneBitPerScan, // every coefficient of every component in its own scans,
                   // refined one bit at a time: about 700 scans per component
};

struct JpegFixtureOptions {
    int Width = 32;
    int Height = 16;
    int Components = 3; // 1 grey, 3 RGB, 4 CMYK (stored inverted, Adobe style)
    JpegScans Scans = JpegScans::Baseline;
    int Quality = 95;
};

// The four quadrant colours (top left, top right, bottom left, bottom right)
// as RGB; grey pictures use their first byte as the grey level.
inline constexpr std::array<std::array<unsigned char, 3>, 4> kQuadrantColours{{
    {{220, 30, 40}},
    {{30, 200, 60}},
    {{40, 50, 210}},
    {{240, 240, 240}},
}};

// Samples of a picture split into four solid quadrants (kQuadrantColours).
std::vector<unsigned char> QuadrantSamples(const JpegFixtureOptions& options);

// Encodes `samples` (Width * Height * Components bytes). Returns the JPEG
// bytes, or an empty string with `error` set when libjpeg refuses.
std::string EncodeJpeg(const JpegFixtureOptions& options, const std::vector<unsigned char>& samples,
                       std::string* error = nullptr);

// EncodeJpeg of QuadrantSamples.
std::string QuadrantJpeg(const JpegFixtureOptions& options, std::string* error = nullptr);

// Offset of the first start-of-frame marker's height field, or npos.
std::size_t FrameSizeOffset(const std::string& jpeg);

} // namespace mailvane::test
