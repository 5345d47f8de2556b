// SPDX-License-Identifier: MIT
// One HTTP request the program makes: a form posted to a URL, and the
// answer read back. HttpPostCurl.cpp implements it with libcurl (Linux),
// HttpPostWinHttp.cpp with WinHTTP (Windows).
#pragma once

#include "core/Result.h"

#include <string>

namespace mailvane::platform {

struct HttpAnswer {
    int Status = 0;
    // The headers of that name, as sent; empty when missing.
    std::string ContentType;
    std::string Date;
    std::string Location;
    std::string Body;
};

// The most of an answer's body that is read; a longer one is an error.
inline constexpr std::size_t kMostHttpAnswerBytes = 1 << 20;

// Posts `body` as application/x-www-form-urlencoded to an http:// or
// https:// URL. An https:// server's certificate and name are checked
// against the system's trusted authorities; a redirect is not followed
// (its Location is in the answer); the whole exchange takes at most
// `seconds`. An error says what failed: the name, the connection, the
// certificate, the time.
Result<HttpAnswer> PostForm(const std::string& url, const std::string& body, int seconds);

} // namespace mailvane::platform
