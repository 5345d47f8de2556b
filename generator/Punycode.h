// SPDX-License-Identifier: MIT
// Domain names in the ASCII form mail servers take: Punycode (RFC 3492)
// for one label, and the whole name mapped label by label the way IDNA
// does it for the names people type (see DomainToAscii).
#pragma once

#include <optional>
#include <string>

namespace mailvane {

// The Punycode digits of a label's code points (without "xn--"); nothing
// when the label is too long to encode.
std::optional<std::string> PunycodeEncode(const std::u32string& label);

// The code points of a UTF-8 text; nothing when it isn't valid UTF-8.
std::optional<std::u32string> DecodeUtf8(const std::string& text);
// Each byte of a windows-1252 text as its code point (the five bytes it
// leaves undefined as themselves).
std::u32string DecodeWindows1252(const std::string& text);
// The windows-1252 bytes of `text`; nothing when a code point has no byte
// (the undefined five included), with `*missing` set to the first such.
std::optional<std::string> EncodeWindows1252(const std::u32string& text,
                                             char32_t* missing = nullptr);

// A code point as "U+00E9".
std::string HexCodePoint(char32_t c);

struct AsciiDomain {
    // The domain as mail servers take it; empty when it can't be had.
    std::string Ascii;
    // What stood in the way, in words for the owner.
    std::string Problem;
};

// A domain that holds only ASCII is given back as it is. Any other is
// taken as UTF-8 when it is valid UTF-8, else as windows-1252, and mapped
// the way UTS #46 maps the common cases: the full stops U+3002, U+FF0E
// and U+FF61 become '.', letters of the Latin, Greek, Cyrillic and
// Armenian alphabets and the full-width Latin letters are lower-cased,
// full-width ASCII becomes ASCII; then each label holding a code point
// past ASCII becomes "xn--" and its Punycode. Normalisation (NFC) is not
// done: text typed on a keyboard comes composed. Refused: spaces,
// controls, punctuation and symbols of Latin-1, the general punctuation
// block, the byte-order mark, surrogates and non-characters, and a label
// longer than 63 octets once encoded.
AsciiDomain DomainToAscii(const std::string& domain);

} // namespace mailvane
