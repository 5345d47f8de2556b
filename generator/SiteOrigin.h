// SPDX-License-Identifier: MIT
// A site's host name in the ASCII form browsers send in Origin: each label
// that isn't ASCII as "xn--" and its Punycode.
#pragma once

#include <optional>
#include <string>

namespace mailvane {

// The host in ASCII: ASCII labels as they are, every other label lower-cased
// and written as "xn--" and its Punycode; nothing when the host is not
// valid UTF-8 or a label can't be encoded.
std::optional<std::string> SiteHostToAscii(const std::string& host);

} // namespace mailvane
