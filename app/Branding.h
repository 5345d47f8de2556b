// SPDX-License-Identifier: MIT
// The branding as the main window applies it: the branded program's rules
// (brandedexe/, no Qt) under one include, and their Qt side, the banner
// picture as an image the window can show.
#pragma once

#include "brandedexe/BrandedImage.h"
#include "brandedexe/SkinFile.h"
#include "core/Result.h"

#include <QImage>
#include <string>

namespace mailvane {

// The banner's JPEG bytes as an image; the error says why the picture
// can't be shown.
Result<QImage> BannerImage(const std::string& jpeg);

} // namespace mailvane
