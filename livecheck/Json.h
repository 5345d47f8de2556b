// SPDX-License-Identifier: MIT
// A small, strict JSON reader for the script's answer to a check: the
// whole text must be one value (RFC 8259), with nothing after it but white
// space; nesting is limited, and an object may not name a member twice.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mailvane::livecheck {

class JsonValue {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Kind Type() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    // The value when it is of that kind; nothing otherwise.
    std::optional<bool> Boolean() const;
    std::optional<double> Number() const;
    std::optional<std::string> String() const;
    // A member of an object; nullptr when this is no object or has none of
    // that name.
    const JsonValue* Member(const std::string& name) const;
    const std::vector<JsonValue>& Items() const { return items_; }

private:
    friend class JsonReader;
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::map<std::string, JsonValue> members_;
};

// The value the text holds, or nothing for anything that isn't exactly one
// JSON value.
std::optional<JsonValue> ParseJson(const std::string& text);

} // namespace mailvane::livecheck
