// SPDX-License-Identifier: MIT
// The server's path and loopback rules, as the script applies them too.
#include "generator/ServerRules.h"

#include <algorithm>

namespace mailvane {

bool IsAbsoluteServerPath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return true;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 3 && letter(path[0]) && path[1] == ':' &&
        (path[2] == '\\' || path[2] == '/'))
        return true;
    // A UNC path needs a non-empty server name with no '/' before its closing backslash, and a
    // share name right after: "\\host\share" passes, "\\host\" and "\\\share" do not.
    if (path.rfind("\\\\", 0) != 0)
        return false;
    const std::size_t serverEnd = path.find('\\', 2);
    if (serverEnd == std::string::npos || serverEnd == 2 || path.find('/', 2) < serverEnd)
        return false;
    return serverEnd + 1 < path.size() && path[serverEnd + 1] != '\\';
}

bool IsLoopbackHost(const std::string& host) {
    std::string name = host;
    // Brackets are stripped so "[::1]" matches; IPv6 is recognised only in the exact spelling
    // "::1".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    std::string lower;
    for (char c : name)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "localhost" || lower == "::1")
        return true;
    // 127.a.b.c, each part a number of at most three digits up to 255.
    if (lower.rfind("127.", 0) != 0 || std::count(lower.begin(), lower.end(), '.') != 3)
        return false;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t end = std::min(lower.find('.', start), lower.size());
        const std::string digits = lower.substr(start, end - start);
        if (digits.empty() || digits.size() > 3 ||
            digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) > 255)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace mailvane
