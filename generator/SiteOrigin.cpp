// SPDX-License-Identifier: MIT
// Punycode (the bootstring encoding of internationalised domain names) for
// the allowed sites' hosts. Case is folded for the scripts whose capitals
// lie at a fixed distance from their small letters (Latin-1, Latin
// Extended-A, Greek, Cyrillic); a host typed in another form of a
// character than the browser's is not normalised.
#include "generator/SiteOrigin.h"

#include <cstdint>
#include <vector>

namespace mailvane {

namespace {

// Decodes one label's bytes into code points, or nothing when any sequence is malformed. Each lead
// byte fixes the sequence length, each following byte must be a continuation byte, and the
// finished value is checked, so a bad label makes the whole host fail rather than be written
// half-decoded.
std::optional<std::vector<std::uint32_t>> DecodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 0xxxxxxx is 1, 110xxxxx (lead >> 5 == 6)
        // is 2, 1110xxxx is 3, 11110xxx is 4. A continuation byte or 0xF8-0xFF as lead gives 0 and
        // a refusal.
        std::size_t length = lead < 0x80         ? 1
                             : (lead >> 5) == 6  ? 2
                             : (lead >> 4) == 14 ? 3
                             : (lead >> 3) == 30 ? 4
                                                 : 0;
        // A sequence that would run past the end of the label is refused here, before any byte
        // beyond it is read.
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        // The mask keeps the payload bits of the lead byte: for length 2 it is 0x7F >> 2 = 0x1F (5
        // bits), for 3 it is 0x0F, for 4 it is 0x07.
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // Every byte after the lead must be 10xxxxxx; each one adds its low 6 bits.
            if ((next >> 6) != 2)
                return std::nullopt;
            point = (point << 6) | (next & 0x3F);
        }
        // The smallest value each length may encode, so an overlong form is refused: C0 80 decodes
        // to 0, which is below 0x80 for length 2.
        static const std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // Values above 0x10FFFF and the surrogate range D800-DFFF are not characters and are
        // refused too.
        if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return std::nullopt;
        points.push_back(point);
        i += length;
    }
    return points;
}

// Maps a capital to its small letter only in the ranges handled here; anything else comes back
// unchanged.
std::uint32_t Lower(std::uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    // Cyrillic 0x400-0x40F lie 0x50 below their small letters, for example 0x401 becomes 0x451,
    // while 0x410-0x42F above lie 0x20 below (0x410 becomes 0x430).
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        // Pairs: even capital, odd small, except 0x139-0x148 and 0x179-0x17E,
        // where the capital is odd.
        const bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // Example: 0x100 is even outside the odd-capital ranges and becomes 0x101; 0x139 is odd
        // inside 0x139-0x148 and becomes 0x13A; 0x13A is already small there and stays.
        if ((c % 2 == 1) == oddCapital)
            return c + 1;
    }
    return c;
}

// Punycode digit values 0-25 are a-z and 26-35 are 0-9, so 27 becomes '1'.
char Digit(std::uint32_t d) {
    return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

// Bias adaptation with base 36, tmin 1, tmax 26, skew 38 and damp 700: the first delta of a label
// is divided by 700, later ones by 2, then grown by its share over the points written so far.
std::uint32_t Adapt(std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / 700 : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    // The limit is (35 * 26) / 2 = 455; each division by 35 adds one base step of 36 to the bias.
    while (delta > ((36 - 1) * 26) / 2) {
        delta /= 36 - 1;
        k += 36;
    }
    return k + (36 * delta) / (delta + 38);
}

// Encodes a label's code points: the ASCII ones first in their order, then for each higher point
// in rising value a variable-length number saying where it goes. Example "ü" (0xFC): no ASCII,
// delta (0xFC - 0x80) * 1 = 124, which gives the digits 't', 'd', 'a', so the result is "tda".
std::optional<std::string> Punycode(const std::vector<std::uint32_t>& input) {
    std::string out;
    for (const std::uint32_t c : input)
        if (c < 0x80)
            out += static_cast<char>(c);
    // The count of ASCII points already written; they count as handled, and the '-' after them is
    // added only when there is at least one.
    const std::uint32_t basic = static_cast<std::uint32_t>(out.size());
    if (basic > 0)
        out += '-';
    std::uint32_t n = 0x80, delta = 0, bias = 72, handled = basic;
    while (handled < input.size()) {
        // One above the largest decoded point, so the search always finds the smallest unhandled
        // point m, which exists while handled is below the input size.
        std::uint32_t m = 0x10FFFF + 1;
        for (const std::uint32_t c : input)
            if (c >= n && c < m)
                m = c;
        // Refuses the label when (m - n) * (handled + 1) would overflow delta rather than wrap.
        if ((m - n) > (UINT32_MAX - delta) / (handled + 1))
            return std::nullopt;
        delta += (m - n) * (handled + 1);
        n = m;
        for (const std::uint32_t c : input) {
            // Each smaller point passed moves delta on by one; a wrap to 0 means overflow, and the
            // label is refused.
            if (c < n && ++delta == 0)
                return std::nullopt;
            if (c != n)
                continue;
            std::uint32_t q = delta;
            // Writes delta as digits of a mixed base: each position's threshold t comes from the
            // bias and is clamped to 1..26, and the digit that ends the number is the first one
            // below t.
            for (std::uint32_t k = 36;; k += 36) {
                const std::uint32_t t = k <= bias ? 1 : k >= bias + 26 ? 26 : k - bias;
                if (q < t)
                    break;
                out += Digit(t + (q - t) % (36 - t));
                q = (q - t) / (36 - t);
            }
            out += Digit(q);
            // The bias for the next number depends on this delta and on whether this was the first
            // non-ASCII point of the label.
            bias = Adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        // Moving past the current value counts as one more step, as the decoder expects.
        ++delta;
        ++n;
    }
    return out;
}

} // namespace

// Splits the host at each dot and converts every label on its own. A label whose original points
// are all ASCII is copied as typed, without lower-casing. Other labels are lowered first, so "Ü"
// and "ü" both become "xn--tda". Example "münchen.de" gives "xn--mnchen-3ya.de".
std::optional<std::string> SiteHostToAscii(const std::string& host) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        // With no further dot, npos takes the rest of the host; empty labels from "a..b" or a
        // trailing dot pass through as empty.
        const std::string label = host.substr(start, dot == std::string::npos ? dot : dot - start);
        const std::optional<std::vector<std::uint32_t>> points = DecodeUtf8(label);
        if (!points)
            return std::nullopt;
        std::vector<std::uint32_t> lowered;
        bool ascii = true;
        for (const std::uint32_t c : *points) {
            lowered.push_back(Lower(c));
            ascii = ascii && c < 0x80;
        }
        if (ascii) {
            out += label;
        } else {
            const std::optional<std::string> encoded = Punycode(lowered);
            // 63 bytes is the DNS limit for one label, and the "xn--" prefix counts toward it.
            if (!encoded || encoded->size() + 4 > 63)
                return std::nullopt;
            out += "xn--" + *encoded;
        }
        if (dot == std::string::npos)
            return out;
        out += '.';
        start = dot + 1;
    }
}

} // namespace mailvane
