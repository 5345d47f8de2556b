// SPDX-License-Identifier: MIT
// Decoding a JPEG picture held in memory into RGB pixels (libjpeg). Never
// ends the process: corrupt, truncated or hostile data gives an Error.
#pragma once

#include "core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mailvane {

// 3 bytes per pixel (R, G, B), rows top to bottom, no padding.
struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Pixels;
};

// Pictures with more pixels than this are refused before any pixel memory
// is taken.
inline constexpr std::uint64_t kMaxJpegPixels = 16ull * 1024 * 1024;

// Multi-scan (progressive) streams with more scans than this are refused.
inline constexpr int kMaxJpegScans = 1000;

// Baseline and progressive; YCbCr, RGB, grayscale and CMYK/YCCK sources.
// A libjpeg warning (for example data ending early) counts as an error.
Result<RgbImage> DecodeJpeg(const std::string& bytes);

} // namespace mailvane
