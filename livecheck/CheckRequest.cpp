// SPDX-License-Identifier: MIT
// Signing a check. The script accepts a signature within five minutes of
// its clock, for the path it was posted to, so a signature seen on the way
// is good for nothing else.
#include "livecheck/CheckRequest.h"

#include "generator/BuildInputs.h"
#include "generator/KeptKeys.h"
#include "livecheck/Sha256.h"

namespace mailvane::livecheck {

std::optional<std::string> CheckKeyOfScript(const std::string& scriptText) {
    const std::optional<std::string> hex = KeptKey(scriptText, kCheckKeyVariable);
    std::string key;
    if (!hex || hex->size() != 64 || !FromHex(*hex, key))
        return std::nullopt;
    return key;
}

std::optional<std::string> CheckUrlPath(const std::string& url) {
    std::size_t start = 0;
    for (const char* scheme : {"http://", "https://"}) {
        const std::string s = scheme;
        if (url.size() > s.size() && url.compare(0, s.size(), s) == 0)
            start = s.size();
    }
    if (start == 0)
        return std::nullopt;
    const std::size_t end = url.find_first_of("?#", start);
    const std::string rest = url.substr(start, end == std::string::npos ? end : end - start);
    const std::size_t slash = rest.find('/');
    if (slash == 0)
        return std::nullopt;
    return slash == std::string::npos ? std::string("/") : rest.substr(slash);
}

std::string SignedCheckField(const std::string& key, std::int64_t time, const std::string& path,
                             CheckRequest request) {
    const std::string stamp = std::to_string(time);
    // With time 1000, path "/f.php" and a report, the message is "1000\n/f.php\nreport", and the
    // field is "1000." followed by 64 hex digits.
    const std::string message =
        stamp + "\n" + path + "\n" + (request == CheckRequest::SendTest ? "send-test" : "report");
    return stamp + "." + ToHex(HmacSha256(key, message));
}

std::string CheckFormBody(const std::string& fieldValue) {
    std::string body = std::string(kCheckField) + "=";
    for (const char c : fieldValue) {
        const auto byte = static_cast<unsigned char>(c);
        // Only the RFC 3986 unreserved characters pass unchanged, so digits, '.', hex and a '-'
        // sign come through as they are. Any other byte becomes "%" and two upper-case hex digits;
        // a space, for example, becomes "%20".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            body += c;
        } else {
            body += '%';
            body += "0123456789ABCDEF"[byte >> 4];
            body += "0123456789ABCDEF"[byte & 0xF];
        }
    }
    return body;
}

} // namespace mailvane::livecheck
