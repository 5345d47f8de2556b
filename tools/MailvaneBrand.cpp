// SPDX-License-Identifier: MIT
// mailvane-brand: prepares a delivered executable (title, link caption and
// address in the trailer record, banner and skin in scrambled blocks) and
// shows what an executable carries. It uses the program's own branding
// rules (brandedexe/), so it writes exactly what the program reads, and a
// re-branding replaces what IN carries instead of stacking it.
#include "brandedexe/BrandedImage.h"
#include "branding/JpegDecoder.h"
#include "branding/Trailer.h"
#include "core/Version.h"
#include "platform/Platform.h"
#include "tools/ToolOutput.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace mailvane;

// The usage-error code, 64, comes from tools::kExitUsage.
constexpr int kExitOk = 0;
constexpr int kExitDataError = 1;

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
    // Every file or data problem is printed to stderr with the program's name in front and ends
    // with exit 1.
    WriteOut(stderr, "mailvane-brand: " + what + "\n");
    return kExitDataError;
}

// An unset member means the option wasn't given. Write passes these through to BrandingChanges as
// they are.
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
    // Options may come before, between or after IN and OUT. An option takes the next argument as
    // its value even when that starts with "--", so "--title --skin" sets the title to "--skin".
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
            // Only an argument longer than two characters that starts with "--" counts as an
            // option. "--" alone and "-x" are treated as positional.
            if (arg.size() > 2 && arg.compare(0, 2, "--") == 0)
                return "unknown option " + arg;
            positional.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size())
            return arg + " needs a value";
        // Each option may be given only once.
        if (target->has_value())
            return arg + " given twice";
        *target = args[++i];
    }
    if (positional.size() != 2)
        return "write needs IN and OUT";
    options.In = positional[0];
    options.Out = positional[1];
    // Only the three trailer texts are checked with TrailerFieldStorable. The banner and skin
    // values are file names.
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

// When OUT doesn't exist yet, equivalent() reports an error and false, so a new OUT passes.
// Different spellings of one existing file, such as "./a" and "a", count as the same.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

int Write(const WriteOptions& options) {
    // This is a usage error (64), not a data error.
    if (SameFile(options.In, options.Out))
        return UsageError("OUT must not be the same file as IN");

    Result<std::string> in = platform::ReadWholeFile(options.In);
    if (!in)
        return DataError(in.ErrorMessage());

    // The last two members, set below only for a banner or skin, start empty here.
    BrandingChanges changes{options.Title, options.LinkCaption, options.LinkUrl, {}, {}};
    if (options.BannerFile) {
        Result<std::string> bytes = platform::ReadWholeFile(*options.BannerFile);
        if (!bytes)
            return DataError(bytes.ErrorMessage());
        // The picture is decoded only to check it. It is the JPEG file's own bytes that go into
        // the block.
        Result<RgbImage> picture = DecodeJpeg(bytes.Value());
        if (!picture)
            return DataError("the banner \"" + *options.BannerFile +
                             "\" is not a JPEG picture the program can show. " +
                             picture.ErrorMessage());
        changes.Banner = std::move(bytes).Value();
    }
    if (options.SkinFile) {
        Result<std::string> bytes = platform::ReadWholeFile(*options.SkinFile);
        if (!bytes)
            return DataError(bytes.ErrorMessage());
        // The program can't tell an empty block from a missing one.
        if (bytes.Value().empty())
            return DataError("the skin \"" + *options.SkinFile + "\" is empty");
        changes.Skin = std::move(bytes).Value();
    }

    // Read back the way the program reads it: scrambled data can, by
    // chance, hold a tag of its own, and such a file would show something
    // else.
    const Result<std::string> image = Rebrand(std::move(in).Value(), changes);
    // Write runs only after Rebrand succeeds, so a failed rebrand leaves OUT untouched.
    if (!image)
        return DataError("the branded copy of \"" + options.In + "\" " + image.ErrorMessage() +
                         "; nothing was written to \"" + options.Out + "\"");

    // Written with mode 0755, which the usage text gives for the program file.
    if (Status written = platform::WriteFileAtomically(options.Out, image.Value(), 0755); !written)
        return DataError(written.ErrorMessage());
    return kExitOk;
}

int Show(const std::string& path) {
    const Result<Branding> read = ReadBrandingFile(path);
    if (!read)
        return DataError(read.ErrorMessage());
    const Branding& branding = read.Value();

    // Fields are numbered from 1 in the order ReadBrandingFile gives them.
    std::string report = branding.HasTrailer ? "trailer: yes\n" : "trailer: no\n";
    for (std::size_t i = 0; i < branding.Fields.size(); ++i)
        report += "field " + std::to_string(i + 1) + ": " + branding.Fields[i] + "\n";
    // An empty block is shown as "none".
    for (const auto& [name, data] :
         {std::pair{kBannerBlock, &branding.Banner}, std::pair{kSkinBlock, &branding.Skin}}) {
        report += std::string(name) + ": " +
                  (data->empty() ? std::string("none") : std::to_string(data->size()) + " bytes") +
                  "\n";
    }
    WriteOut(stdout, report);
    // A failed flush, for example on a closed pipe, gives exit 1 even though the report was built.
    return std::fflush(stdout) == 0 ? kExitOk : kExitDataError;
}

} // namespace

int main(int argc, char** argv) {
    platform::InitPlatform(argc, argv);
    const std::vector<std::string> args = platform::Parameters();
    // With no arguments at all, the command is missing and this is a usage error.
    if (args.empty())
        return UsageError("no command given");
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // --help, -h and --version count only as the first argument. "write --help" reaches ParseWrite
    // and fails as "unknown option --help".
    if (command == "--help" || command == "-h") {
        WriteOut(stdout, kUsage);
        return kExitOk;
    }
    if (command == "--version") {
        WriteOut(stdout, std::string("mailvane-brand ") + kVersion + "\n");
        return kExitOk;
    }
    if (command == "show") {
        // show takes exactly one path, and no options.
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
