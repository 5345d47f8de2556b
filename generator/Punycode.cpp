// SPDX-License-Identifier: MIT
// Punycode (RFC 3492) and the mapping of an international domain name to
// its ASCII form.
#include "generator/Punycode.h"

#include <algorithm>
#include <cstdint>

namespace mailvane {

namespace {

// RFC 3492's parameters for IDNA.
constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 128;

// Maps 0..25 to 'a'..'z' and 26..35 to '0'..'9', so 27 becomes '1'; callers keep the value below
// kBase.
char Digit(std::uint32_t value) {
    return static_cast<char>(value < 26 ? 'a' + value : '0' + (value - 26));
}

// Scales delta down (by kDamp after the first code point, by 2 after later ones), adds its share
// per handled code point, then divides by 35 while it exceeds 455, adding 36 per division.
// Example: delta 700, points 1, first: 700/700 = 1, plus 1 gives 2, and 36*2/(2+38) = 1.
std::uint32_t Adapt(std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

} // namespace

// Writes the label's ASCII code points in order, then encodes each other code point, smallest
// value first, as a gap made of value steps and positions. Example: "ü" alone (U+00FC) gives delta
// 124, which becomes the digits "t", "d", "a", so the result is "tda".
std::optional<std::string> PunycodeEncode(const std::u32string& label) {
    // No label of a domain comes near this; it keeps delta far from
    // overflowing.
    if (label.size() > 63)
        return std::nullopt;
    std::string out;
    for (char32_t c : label)
        if (c < 0x80)
            out += static_cast<char>(c);
    const auto basic = static_cast<std::uint32_t>(out.size());
    // The '-' separator is written only when there was ASCII text, so "ü" yields no leading '-'.
    if (basic > 0)
        out += '-';
    std::uint32_t n = kInitialN;
    std::uint64_t delta = 0;
    std::uint32_t bias = kInitialBias;
    std::uint32_t handled = basic;
    while (handled < label.size()) {
        // Starting past U+10FFFF ensures the smallest code point not yet below n is picked.
        std::uint32_t next = 0x110000;
        for (char32_t c : label)
            if (c >= n && c < next)
                next = c;
        // Moving n up by one costs handled+1, one step for each place the code point could be
        // inserted.
        delta += std::uint64_t(next - n) * (handled + 1);
        n = next;
        for (char32_t c : label) {
            // Each code point already below n, ASCII included, counts as one position passed.
            if (c < n)
                ++delta;
            if (c != n)
                continue;
            std::uint64_t q = delta;
            // Variable-length base-36 digits: each threshold t is k minus bias, clamped to 1..26,
            // and the first digit below t ends the number.
            for (std::uint32_t k = kBase;; k += kBase) {
                const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
                if (q < t)
                    break;
                out += Digit(static_cast<std::uint32_t>(t + (q - t) % (kBase - t)));
                q = (q - t) / (kBase - t);
            }
            out += Digit(static_cast<std::uint32_t>(q));
            bias = Adapt(static_cast<std::uint32_t>(delta), handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        // Moves past the code point just written, so a later, larger one counts the step too.
        ++delta;
        ++n;
    }
    return out;
}

// Strict decoding: bytes C0, C1 and F5..FF, a stray continuation byte, a truncated sequence, an
// overlong form, a surrogate or a value past U+10FFFF all give nothing.
std::optional<std::u32string> DecodeUtf8(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t code = lead;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else if (lead >= 0x80) {
            return std::nullopt;
        }
        // Checked before the loop reads continuation bytes, so the loop never reads past the end.
        if (text.size() - i <= extra)
            return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest value each length may carry, so E0 80 80, which decodes to 0, is refused as
        // overlong.
        const char32_t least = extra == 0 ? 0 : extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        out += code;
        i += extra + 1;
    }
    return out;
}

namespace {

// windows-1252 at 0x80..0x9F; 0 where the code page leaves the byte
// undefined. Every other byte is its Latin-1 code point.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

// Byte values below 0x80 and from A0 to FF are written as one byte each; others are found in
// kHigh, and their index plus 0x80 is the byte. The first code point that has no byte is stored
// through `missing`, and nothing is returned.
std::optional<std::string> EncodeWindows1252(const std::u32string& text, char32_t* missing) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        const char16_t* at = std::find(std::begin(kHigh), std::end(kHigh), c);
        if (c != 0 && at != std::end(kHigh)) {
            out += static_cast<char>(0x80 + (at - std::begin(kHigh)));
            continue;
        }
        if (missing != nullptr)
            *missing = c;
        return std::nullopt;
    }
    return out;
}

// Never fails; a byte from 80 to 9F whose table entry is 0 is kept as its own code point.
std::u32string DecodeWindows1252(const std::string& text) {
    std::u32string out;
    for (char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        out += (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) ? char32_t(kHigh[b - 0x80])
                                                                : char32_t(b);
    }
    return out;
}

namespace {

// The lower-case or ASCII form UTS #46 maps a code point to, for the
// alphabets named in the header; 0 for a code point a domain can't hold;
// the code point itself otherwise. (U+0130 maps to two code points and is
// handled by the caller.)
char32_t Mapped(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c < 0x80)
        return c;
    if (c <= 0x9F)
        return 0;
    // From A0 to BF, only ª and º (mapped to 'a' and 'o') and µ (mapped to U+03BC) are kept.
    if (c <= 0xBF) {
        // Of Latin-1's punctuation and symbols only the three letters.
        return c == 0xAA ? U'a' : c == 0xBA ? U'o' : c == 0xB5 ? 0x3BC : 0;
    }
    if (c == 0xD7 || c == 0xF7)
        return 0;
    if (c >= 0xC0 && c <= 0xDE)
        return c + 0x20;
    if (c <= 0xFF)
        return c;
    // In this range, capitals are the even code points in some runs and the odd ones in others, so
    // 0x100 becomes 0x101 and 0x139 becomes 0x13A. 0x149 is refused, 0x178 becomes 0xFF, and 0x17F
    // becomes 's'.
    if (c <= 0x17F) {
        if (c == 0x149)
            return 0;
        if (c == 0x178)
            return 0xFF;
        if (c == 0x17F)
            return U's';
        const bool evenUpper =
            (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if ((evenUpper && c % 2 == 0) || (oddUpper && c % 2 == 1))
            return c + 1;
        return c;
    }
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 0x25;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 0x3F;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x531 && c <= 0x556)
        return c + 0x30;
    // Refused: U+2000..U+206F, U+3000, U+FEFF, private use, U+FDD0..U+FDEF, U+FFF0..U+FFFF, and
    // the last two code points of every plane, which the mask catches.
    if ((c >= 0x2000 && c <= 0x206F) || c == 0x3000 || c == 0xFEFF ||
        (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE ||
        (c >= 0xFFF0 && c <= 0xFFFF))
        return 0;
    // These full stops become '.', so they split labels like an ASCII dot.
    if (c == 0x3002 || c == 0xFF0E || c == 0xFF61)
        return U'.';
    // Fullwidth ASCII is shifted down to ASCII and mapped again, so U+FF21 becomes 'A' and then
    // 'a'.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return Mapped(c - 0xFF01 + 0x21);
    return c;
}

} // namespace

// Writes four hex digits, or six above U+FFFF: 0xFC gives "U+00FC" and 0x1F600 gives "U+01F600".
std::string HexCodePoint(char32_t c) {
    std::string digits;
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
        digits += "0123456789ABCDEF"[(c >> shift) & 0xF];
    return "U+" + digits;
}

// An all-ASCII domain is returned unchanged. Otherwise the text is read as UTF-8, or as
// windows-1252 when it isn't valid UTF-8, and mapped one code point at a time. Each label is then
// copied, or written as "xn--" plus its Punycode. A refusal returns an empty ASCII form and the
// reason.
AsciiDomain DomainToAscii(const std::string& domain) {
    if (std::all_of(domain.begin(), domain.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return {domain, ""};
    const std::optional<std::u32string> utf8 = DecodeUtf8(domain);
    const std::u32string typed = utf8 ? *utf8 : DecodeWindows1252(domain);
    std::u32string mapped;
    for (char32_t c : typed) {
        // U+0130 becomes 'i' followed by U+0307, two code points.
        if (c == 0x130) {
            mapped += U"i\u0307";
            continue;
        }
        const char32_t m = Mapped(c);
        if (m == 0)
            return {"", "the domain holds " + HexCodePoint(c) + ", which no domain name can hold"};
        mapped += m;
    }
    AsciiDomain result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = mapped.find(U'.', start);
        const std::u32string label =
            mapped.substr(start, dot == std::u32string::npos ? dot : dot - start);
        // ASCII labels here have already been mapped, so their capitals are lower-cased; only an
        // all-ASCII domain keeps its case.
        if (std::all_of(label.begin(), label.end(), [](char32_t c) { return c < 0x80; })) {
            for (char32_t c : label)
                result.Ascii += static_cast<char>(c);
        } else {
            const std::optional<std::string> encoded = PunycodeEncode(label);
            // Counts the four characters of "xn--", so a Punycode form longer than 59 characters
            // is refused.
            if (!encoded || encoded->size() + 4 > 63)
                return {"", "a part of the domain is longer than 63 characters in its ASCII form"};
            result.Ascii += "xn--" + *encoded;
        }
        if (dot == std::u32string::npos)
            break;
        result.Ascii += '.';
        start = dot + 1;
    }
    return result;
}

} // namespace mailvane
