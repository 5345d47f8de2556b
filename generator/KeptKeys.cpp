// SPDX-License-Identifier: MIT
// Reading a key back from a script the generator wrote.
#include "generator/KeptKeys.h"

#include <algorithm>

namespace mailvane {

// Tries each place the opening `$name = "` occurs and returns the first value that passes every
// check below; a later matching line is never looked at.
std::optional<std::string> KeptKey(const std::string& scriptText, const std::string& phpVariable) {
    const std::string opening = "$" + phpVariable + " = \"";
    for (std::size_t at = scriptText.find(opening); at != std::string::npos;
         at = scriptText.find(opening, at + 1)) {
        // The opening must start the text or follow a line feed, so the same words further along a
        // line are skipped.
        if (at != 0 && scriptText[at - 1] != '\n')
            continue;
        const std::size_t start = at + opening.size();
        const std::size_t close = scriptText.find("\";", start);
        // An opening with no `";` after it, or with an empty value, is skipped.
        if (close == std::string::npos || close == start)
            continue;
        const std::string value = scriptText.substr(start, close - start);
        const bool hex = std::all_of(value.begin(), value.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
        // `end` is just past `";`, so text after the closing quote on that line makes the match
        // fail.
        const std::size_t end = close + 2;
        if (hex && (end == scriptText.size() || scriptText[end] == '\r' || scriptText[end] == '\n'))
            return value;
    }
    return std::nullopt;
}

} // namespace mailvane
