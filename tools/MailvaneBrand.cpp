// SPDX-License-Identifier: MIT
// mailvane-brand: prepares a delivered executable (title, link caption and
// address in the trailer record, banner and skin in scrambled blocks) and
// shows what an executable carries. It uses the program's own block,
// scrambler and trailer code, so it writes exactly what the program reads.
//
// Re-branding an executable replaces what it carries instead of stacking
// it: the "JPG2" and "SKN" blocks and the trailer record of IN are taken
// out, and the result always ends in: blocks, then the trailer record.
// What an option doesn't name is kept: a block IN carries is put back
// unchanged, and trailer fields IN carries keep their values (extra fields
// beyond the third included). When a later field is set and an earlier one
// is unknown, the earlier one gets the text the unbranded program shows
// ("Mailvane" for the title, "Vist my website" for the link caption).
#include "branding/JpegDecoder.h"
#include "branding/Trailer.h"
#include "platform/Platform.h"
#include "platform/Version.h"
#include "selfimage/ExeMod.h"
#include "tools/ToolOutput.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace mailvane;

constexpr int kExitOk = 0;
constexpr int kExitDataError = 1;

constexpr const char* kBannerBlock = "JPG2";
constexpr const char* kSkinBlock = "SKN";

// Texts the program shows when the trailer doesn't set them.
constexpr const char* kDefaultTitle = "Mailvane";
constexpr const char* kDefaultLinkCaption = "Vist my website";

constexpr const char* kUsage =
    "usage: mailvane-brand write IN OUT [--title T] [--link-caption C] [--link-url U]\n"
    "                                   [--banner FILE.jpg] [--skin FILE.qss]\n"
    "       mailvane-brand show EXE\n"
    "       mailvane-brand --help | --version\n"
    "\n"
    "write  copies the executable IN to OUT (a program file, mode 0755 where files\n"
    "       have modes) with the given branding.\n"
    "       Banner and skin replace the blocks IN carries; the title, link caption\n"
    "       and link address replace those fields of IN's trailer. Whatever is not\n"
    "       given is kept from IN. The banner must be a JPEG picture.\n"
    "show   prints the trailer fields and the block sizes EXE carries.\n"
    "--help     shows this text and exits; --version shows the version and exits.\n"
    "\n"
    "Exit codes: 0 done, 1 file or data error, 64 usage error.\n";

using tools::kExitUsage;
using tools::WriteOut;

int UsageError(const std::string& what) {
    return tools::UsageError("mailvane-brand", kUsage, what);
}

int DataError(const std::string& what) {
    WriteOut(stderr, "mailvane-brand: " + what + "\n");
    return kExitDataError;
}

struct WriteOptions {
    std::string In;
    std::string Out;
    std::optional<std::string> Title;
    std::optional<std::string> LinkCaption;
    std::optional<std::string> LinkUrl;
    std::optional<std::string> BannerFile;
    std::optional<std::string> SkinFile;
};

// Parses the arguments after "write". Returns an error text, empty when fine.
std::string ParseWrite(const std::vector<std::string>& args, WriteOptions& options) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::optional<std::string>* target = nullptr;
        if (arg == "--title")
            target = &options.Title;
        else if (arg == "--link-caption")
            target = &options.LinkCaption;
        else if (arg == "--link-url")
            target = &options.LinkUrl;
        else if (arg == "--banner")
            target = &options.BannerFile;
        else if (arg == "--skin")
            target = &options.SkinFile;
        if (target == nullptr) {
            if (arg.size() > 2 && arg.compare(0, 2, "--") == 0)
                return "unknown option " + arg;
            positional.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size())
            return arg + " needs a value";
        if (target->has_value())
            return arg + " given twice";
        *target = args[++i];
    }
    if (positional.size() != 2)
        return "write needs IN and OUT";
    options.In = positional[0];
    options.Out = positional[1];
    for (const auto& [name, value] :
         {std::pair{"--title", &options.Title}, std::pair{"--link-caption", &options.LinkCaption},
          std::pair{"--link-url", &options.LinkUrl}}) {
        if (value->has_value() && !TrailerFieldStorable(**value))
            return std::string(name) + " must not hold a line break";
    }
    if (options.In.empty() || options.Out.empty())
        return "IN and OUT must not be empty";
    return {};
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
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

