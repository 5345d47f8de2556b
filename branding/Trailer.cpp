// SPDX-License-Identifier: MIT
// Reading, splitting and making the text record that ends a branded
// executable.
#include "branding/Trailer.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cstdint>

namespace mailvane {
namespace {

constexpr char kQuote = '"';
constexpr char kFieldSeparator = '|';

// Bytes 1..32 (control characters and the space); bytes from 128 up are
// ordinary characters, so compare as unsigned.
bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= 32;
}

std::int32_t LittleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(value);
}

void AppendLittleEndian32(std::uint32_t value, std::string& out) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(value & 0xFF));
        value >>= 8;
    }
}

// The bytes loaded as a text file and saved again: cut at the first zero,
// lines broken at CR LF, lone CR and lone LF, each line then ended by CR LF.
// An empty text has no lines and stays empty.
std::string NormaliseLines(const std::string& raw) {
    const std::size_t end = std::min(raw.find('\0'), raw.size());
    std::string text;
    text.reserve(end + 2);
    std::size_t i = 0;
    while (i < end) {
        const std::size_t lineStart = i;
        while (i < end && raw[i] != '\r' && raw[i] != '\n')
            ++i;
        text.append(raw, lineStart, i - lineStart);
        text += "\r\n";
        if (i < end && raw[i] == '\r')
            ++i;
        if (i < end && raw[i] == '\n')
            ++i;
    }
    return text;
}

// Reads a quoted field starting at the opening quote `text[at]`; returns
// the field and leaves `at` after the closing quote (or at `end`).
std::string ReadQuotedField(const std::string& text, std::size_t end, std::size_t& at) {
    std::string field;
    ++at;
    for (;;) {
        if (at >= end) {
            // No closing quote: the field runs to the end of the text and
            // loses its last character.
            if (!field.empty())
                field.pop_back();
            return field;
        }
        if (text[at] == kQuote) {
            if (at + 1 < end && text[at + 1] == kQuote) {
                field += kQuote;
                at += 2;
                continue;
            }
            ++at;
            return field;
        }
        field += text[at];
        ++at;
    }
}

} // namespace

TrailerText TrailerFromBytes(const std::string& fileBytes) {
    const std::size_t size = fileBytes.size();
    if (size < 4)
        return {};
    const std::int32_t length = LittleEndian32(fileBytes, size - 4);
    // A length of 4 or less would be an empty or negative text: no record.
    if (length <= 4 || static_cast<std::uint64_t>(length) > size)
        return {};
    const std::size_t textLength = static_cast<std::size_t>(length) - 4;
    const std::size_t textStart = size - static_cast<std::size_t>(length);
    return {true, NormaliseLines(fileBytes.substr(textStart, textLength))};
}

// POSIX has no share modes, so nothing stops another process from writing
// the file while it is read. The whole file is taken in one read, and the
// program's own writers replace files by renaming a finished sibling over
// them, so the bytes read are always one complete version of the file.
Result<TrailerText> ReadTrailerText(const std::string& path) {
    if (!platform::FileExists(path))
        return TrailerText{};
    Result<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        // Gone between the check and the open: still just no record.
        if (!platform::FileExists(path))
            return TrailerText{};
        return Error{bytes.ErrorMessage()};
    }
    return TrailerFromBytes(bytes.Value());
}

void SplitFields(char delimiter, const std::string& text, std::vector<std::string>& list) {
    list.clear();
    const std::size_t end = std::min(text.find('\0'), text.size());
    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (at < end && IsBlank(text[at]))
            ++at;
    };

    skipBlanks();
    while (at < end) {
        if (text[at] == kQuote) {
            list.push_back(ReadQuotedField(text, end, at));
        } else {
            const std::size_t start = at;
            while (at < end && !IsBlank(text[at]) && text[at] != delimiter)
                ++at;
            list.push_back(text.substr(start, at - start));
        }
        skipBlanks();
        if (at < end && text[at] == delimiter) {
            if (at + 1 == end)
                list.emplace_back();
            ++at;
            skipBlanks();
        }
    }
}

bool TrailerFieldStorable(const std::string& field) {
    return field.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string MakeTrailerRecord(const std::vector<std::string>& fields) {
    if (fields.empty())
        return {};
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += kFieldSeparator;
        record += kQuote;
        for (const char c : fields[i]) {
            if (c == kQuote)
                record += kQuote;
            record += c;
        }
        record += kQuote;
    }
    record += "\r\n";
    AppendLittleEndian32(static_cast<std::uint32_t>(record.size() + 4), record);
    return record;
}

std::size_t TrailerRecordSize(const std::string& image) {
    const std::size_t size = image.size();
    if (size < 4)
        return 0;
    const std::int32_t length = LittleEndian32(image, size - 4);
    // The shortest record is a quote and CR LF before the length field.
    if (length < 7 || static_cast<std::uint64_t>(length) > size)
        return 0;
    const std::size_t recordSize = static_cast<std::size_t>(length);
    const std::size_t textStart = size - recordSize;
    const std::size_t textEnd = size - 4;
    if (image[textStart] != kQuote || image[textEnd - 2] != '\r' || image[textEnd - 1] != '\n')
        return 0;
    const std::size_t stray = image.find_first_of(std::string("\r\n\0", 3), textStart);
    if (stray != textEnd - 2)
        return 0;
    return recordSize;
}

} // namespace mailvane
