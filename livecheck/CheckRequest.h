// SPDX-License-Identifier: MIT
// What a check posts: the key read from the owner's copy of the script,
// the path of the URL, and the field signed with the key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mailvane::livecheck {

// What the signature asks the script for: the report, or the report and
// one test mail to the owner.
enum class CheckRequest { Report, SendTest };

// The 32 bytes of the check key a handler script holds, or nothing when it
// holds none.
std::optional<std::string> CheckKeyOfScript(const std::string& scriptText);

// The path of an http:// or https:// URL as a client sends it ("/" when
// the URL has none), without query or fragment; nothing for any other
// text.
std::optional<std::string> CheckUrlPath(const std::string& url);

// The field's value, "TIME.HMAC": HMAC-SHA256 under the key of TIME, the
// path and the request ("report" or "send-test"), one a line, in hex.
std::string SignedCheckField(const std::string& key, std::int64_t time, const std::string& path,
                             CheckRequest request);

// The posted form: the field and its value, URL-encoded.
std::string CheckFormBody(const std::string& fieldValue);

} // namespace mailvane::livecheck
