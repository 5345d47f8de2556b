// SPDX-License-Identifier: MIT
// Fuzz target: finding, cutting and appending tagged blocks in arbitrary
// bytes. The first input byte picks the block name; the rest is the image.
#include "selfimage/ExeMod.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const char* const kNames[] = {"JPG2", "SKN", "jpg2", "Skn", "X", ""};
    const std::string name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const std::string image(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string found = mailvane::FindBlock(name, image);
    Require(found.size() <= image.size(), "block lies inside the image");

    std::string cut = image;
    mailvane::CutBlock(name, cut);
    Require(cut.size() <= image.size(), "cutting never adds bytes");
    if (!found.empty()) {
        const std::size_t blockSize =
            mailvane::StartTag(name).size() + found.size() + mailvane::EndTag(name).size();
        Require(image.size() - cut.size() == blockSize, "cut removes the block found");
    }

    // A block appended to an image that holds no tag of that name is found.
    std::string appended = cut;
    mailvane::AppendBlock(name, image, appended);
    if (!name.empty() && image.find(mailvane::StartTag(name)) == std::string::npos &&
        image.find(mailvane::EndTag(name)) == std::string::npos)
        Require(mailvane::FindBlock(name, appended) == image, "appended block found");

    Require(mailvane::XorScramble(mailvane::XorScramble(image)) == image, "scramble undoes itself");
    return 0;
}
