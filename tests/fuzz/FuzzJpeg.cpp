// SPDX-License-Identifier: MIT
// Fuzz target: decoding arbitrary bytes as a JPEG picture. It must return,
// and a picture it accepts must be within the limit and complete.
#include "branding/JpegDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const mailvane::Result<mailvane::RgbImage> decoded = mailvane::DecodeJpeg(bytes);
    if (decoded.Ok()) {
        const mailvane::RgbImage& image = decoded.Value();
        const std::uint64_t pixels = static_cast<std::uint64_t>(image.Width) * image.Height;
        if (image.Width <= 0 || image.Height <= 0 || pixels > mailvane::kMaxJpegPixels ||
            image.Pixels.size() != pixels * 3) {
            std::fprintf(stderr, "broken: accepted picture of %d x %d with %zu bytes\n",
                         image.Width, image.Height, image.Pixels.size());
            std::abort();
        }
    } else if (decoded.ErrorMessage().empty()) {
        std::fprintf(stderr, "broken: refusal without a message\n");
        std::abort();
    }
    return 0;
}
