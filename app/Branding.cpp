// SPDX-License-Identifier: MIT
// The banner picture decoded for the main window.
#include "app/Branding.h"

#include "branding/JpegDecoder.h"

namespace mailvane {

Result<QImage> BannerImage(const std::string& jpeg) {
    const Result<RgbImage> decoded = DecodeJpeg(jpeg);
    if (!decoded)
        return Error{"The banner picture can't be shown: " + decoded.ErrorMessage()};
    const RgbImage& rgb = decoded.Value();
    // The decoder's rows are unpadded; copy() detaches from its buffer.
    return QImage(rgb.Pixels.data(), rgb.Width, rgb.Height, rgb.Width * 3, QImage::Format_RGB888)
        .copy();
}

} // namespace mailvane
