// SPDX-License-Identifier: MIT
// libjpeg compressor wrapper for test fixtures. Errors jump back to the
// encoding function, whose frame holds only plain data.
#include "JpegFixture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace mailvane::test {
namespace {

// Holds everything one compression needs, allocated zeroed by EncodeJpeg. jpeg_mem_dest fills
// output and outputSize, script is a scan table made only for OneBitPerScan, and message receives
// libjpeg's text before the jump back. Because of the zeroing, output and script stay null on any
// path that never sets them.
struct Encoder {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    unsigned char* output;
    unsigned long outputSize;
    jpeg_scan_info* script;
};

// Replaces libjpeg's error_exit, which would otherwise end the process. It formats the message
// into the Encoder reached through client_data, then jumps back to the setjmp in Encode, which
// returns false.
[[noreturn]] void EncoderFailed(j_common_ptr info) {
    auto* encoder = static_cast<Encoder*>(info->client_data);
    (*info->err->format_message)(info, encoder->message);
    std::longjmp(encoder->jump, 1);
}

// One scan per coefficient and bit: DC of every component first (first
// scan at point transform 10, then ten one-bit refinements), then each AC
// coefficient of each component the same way.
int OneBitScript(int components, jpeg_scan_info* script) {
    // Al 10 on the first scan sends each coefficient from bit 10 up, and the ten refinements (Ah
    // 10 Al 9 down to Ah 1 Al 0) add one bit each. That makes 11 scans per coefficient and 64 * 11
    // = 704 per component, the size Encode allocates; 3 components give 2112 scans.
    constexpr int kTopBit = 10;
    int count = 0;
    auto add = [&](int component, int ss, int se, int ah, int al) {
        jpeg_scan_info& scan = script[count++];
        scan.comps_in_scan = 1;
        scan.component_index[0] = component;
        scan.Ss = ss;
        scan.Se = se;
        scan.Ah = ah;
        scan.Al = al;
    };
    for (int c = 0; c < components; ++c) {
        add(c, 0, 0, 0, kTopBit);
        for (int bit = kTopBit; bit > 0; --bit)
            add(c, 0, 0, bit, bit - 1);
    }
    // AC scans follow all DC scans and each holds a single component, as progressive JPEG requires
    // of AC scans.
    for (int c = 0; c < components; ++c) {
        for (int k = 1; k < 64; ++k) {
            add(c, k, k, 0, kTopBit);
            for (int bit = kTopBit; bit > 0; --bit)
                add(c, k, k, bit, bit - 1);
        }
    }
    return count;
}

bool Encode(Encoder* encoder, const JpegFixtureOptions* options, const unsigned char* samples) {
    encoder->info.err = jpeg_std_error(&encoder->errors);
    encoder->errors.error_exit = EncoderFailed;
    encoder->info.client_data = encoder;
    // setjmp gives 0 on this first pass; a later libjpeg error lands here with 1, and EncodeJpeg
    // releases whatever was allocated.
    if (setjmp(encoder->jump) != 0)
        return false;

    jpeg_create_compress(&encoder->info);
    jpeg_mem_dest(&encoder->info, &encoder->output, &encoder->outputSize);
    encoder->info.image_width = static_cast<JDIMENSION>(options->Width);
    encoder->info.image_height = static_cast<JDIMENSION>(options->Height);
    encoder->info.input_components = options->Components;
    // Any component count other than 1 or 4 is treated as RGB. The colour space must be set before
    // jpeg_set_defaults, which derives the stored colour space and num_components from it.
    encoder->info.in_color_space = options->Components == 1   ? JCS_GRAYSCALE
                                   : options->Components == 4 ? JCS_CMYK
                                                              : JCS_RGB;
    jpeg_set_defaults(&encoder->info);
    jpeg_set_quality(&encoder->info, options->Quality, TRUE);
    if (options->Scans == JpegScans::Progressive) {
        jpeg_simple_progression(&encoder->info);
    } else if (options->Scans == JpegScans::OneBitPerScan) {
        // Read only after jpeg_set_defaults has set it, so the table matches the stored
        // components.
        const int components = encoder->info.num_components;
        encoder->script = static_cast<jpeg_scan_info*>(
            std::calloc(static_cast<std::size_t>(components) * 64 * 11, sizeof(jpeg_scan_info)));
        encoder->info.scan_info = encoder->script;
        encoder->info.num_scans = OneBitScript(components, encoder->script);
    }
    jpeg_start_compress(&encoder->info, TRUE);
    const std::size_t rowBytes =
        static_cast<std::size_t>(options->Width) * static_cast<std::size_t>(options->Components);
    while (encoder->info.next_scanline < encoder->info.image_height) {
        // samples must hold Width * Height * Components bytes; rows go to libjpeg one at a time.
        JSAMPROW row = const_cast<unsigned char*>(samples) + rowBytes * encoder->info.next_scanline;
        jpeg_write_scanlines(&encoder->info, &row, 1);
    }
    jpeg_finish_compress(&encoder->info);
    return true;
}

} // namespace

