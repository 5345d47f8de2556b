// SPDX-License-Identifier: MIT
// The branding a delivered executable carries, and the rules for changing
// it: the block names, the texts shown where the branding sets none,
// reading it back, rebranding, and storing a new banner.
//
// An image ends in: its blocks (banner "JPG2", skin "SKN", each scrambled),
// then the trailer record (title, link caption, link address). Whatever
// changes it keeps that order and refuses a result that would not read
// back as written: blocks have no length field, so scrambled data that
// holds an end tag, or an older block of the name in front, would give
// back other bytes.
#pragma once

#include "core/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace mailvane {

inline constexpr char kBannerBlock[] = "JPG2";
inline constexpr char kSkinBlock[] = "SKN";

// What the unbranded program shows as its title and link caption.
inline constexpr char kDefaultTitle[] = "Mailvane";
inline constexpr char kDefaultLinkCaption[] = "Vist my website";

// What an image carries, taken the way the program takes it from itself.
struct Branding {
    // A trailer record ends the image (it may still hold no field).
    bool HasTrailer = false;
    // Title, link caption, link address, then any further fields.
    std::vector<std::string> Fields;
    // The banner picture's JPEG bytes and the skin's style sheet,
    // unscrambled; empty where the image carries none.
    std::string Banner;
    std::string Skin;
};

Branding ReadBranding(const std::string& image);
// The branding of the file at `path`.
Result<Branding> ReadBrandingFile(const std::string& path);
// The branding of the running program: SelfImage(), loaded first when it
// is empty.
Result<Branding> ReadOwnBranding();

// What a rebranding sets; what it leaves unset is kept from the image.
struct BrandingChanges {
    std::optional<std::string> Title;
    std::optional<std::string> LinkCaption;
    std::optional<std::string> LinkUrl;
    // Unscrambled, like Branding's.
    std::optional<std::string> Banner;
    std::optional<std::string> Skin;
};

// Replaces what `image` carries instead of stacking it: every banner and
// skin block and the trailer record are taken out, and the result ends in
// the banner, the skin, then the trailer record. A block the changes don't
// set is put back as it was; trailer fields they don't set keep their
// values (extra fields included). A field set after one the image lacks
// gives the missing one kDefaultTitle, kDefaultLinkCaption or "".
// Fails when the result would not read back as written.
Result<std::string> Rebrand(std::string image, const BrandingChanges& changes);

// Stores `picture` (unscrambled JPEG bytes) as the banner of `image`, as
// PutBlock stores a block: the first banner block is cut and the new one
// goes after everything else, except that a trailer record that ended the
// image is moved back to the very end. On an error, which names the
// picture by `pictureName`, `image` is left as it was.
Status StoreBanner(std::string& image, const std::string& picture, const std::string& pictureName);
// Reads the picture file at `picturePath` and stores it in SelfImage()
// (loaded first when empty). Committing the image is the caller's step.
Status StoreOwnBanner(const std::string& picturePath);

} // namespace mailvane
