// SPDX-License-Identifier: MIT
// The form post through libcurl: one easy handle a request, peer and host
// verification on (libcurl's defaults, set again so no build default can
// turn them off), only HTTP and HTTPS, no redirects.
#include "platform/http/HttpPost.h"

#include <cctype>
#include <curl/curl.h>
#include <mutex>

namespace mailvane::platform {

namespace {

struct Reading {
    HttpAnswer Answer;
    bool TooLong = false;
};

// libcurl calls these two from C: nothing may leave them as an exception,
// so a failed allocation ends the transfer instead.
size_t TakeBody(char* data, size_t size, size_t count, void* context) noexcept {
    auto* reading = static_cast<Reading*>(context);
    const size_t bytes = size * count;
    if (reading->Answer.Body.size() + bytes > kMostHttpAnswerBytes) {
        reading->TooLong = true;
        return 0;
    }
    try {
        reading->Answer.Body.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

// Keeps the headers the caller reads. A redirect's headers are the only
// ones, since none is followed.
size_t TakeHeader(char* data, size_t size, size_t count, void* context) noexcept try {
    auto* reading = static_cast<Reading*>(context);
    const size_t bytes = size * count;
    const std::string line(data, bytes);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' ||
                                  value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (name == "content-type")
            reading->Answer.ContentType = value;
        else if (name == "date")
            reading->Answer.Date = value;
        else if (name == "location")
            reading->Answer.Location = value;
    }
    return bytes;
} catch (...) {
    return 0;
}

} // namespace

Result<HttpAnswer> PostForm(const std::string& url, const std::string& body, int seconds) {
    static std::once_flag initialised;
    static CURLcode initialisation = CURLE_OK;
    std::call_once(initialised, [] { initialisation = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initialisation != CURLE_OK)
        return Error{std::string("libcurl could not start: ") + curl_easy_strerror(initialisation)};
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return Error{"libcurl could not start a request"};
    Reading reading;
    char detail[CURL_ERROR_SIZE] = {};
    curl_slist* headers =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(seconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "mailvane-check");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reading);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reading);
    const CURLcode done = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (reading.TooLong)
        return Error{"the answer is longer than 1 MB"};
    if (done != CURLE_OK)
        return Error{detail[0] != '\0' ? std::string(detail) : curl_easy_strerror(done)};
    reading.Answer.Status = static_cast<int>(status);
    return reading.Answer;
}

} // namespace mailvane::platform
