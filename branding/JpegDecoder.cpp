// SPDX-License-Identifier: MIT
// JPEG decoding from memory with libjpeg. libjpeg reports errors by calling
// back into us; we jump back out with longjmp, so every frame the jump can
// cross (the two session functions, the callbacks, libjpeg's own) holds only
// plain data. The C++ side (Result, the pixel vector) lives in DecodeJpeg,
// which the jump never crosses.
#include "branding/JpegDecoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE declared first
#include <jpeglib.h>
#include <memory>

namespace mailvane {
namespace {

// Ceiling for libjpeg's own working memory (coefficient buffers of
// progressive pictures are the big part: about 2 bytes per sample).
constexpr long kMaxLibjpegMemory = 512L * 1024 * 1024;

struct Session {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool created;
    bool cmyk;
    bool invertedCmyk;
    int width;
    int height;
};

Session* SessionOf(j_common_ptr info) {
    return static_cast<Session*>(info->client_data);
}

[[noreturn]] void FailWithLibjpegMessage(j_common_ptr info) {
    Session* session = SessionOf(info);
    (*info->err->format_message)(info, session->message);
    std::longjmp(session->jump, 1);
}

// Warnings (level -1) mean the data is damaged: treat them as errors.
// Trace messages (level 0 and up) are dropped.
void OnLibjpegMessage(j_common_ptr info, int level) {
    if (level < 0)
        FailWithLibjpegMessage(info);
}

// Called while libjpeg takes in the data; stops streams that pile up scans
// (each scan of a multi-scan picture costs a pass over all coefficients).
void OnLibjpegProgress(j_common_ptr info) {
    if (!info->is_decompressor)
        return;
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJpegScans) {
        Session* session = SessionOf(info);
        std::snprintf(session->message, sizeof session->message, "JPEG data has more than %d scans",
                      kMaxJpegScans);
        std::longjmp(session->jump, 1);
    }
}

// Sets up libjpeg, reads the header and settles the output size. Returns
// false with `message` filled when the data is refused.
bool ReadHeader(Session* session, const unsigned char* data, unsigned long size) {
    session->info.err = jpeg_std_error(&session->errors);
    session->errors.error_exit = FailWithLibjpegMessage;
    session->errors.emit_message = OnLibjpegMessage;
    session->info.client_data = session;
    if (setjmp(session->jump) != 0)
        return false;

    session->created = true;
    jpeg_create_decompress(&session->info);
    session->info.mem->max_memory_to_use = kMaxLibjpegMemory;
    session->progress.progress_monitor = OnLibjpegProgress;
    session->info.progress = &session->progress;
    jpeg_mem_src(&session->info, data, size);
    jpeg_read_header(&session->info, TRUE);

    const std::uint64_t pixels =
        static_cast<std::uint64_t>(session->info.image_width) * session->info.image_height;
    if (pixels > kMaxJpegPixels) {
        std::snprintf(session->message, sizeof session->message,
                      "JPEG picture of %u x %u pixels is larger than the limit of %llu pixels",
                      static_cast<unsigned>(session->info.image_width),
                      static_cast<unsigned>(session->info.image_height),
                      static_cast<unsigned long long>(kMaxJpegPixels));
        return false;
    }

    // libjpeg has no CMYK to RGB conversion: take CMYK and convert per row.
    const J_COLOR_SPACE source = session->info.jpeg_color_space;
    session->cmyk = source == JCS_CMYK || source == JCS_YCCK;
    // Files with an Adobe marker store CMYK inverted (0 = full ink).
    session->invertedCmyk = session->cmyk && session->info.saw_Adobe_marker;
    session->info.out_color_space = session->cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&session->info);
    session->width = static_cast<int>(session->info.output_width);
    session->height = static_cast<int>(session->info.output_height);
    return true;
}

// Decodes all rows into `pixels` (width * height * 3 bytes).
bool ReadPixels(Session* session, unsigned char* pixels) {
    if (setjmp(session->jump) != 0)
        return false;

    j_decompress_ptr info = &session->info;
    jpeg_start_decompress(info);
    const std::size_t rowBytes = static_cast<std::size_t>(info->output_width) * 3;
    JSAMPARRAY cmykRow = nullptr;
    if (session->cmyk)
        cmykRow = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                             info->output_width * 4, 1);
    while (info->output_scanline < info->output_height) {
        unsigned char* out = pixels + rowBytes * info->output_scanline;
        JSAMPROW row = session->cmyk ? cmykRow[0] : out;
        if (jpeg_read_scanlines(info, &row, 1) != 1) {
            std::snprintf(session->message, sizeof session->message,
                          "JPEG data stopped before the last row");
            return false;
        }
        if (session->cmyk) {
            for (JDIMENSION x = 0; x < info->output_width; ++x) {
                const unsigned char* ink = row + 4 * x;
                unsigned c = ink[0], m = ink[1], y = ink[2], k = ink[3];
                if (!session->invertedCmyk) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                out[3 * x] = static_cast<unsigned char>((c * k + 127) / 255);
                out[3 * x + 1] = static_cast<unsigned char>((m * k + 127) / 255);
                out[3 * x + 2] = static_cast<unsigned char>((y * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

void CloseSession(Session* session) {
    if (session->created)
        jpeg_destroy_decompress(&session->info);
}

struct SessionCloser {
    void operator()(Session* session) const {
        CloseSession(session);
        delete session;
    }
};

Error DecodeError(const char* message) {
    return Error{std::string("Cannot decode the JPEG picture: ") + message};
}

} // namespace

Result<RgbImage> DecodeJpeg(const std::string& bytes) {
    std::unique_ptr<Session, SessionCloser> session(new Session());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!ReadHeader(session.get(), data, static_cast<unsigned long>(bytes.size())))
        return DecodeError(session->message);

    RgbImage image;
    image.Width = session->width;
    image.Height = session->height;
    image.Pixels.resize(static_cast<std::size_t>(image.Width) *
                        static_cast<std::size_t>(image.Height) * 3);
    if (!ReadPixels(session.get(), image.Pixels.data()))
        return DecodeError(session->message);
    return image;
}

} // namespace mailvane
