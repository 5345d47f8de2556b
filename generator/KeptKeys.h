// SPDX-License-Identifier: MIT
// Keys a build keeps from the script it replaces: the script holds each as
// a line of its own, so a rebuild reads it back instead of making a new one.
#pragma once

#include <optional>
#include <string>

namespace mailvane {

// The hex value of the line `$VARIABLE = "HEX";` as the generator writes
// it (at the start of a line, lower-case hex digits only), or nothing when
// the text holds no such line.
std::optional<std::string> KeptKey(const std::string& scriptText, const std::string& phpVariable);

} // namespace mailvane
