// SPDX-License-Identifier: MIT
// Finding a kept key in an existing script: the line must be exactly as
// the generator writes it, so a text that merely mentions the variable is
// never taken for a key.
#include "generator/KeptKeys.h"

#include <algorithm>

namespace mailvane {

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::optional<std::string> KeptKey(const std::string& scriptText, const std::string& phpVariable) {
    const std::string head = "$" + phpVariable + " = \"";
    const std::string tail = "\";";
    std::size_t start = 0;
    while (start < scriptText.size()) {
        std::size_t end = scriptText.find('\n', start);
        if (end == std::string::npos)
            end = scriptText.size();
        std::string line = scriptText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (line.size() <= head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        const std::string value = line.substr(head.size(), line.size() - head.size() - tail.size());
        if (std::all_of(value.begin(), value.end(), IsHexDigit))
            return value;
    }
    return std::nullopt;
}

} // namespace mailvane
