// SPDX-License-Identifier: MIT
// The JSON reader: recursive descent over the bytes, refusing anything
// RFC 8259 doesn't allow (leading zeros, bare control characters in
// strings, lone surrogates, trailing commas, text after the value).
#include "livecheck/Json.h"

#include <charconv>

namespace mailvane::livecheck {

std::optional<bool> JsonValue::Boolean() const {
    return kind_ == Kind::Boolean ? std::optional<bool>(boolean_) : std::nullopt;
}

std::optional<double> JsonValue::Number() const {
    return kind_ == Kind::Number ? std::optional<double>(number_) : std::nullopt;
}

std::optional<std::string> JsonValue::String() const {
    return kind_ == Kind::String ? std::optional<std::string>(text_) : std::nullopt;
}

// members_ is a std::map, so lookup is by exact name and the order of members in the text is not
// kept.
const JsonValue* JsonValue::Member(const std::string& name) const {
    if (kind_ != Kind::Object)
        return nullptr;
    const auto found = members_.find(name);
    return found == members_.end() ? nullptr : &found->second;
}

// The reader keeps a reference to the text, so the text must outlive it; ParseJson keeps it alive
// for one expression. at_ is the only cursor: each parsing method starts on the first character of
// its value and leaves at_ just past it.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    std::optional<JsonValue> Document() {
        JsonValue value;
        SkipSpace();
        if (!Value(value, 0))
            return std::nullopt;
        SkipSpace();
        // Leading and trailing white space is allowed, but any other byte after the value makes
        // the whole text fail.
        if (at_ != text_.size())
            return std::nullopt;
        return value;
    }

private:
    // Bounds the recursion: the top value has depth 0, so 33 nested arrays parse and 34 are
    // refused.
    static constexpr int kMostDepth = 32;

    const std::string& text_;
    std::size_t at_ = 0;

    bool AtEnd() const { return at_ >= text_.size(); }
    // At the end of the text Peek gives '\0', which matches no case in Value. That case falls to
    // Number, whose digit test fails.
    char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++at_;
    }

    bool Literal(const char* word) {
        const std::string w = word;
        // compare clamps the length at the end of the text, so a short tail such as "tru" fails.
        // "trueX" passes here and fails later on the 'X'.
        if (text_.compare(at_, w.size(), w) != 0)
            return false;
        at_ += w.size();
        return true;
    }

    // kind_ is set before parsing; on failure the caller drops the value, so a half-filled value
    // never escapes.
    bool Value(JsonValue& value, int depth) {
        if (depth > kMostDepth)
            return false;
        switch (Peek()) {
        case '{':
            return Object(value, depth);
        case '[':
            return Array(value, depth);
        case '"':
            value.kind_ = JsonValue::Kind::String;
            return String(value.text_);
        case 't':
            value.kind_ = JsonValue::Kind::Boolean;
            value.boolean_ = true;
            return Literal("true");
        case 'f':
            value.kind_ = JsonValue::Kind::Boolean;
            // boolean_ is already false by default, so only the literal needs checking.
            return Literal("false");
        case 'n':
            value.kind_ = JsonValue::Kind::Null;
            return Literal("null");
        default:
            return Number(value);
        }
    }

    bool Object(JsonValue& value, int depth) {
        value.kind_ = JsonValue::Kind::Object;
        ++at_;
        SkipSpace();
        if (Peek() == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            std::string name;
            if (Peek() != '"' || !String(name))
                return false;
            SkipSpace();
            if (Peek() != ':')
                return false;
            ++at_;
            SkipSpace();
            JsonValue member;
            if (!Value(member, depth + 1))
                return false;
            // A member name seen twice makes emplace return false, and the whole parse fails.
            if (!value.members_.emplace(std::move(name), std::move(member)).second)
                return false;
            SkipSpace();
            if (Peek() == '}') {
                ++at_;
                return true;
            }
            if (Peek() != ',')
                return false;
            ++at_;
            // After a comma the loop demands a '"', so a trailing comma as in {"a":1,} fails.
            SkipSpace();
        }
    }

    bool Array(JsonValue& value, int depth) {
        value.kind_ = JsonValue::Kind::Array;
        ++at_;
        SkipSpace();
        if (Peek() == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            JsonValue item;
            if (!Value(item, depth + 1))
                return false;
            value.items_.push_back(std::move(item));
            SkipSpace();
            if (Peek() == ']') {
                ++at_;
                return true;
            }
            if (Peek() != ',')
                return false;
            ++at_;
            // After a comma Value must find an item, so [1,] fails on the ']'.
            SkipSpace();
        }
    }

    bool Hex4(unsigned& code) {
        // The length is checked before reading, so the loop never reads past the end; upper- and
        // lower-case hex digits are both accepted.
        if (at_ + 4 > text_.size())
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Escape never passes a code above 0x10FFFF, so four bytes always suffice. For example, 0xE9
    // becomes 0xC3 0xA9.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Escape(std::string& out) {
        const char c = Peek();
        // Called with at_ just past the backslash. At the end of the text Peek gives '\0', which
        // hits the default case.
        ++at_;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        unsigned code = 0;
        // A low surrogate with no high one before it is refused.
        if (!Hex4(code) || (code >= 0xDC00 && code <= 0xDFFF))
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, code);
        return true;
    }

    bool String(std::string& out) {
        ++at_;
        for (;;) {
            if (AtEnd())
                return false;
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return true;
            }
            // Bare control bytes are refused; bytes of 0x20 and up, including those of multi-byte
            // UTF-8, are copied as they are.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            ++at_;
            if (c == '\\') {
                if (!Escape(out))
                    return false;
            } else {
                out += c;
            }
        }
    }

    bool Digits() {
        const std::size_t start = at_;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9')
            ++at_;
        return at_ > start;
    }

    // Follows the RFC grammar: an optional '-', then a lone '0' or a run of digits. So "01" stops
    // after the '0' and fails at the caller on the '1'. "+1", ".5", "1." and "1e" all fail here.
    bool Number(JsonValue& value) {
        const std::size_t start = at_;
        if (Peek() == '-')
            ++at_;
        if (Peek() == '0') {
            ++at_;
        } else if (!Digits()) {
            return false;
        }
        if (Peek() == '.') {
            ++at_;
            if (!Digits())
                return false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++at_;
            if (Peek() == '+' || Peek() == '-')
                ++at_;
            if (!Digits())
                return false;
        }
        value.kind_ = JsonValue::Kind::Number;
        // from_chars reads the C locale's form whatever the program's
        // locale is.
        value.number_ = 0;
        const std::from_chars_result read =
            std::from_chars(text_.data() + start, text_.data() + at_, value.number_);
        // On result_out_of_range, from_chars leaves the target unchanged, so a number such as
        // 1e400 is accepted and keeps the 0 stored above.
        return read.ec == std::errc() || read.ec == std::errc::result_out_of_range;
    }
};

std::optional<JsonValue> ParseJson(const std::string& text) {
    return JsonReader(text).Document();
}

} // namespace mailvane::livecheck
