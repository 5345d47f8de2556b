// SPDX-License-Identifier: MIT
// Keys a rebuild keeps: the value an existing handler script holds in a
// line the generator wrote, so a new build at the same path signs with the
// same key.
#pragma once

#include <optional>
#include <string>

namespace mailvane {

// The hex value of a line `$VARIABLE = "HEX";` in the script's text (the
// line ends in CR LF or LF), or nothing when no such line holds a non-empty
// run of hex digits.
std::optional<std::string> KeptKey(const std::string& scriptText, const std::string& phpVariable);

} // namespace mailvane
