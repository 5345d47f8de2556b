// SPDX-License-Identifier: MIT
// Reading, rebranding and banner storing on a delivered executable's image.
#include "brandedexe/BrandedImage.h"

#include "branding/Trailer.h"
#include "platform/Platform.h"
#include "selfimage/ExeMod.h"

#include <utility>

namespace mailvane {

namespace {

std::vector<std::string> TrailerFields(const std::string& image) {
    std::vector<std::string> fields;
    SplitFields('|', TrailerFromBytes(image).Text, fields);
    return fields;
}

// A block as stored (scrambled); no data means no block of that name.
struct StoredBlock {
    const char* Name;
    std::optional<std::string> Data;
};

// `body`, the blocks that have data, then `trailer`: nothing when the
// result would not give back each block as given (no data: no block) and,
// where there are fields, the trailer fields `fields`.
std::optional<std::string> AppendBeforeTrailer(std::string body,
                                               const std::vector<StoredBlock>& blocks,
                                               const std::string& trailer,
                                               const std::vector<std::string>& fields) {
    for (const StoredBlock& block : blocks) {
        if (block.Data)
            AppendBlock(block.Name, *block.Data, body);
    }
    body += trailer;
    for (const StoredBlock& block : blocks) {
        if (FindBlock(block.Name, body) != block.Data.value_or(""))
            return std::nullopt;
    }
    if (!fields.empty() && TrailerFields(body) != fields)
        return std::nullopt;
    return body;
}

// Takes every block of that name out of `image`; returns the data of the
// first (the one the program would read), or nothing when there was none.
std::optional<std::string> TakeBlocks(const std::string& name, std::string& image) {
    std::optional<std::string> first;
    for (;;) {
        const std::string data = FindBlock(name, image);
        const std::size_t before = image.size();
        CutBlock(name, image);
        if (image.size() == before)
            return first;
        if (!first)
            first = data;
    }
}

// Takes the trailer record off the end of `image`; returns it.
std::string TakeTrailer(std::string& image) {
    const std::size_t size = TrailerRecordSize(image);
    std::string trailer = image.substr(image.size() - size);
    image.resize(image.size() - size);
    return trailer;
}

void SetField(std::vector<std::string>& fields, std::size_t index,
              const std::optional<std::string>& value) {
    if (!value)
        return;
    const char* defaults[] = {kDefaultTitle, kDefaultLinkCaption};
    while (fields.size() <= index) {
        const std::size_t missing = fields.size();
        fields.emplace_back(missing < 2 ? defaults[missing] : "");
    }
    fields[index] = *value;
}

std::optional<std::string> Scrambled(const std::optional<std::string>& data) {
    if (!data)
        return std::nullopt;
    return XorScramble(*data);
}

} // namespace

Branding ReadBranding(const std::string& image) {
    Branding branding;
    branding.HasTrailer = TrailerFromBytes(image).Found;
    branding.Fields = TrailerFields(image);
    branding.Banner = XorScramble(FindBlock(kBannerBlock, image));
    branding.Skin = XorScramble(FindBlock(kSkinBlock, image));
    return branding;
}

Result<Branding> ReadBrandingFile(const std::string& path) {
    Result<std::string> image = platform::ReadWholeFile(path);
    if (!image)
        return Error{image.ErrorMessage()};
    return ReadBranding(image.Value());
}

Result<Branding> ReadOwnBranding() {
    if (SelfImage().empty()) {
        if (Status loaded = LoadSelfImage(); !loaded)
            return Error{loaded.ErrorMessage()};
    }
    return ReadBranding(SelfImage());
}

Result<std::string> Rebrand(std::string image, const BrandingChanges& changes) {
    // Blocks first: one that was stored after the trailer would otherwise
    // hide the trailer from TakeTrailer.
    const std::optional<std::string> oldBanner = TakeBlocks(kBannerBlock, image);
    const std::optional<std::string> oldSkin = TakeBlocks(kSkinBlock, image);
    std::vector<std::string> fields = TrailerFields(TakeTrailer(image));
    SetField(fields, 0, changes.Title);
    SetField(fields, 1, changes.LinkCaption);
    SetField(fields, 2, changes.LinkUrl);
    const std::vector<StoredBlock> blocks = {
        {kBannerBlock, changes.Banner ? Scrambled(changes.Banner) : oldBanner},
        {kSkinBlock, changes.Skin ? Scrambled(changes.Skin) : oldSkin}};
    std::optional<std::string> branded =
        AppendBeforeTrailer(std::move(image), blocks, MakeTrailerRecord(fields), fields);
    if (!branded)
        return Error{"would not read back as written"};
    return std::move(*branded);
}

Status StoreBanner(std::string& image, const std::string& picture, const std::string& pictureName) {
    // Only a record that ends the image now is moved; one that a block
    // already follows stays where it is.
    std::string body = image;
    const std::string trailer = TakeTrailer(body);
    CutBlock(kBannerBlock, body);
    std::optional<std::string> stored = AppendBeforeTrailer(
        std::move(body), {{kBannerBlock, XorScramble(picture)}}, trailer, TrailerFields(trailer));
    if (!stored)
        return Error{"The banner picture \"" + pictureName +
                     "\" can't be stored: it would not read back whole from the program file "
                     "(its scrambled bytes hold the block's end tag, or an older banner block "
                     "comes first). The program was left unchanged."};
    image = std::move(*stored);
    return {};
}

Status StoreOwnBanner(const std::string& picturePath) {
    const Result<std::string> picture = FileToBytes(picturePath);
    if (!picture)
        return Error{picture.ErrorMessage()};
    if (SelfImage().empty()) {
        if (Status loaded = LoadSelfImage(); !loaded)
            return loaded;
    }
    return StoreBanner(SelfImage(), picture.Value(), picturePath);
}

} // namespace mailvane
