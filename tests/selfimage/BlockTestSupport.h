// SPDX-License-Identifier: MIT
// Expected tags and blocks for the selfimage tests, spelled out byte by
// byte so the tests do not lean on the code they check.
#pragma once

#include <string>

namespace mailvane::test {

// name must already be upper-case here.
inline std::string ExpectedStartTag(const std::string& upperName) {
    return std::string("\x53\x4F\x21\x23") + upperName + '\xB6';
}
inline std::string ExpectedEndTag(const std::string& upperName) {
    return std::string("\x45\x4F\x21\x23") + upperName;
}
inline std::string ExpectedBlock(const std::string& upperName, const std::string& data) {
    return ExpectedStartTag(upperName) + data + ExpectedEndTag(upperName);
}

} // namespace mailvane::test
