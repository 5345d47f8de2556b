// SPDX-License-Identifier: MIT
// Reads a compiled catalogue: a header of 32-bit words (magic number,
// revision, count, the offsets of the originals' and the translations'
// tables), then for each string its length and offset. gettext's own
// reader works only on files found through the process's locale, so the
// embedded bytes are read here.
#include "generator/Catalogue.h"

#include <algorithm>
#include <cstdint>

namespace mailvane {

namespace {

// kSwappedMagic is kMagic with its four bytes reversed. That is what a little-endian read of the
// first word gives for a big-endian file.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;

// Reads 32-bit words and table strings in one byte order. Every read is bounds-checked, so a short
// or damaged file fails instead of reading past its end.
class Reader {
public:
    Reader(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool Word(std::size_t at, std::uint32_t& value) const {
        // The check is written as a subtraction so that at + 4 is never formed and can't overflow.
        // With 20 bytes, at 16 passes and at 17 fails.
        if (at > bytes_.size() || bytes_.size() - at < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            // Big-endian takes bytes at to at+3 most significant first, and little-endian takes
            // them from at+3 down. So bytes 01 00 00 00 read little-endian give 1.
            const auto byte = static_cast<unsigned char>(bytes_[at + (bigEndian_ ? i : 3 - i)]);
            value = (value << 8) | byte;
        }
        return true;
    }

    // The string that the table entry at `at` describes.
    bool String(std::size_t at, std::string_view& text) const {
        std::uint32_t length = 0;
        std::uint32_t offset = 0;
        if (!Word(at, length) || !Word(at + 4, offset))
            return false;
        // length + 1 bytes must lie inside the file, so the byte after the text, its NUL
        // terminator in the compiled form, is in the file too.
        if (offset > bytes_.size() || bytes_.size() - offset < std::size_t{length} + 1)
            return false;
        text = bytes_.substr(offset, length);
        return true;
    }

private:
    std::string_view bytes_;
    bool bigEndian_;
};

// Splits at every NUL and keeps empty parts. "a\0b" gives {"a", "b"}, "a\0" gives {"a", ""} and ""
// gives {""}, so the result is never empty.
std::vector<std::string> SplitAtNul(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nul = text.find('\0', start);
        parts.emplace_back(
            text.substr(start, nul == std::string_view::npos ? text.npos : nul - start));
        if (nul == std::string_view::npos)
            return parts;
        start = nul + 1;
    }
}

// Returns the rest of the first line that starts with name directly followed by ':', with leading
// blanks dropped. "Plural-Forms: nplurals=2; ..." gives "nplurals=2; ...". The result is empty
// when no line matches.
std::string HeaderField(std::string_view header, std::string_view name) {
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find('\n', start);
        if (end == std::string_view::npos)
            end = header.size();
        const std::string_view line = header.substr(start, end - start);
        if (line.size() > name.size() && line.substr(0, name.size()) == name &&
            line[name.size()] == ':') {
            std::string_view value = line.substr(name.size() + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            return std::string(value);
        }
        start = end + 1;
    }
    return {};
}

} // namespace

// A binary search, so Entries must be in key order, as ReadCompiledCatalogue leaves them. The
// pointer is into Entries and is null for an unknown key.
const CatalogueEntry* Catalogue::Find(std::string_view key) const {
    const auto found = std::lower_bound(
        Entries.begin(), Entries.end(), key,
        [](const CatalogueEntry& entry, std::string_view wanted) { return entry.Key < wanted; });
    return found != Entries.end() && found->Key == key ? &*found : nullptr;
}

Result<Catalogue> ReadCompiledCatalogue(std::string_view bytes) {
    std::uint32_t magic = 0;
    if (!Reader(bytes, false).Word(0, magic) || (magic != kMagic && magic != kSwappedMagic))
        return Error{"not a compiled gettext catalogue"};
    const Reader reader(bytes, magic == kSwappedMagic);
    std::uint32_t revision = 0;
    std::uint32_t count = 0;
    std::uint32_t originals = 0;
    std::uint32_t translations = 0;
    if (!reader.Word(4, revision) || !reader.Word(8, count) || !reader.Word(12, originals) ||
        !reader.Word(16, translations))
        return Error{"the catalogue's header is cut short"};
    // Only the upper 16 bits are compared, so 0x00010001 is read and 0x00020000 is refused.
    if ((revision >> 16) > 1)
        return Error{"the catalogue's revision is newer than this reader"};
    Catalogue catalogue;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original;
        std::string_view translation;
        // Each table entry is 8 bytes, a length and then an offset. The product is taken in size_t
        // so that a large count can't wrap 32 bits.
        if (!reader.String(originals + std::size_t{i} * 8, original) ||
            !reader.String(translations + std::size_t{i} * 8, translation))
            return Error{"the catalogue's string " + std::to_string(i) + " lies outside it"};
        // The entry with an empty original is the header. Only its Plural-Forms line is kept, and
        // PluralForms stays empty if the header has none.
        if (original.empty()) {
            catalogue.PluralForms = HeaderField(translation, "Plural-Forms");
            continue;
        }
        // The original holds the msgctxt, a \x04, then the msgid and, for a plural text, a NUL and
        // the msgid_plural. Every entry but the header must carry a context, since the context is
        // the key.
        const std::size_t context = original.find('\x04');
        if (context == std::string_view::npos)
            return Error{"the catalogue holds a text without a key (msgctxt)"};
        CatalogueEntry entry;
        entry.Key = std::string(original.substr(0, context));
        const std::vector<std::string> english = SplitAtNul(original.substr(context + 1));
        entry.English = english.front();
        if (english.size() > 1)
            entry.EnglishPlural = english[1];
        // One part for a text without plural forms, one per msgstr[n] otherwise.
        entry.Forms = SplitAtNul(translation);
        catalogue.Entries.push_back(std::move(entry));
    }
    std::sort(catalogue.Entries.begin(), catalogue.Entries.end(),
              [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.Key < b.Key; });
    return catalogue;
}

} // namespace mailvane