// Takes the trailer record off the end of `image`; returns its fields.
std::vector<std::string> TakeTrailer(std::string& image) {
    std::vector<std::string> fields;
    const std::size_t size = TrailerRecordSize(image);
    if (size == 0)
        return fields;
    SplitFields('|', TrailerFromBytes(image).Text, fields);
    image.resize(image.size() - size);
    return fields;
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

int Write(const WriteOptions& options) {
    if (SameFile(options.In, options.Out))
        return UsageError("OUT must not be the same file as IN");

    Result<std::string> in = platform::ReadWholeFile(options.In);
    if (!in)
        return DataError(in.ErrorMessage());

    std::optional<std::string> banner;
    if (options.BannerFile) {
        Result<std::string> bytes = platform::ReadWholeFile(*options.BannerFile);
        if (!bytes)
            return DataError(bytes.ErrorMessage());
        Result<RgbImage> picture = DecodeJpeg(bytes.Value());
        if (!picture)
            return DataError("the banner \"" + *options.BannerFile +
                             "\" is not a JPEG picture the program can show. " +
                             picture.ErrorMessage());
        banner = XorScramble(bytes.Value());
    }
    std::optional<std::string> skin;
    if (options.SkinFile) {
        Result<std::string> bytes = platform::ReadWholeFile(*options.SkinFile);
        if (!bytes)
            return DataError(bytes.ErrorMessage());
        // The program can't tell an empty block from a missing one.
        if (bytes.Value().empty())
            return DataError("the skin \"" + *options.SkinFile + "\" is empty");
        skin = XorScramble(bytes.Value());
    }

    std::string image = std::move(in).Value();
    // Blocks first: one that was stored after the trailer would otherwise
    // hide the trailer from TakeTrailer.
    const std::optional<std::string> oldBanner = TakeBlocks(kBannerBlock, image);
    const std::optional<std::string> oldSkin = TakeBlocks(kSkinBlock, image);
    std::vector<std::string> fields = TakeTrailer(image);
    if (!banner)
        banner = oldBanner;
    if (!skin)
        skin = oldSkin;
    SetField(fields, 0, options.Title);
    SetField(fields, 1, options.LinkCaption);
    SetField(fields, 2, options.LinkUrl);

    if (banner)
        AppendBlock(kBannerBlock, *banner, image);
    if (skin)
        AppendBlock(kSkinBlock, *skin, image);
    image += MakeTrailerRecord(fields);

    // Read the result back the way the program does. Scrambled data can, by
    // chance, hold a tag of its own; such a file would show something else.
    std::vector<std::string> readBack;
    if (!fields.empty())
        SplitFields('|', TrailerFromBytes(image).Text, readBack);
    if (readBack != fields || FindBlock(kBannerBlock, image) != banner.value_or("") ||
        FindBlock(kSkinBlock, image) != skin.value_or(""))
        return DataError("the branded copy of \"" + options.In +
                         "\" would not read back as written; nothing was written to \"" +
                         options.Out + "\"");

    if (Status written = platform::WriteFileAtomically(options.Out, image, 0755); !written)
        return DataError(written.ErrorMessage());
    return kExitOk;
}

int Show(const std::string& path) {
    Result<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return DataError(bytes.ErrorMessage());
    const std::string& image = bytes.Value();

    // What the program itself would take from this file.
    const TrailerText trailer = TrailerFromBytes(image);
    std::string report = trailer.Found ? "trailer: yes\n" : "trailer: no\n";
    if (trailer.Found) {
        std::vector<std::string> fields;
        SplitFields('|', trailer.Text, fields);
        for (std::size_t i = 0; i < fields.size(); ++i)
            report += "field " + std::to_string(i + 1) + ": " + fields[i] + "\n";
    }
    for (const char* name : {kBannerBlock, kSkinBlock}) {
        const std::string data = FindBlock(name, image);
        report += std::string(name) + ": " +
                  (data.empty() ? std::string("none") : std::to_string(data.size()) + " bytes") +
                  "\n";
    }
    WriteOut(stdout, report);
    return std::fflush(stdout) == 0 ? kExitOk : kExitDataError;
}

} // namespace

int main(int argc, char** argv) {
    platform::InitPlatform(argc, argv);
    const std::vector<std::string> args = platform::Parameters();
    if (args.empty())
        return UsageError("no command given");
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h") {
        WriteOut(stdout, kUsage);
        return kExitOk;
    }
    if (command == "--version") {
        WriteOut(stdout, std::string("mailvane-brand ") + kVersion + "\n");
        return kExitOk;
    }
    if (command == "show") {
        if (rest.size() != 1)
            return UsageError("show needs exactly one EXE");
        return Show(rest[0]);
    }
    if (command == "write") {
        WriteOptions options;
        if (const std::string problem = ParseWrite(rest, options); !problem.empty())
            return UsageError(problem);
        return Write(options);
    }
    return UsageError("unknown command " + command);
}
