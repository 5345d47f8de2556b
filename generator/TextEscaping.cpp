// SPDX-License-Identifier: MIT
// Text rules shared by the snippet, the script and the input checks.
#include "generator/TextEscaping.h"

namespace mailvane {

namespace {

bool IsAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Only the low four bits are used, so a caller passes byte >> 4 for the high digit and the byte
// itself for the low one.
char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

} // namespace

// A backslash is put before each backslash, quote and dollar sign, so a$b"c becomes a\$b\"c; no
// other byte changes.
std::string EscapeForPhpString(const std::string& value) {
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value) {
        if (c == '\\' || c == '"' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

// Every other byte, UTF-8 included, is copied unchanged.
std::string EscapeForHtml(const std::string& value) {
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A space is held back and written only before the next non-whitespace byte, and only when
// something has already been written, so "  a \t b  " becomes "a b" with nothing at either end.
std::string NormaliseOptionText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (char c : text) {
        if (IsAsciiWhitespace(c)) {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

// Works byte by byte, so a UTF-8 letter such as é (C3 A9) becomes %C3%A9 and '#' becomes %23.
std::string PercentEncodeFileName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const bool unreserved =
            IsAsciiLetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += HexDigit(byte >> 4);
            out += HexDigit(byte);
        }
    }
    return out;
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The byte is read as unsigned so that bytes 0x80 and above, as in UTF-8 text, never count as
// controls.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool HoldsControl(const std::string& value) {
    for (char c : value) {
        if (IsControl(c))
            return true;
    }
    return false;
}

// Tab, CR and LF get their short forms; every other control is written as \x and two upper-case
// hex digits, so byte 0x01 shows as \x01 and DEL as \x7F.
std::string WithControlsWritten(const std::string& value) {
    std::string shown;
    for (char c : value) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (IsControl(c))
            shown += std::string("\\x") + HexDigit(static_cast<unsigned char>(c) >> 4) +
                     HexDigit(static_cast<unsigned char>(c));
        else
            shown += c;
    }
    return shown;
}

} // namespace mailvane