std::vector<unsigned char> QuadrantSamples(const JpegFixtureOptions& options) {
    std::vector<unsigned char> samples;
    samples.reserve(static_cast<std::size_t>(options.Width) * options.Height * options.Components);
    for (int y = 0; y < options.Height; ++y) {
        for (int x = 0; x < options.Width; ++x) {
            // The bottom half adds 2 and the right half adds 1, giving 0 for top left up to 3 for
            // bottom right. With Width 32 and Height 16, pixel x 20 y 3 falls in quadrant 1. With
            // an odd size, the extra row or column goes to the bottom or right half.
            const int quadrant =
                (y >= options.Height / 2 ? 2 : 0) + (x >= options.Width / 2 ? 1 : 0);
            const auto& rgb = kQuadrantColours[static_cast<std::size_t>(quadrant)];
            if (options.Components == 1) {
                samples.push_back(rgb[0]);
            } else if (options.Components == 4) {
                // Inverted CMYK with no black: ink 255 - (255 - R) = R.
                samples.insert(samples.end(), {rgb[0], rgb[1], rgb[2], 255});
            } else {
                samples.insert(samples.end(), rgb.begin(), rgb.end());
            }
        }
    }
    return samples;
}

std::string EncodeJpeg(const JpegFixtureOptions& options, const std::vector<unsigned char>& samples,
                       std::string* error) {
    auto* encoder = static_cast<Encoder*>(std::calloc(1, sizeof(Encoder)));
    const bool ok = Encode(encoder, &options, samples.data());
    std::string bytes;
    if (ok)
        bytes.assign(reinterpret_cast<const char*>(encoder->output), encoder->outputSize);
    else if (error != nullptr)
        *error = encoder->message;
    // Runs on both paths, so the libjpeg state, the output buffer and the scan table are released
    // whether or not encoding succeeded.
    jpeg_destroy_compress(&encoder->info);
    std::free(encoder->output);
    std::free(encoder->script);
    std::free(encoder);
    return bytes;
}

std::string QuadrantJpeg(const JpegFixtureOptions& options, std::string* error) {
    return EncodeJpeg(options, QuadrantSamples(options), error);
}

std::size_t FrameSizeOffset(const std::string& jpeg) {
    // Walk the marker segments after SOI up to the frame header.
    std::size_t at = 2;
    // Stops with npos at a byte other than FF or when fewer than four bytes remain.
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return at + 5; // marker, 2 length bytes, 1 precision byte
        // The big-endian length counts its own two bytes but not the marker. With APP0 of length
        // 16 at offset 2, the next segment starts at 20, and an SOF0 there gives 25.
        const std::size_t length = static_cast<unsigned char>(jpeg[at + 2]) * 256u +
                                   static_cast<unsigned char>(jpeg[at + 3]);
        at += 2 + length;
    }
    return std::string::npos;
}

} // namespace mailvane::test
