// SPDX-License-Identifier: MIT
// SHA-256 (FIPS 180-4) and HMAC-SHA256 (RFC 2104) over byte strings, for
// signing the owner's check of the live form.
#pragma once

#include <string>

namespace mailvane::livecheck {

// The 32-byte digest of the bytes.
std::string Sha256(const std::string& bytes);

// The 32-byte HMAC-SHA256 of the message under the key.
std::string HmacSha256(const std::string& key, const std::string& message);

// Lower-case hex of bytes, and bytes of hex (nothing for an odd length or
// a character that is no hex digit).
std::string ToHex(const std::string& bytes);
bool FromHex(const std::string& hex, std::string& bytes);

} // namespace mailvane::livecheck
