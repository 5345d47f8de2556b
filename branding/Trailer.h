// SPDX-License-Identifier: MIT
// The text record at the very end of a branded executable: reading it,
// cutting it into fields, and making one.
//
// Layout, counted from the end of the file: L - 4 bytes of text, then L as a
// signed 32-bit little-endian number (L counts its own four bytes).
#pragma once

#include "core/Result.h"

#include <cstddef>
#include <string>
#include <vector>

namespace mailvane {

struct TrailerText {
    bool Found = false;
    std::string Text;
};

// The reading rules applied to a whole file's bytes: the text before the
// length field, cut at its first zero byte and with its line breaks (CR LF,
// lone CR, lone LF) rewritten as CR LF after every line, the last included.
// No record (Found false, empty text) when the file is shorter than four
// bytes, when L is 4 or less, or when L is larger than the file.
TrailerText TrailerFromBytes(const std::string& fileBytes);

// TrailerFromBytes on the file at `path`. A missing file is no record, not
// an error; a file that exists but can't be opened or read is an error.
Result<TrailerText> ReadTrailerText(const std::string& path);

// Empties `list` and fills it with the fields of `text` separated by
// `delimiter`, double quotes quoting a field (a doubled quote inside stands
// for one). Bytes 1 to 32 are blanks and separate fields outside quotes; a
// zero byte ends the text.
void SplitFields(char delimiter, const std::string& text, std::vector<std::string>& list);

// A record holding `fields`: each field in double quotes (a quote inside
// doubled), joined by "|", then CR LF, then the length. An empty field list
// gives an empty string (no record). Fields must not hold CR, LF or zero
// bytes, or they don't read back as given (see TrailerFieldStorable).
std::string MakeTrailerRecord(const std::vector<std::string>& fields);

// True when `field` reads back unchanged from a record (no CR, LF, zero).
bool TrailerFieldStorable(const std::string& field);

// Size in bytes of the record that ends `image`, or 0 when it doesn't end
// in one. Stricter than the reading rules, so that the tail of an image
// without a record is never taken for one: L must cover a one-line text
// that starts with a double quote, ends in CR LF and holds no other CR, LF
// or zero byte.
std::size_t TrailerRecordSize(const std::string& image);

} // namespace mailvane
