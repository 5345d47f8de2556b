// SPDX-License-Identifier: MIT
// The form post through WinHTTP: the system's proxy settings and trusted
// authorities, certificate and name checked (WinHTTP's default, never
// relaxed here), no redirects, and the time left given to every step.
#include "platform/http/HttpPost.h"

#include <string>
#include <windows.h>
#include <winhttp.h>

namespace mailvane::platform {

namespace {

std::wstring Widen(const std::string& text) {
    if (text.empty())
        return std::wstring();
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            size);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                            size, nullptr, nullptr);
    return narrow;
}

// Closes a WinHTTP handle on every way out.
class Handle {
public:
    explicit Handle(HINTERNET handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != nullptr)
            WinHttpCloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

// What failed, in words, for the last WinHTTP error of this thread.
Error Failure(const char* step) {
    const DWORD code = GetLastError();
    std::string why;
    switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
        why = "no answer in time";
        break;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        why = "the server's name could not be resolved";
        break;
    case ERROR_WINHTTP_CANNOT_CONNECT:
        why = "the server could not be reached";
        break;
    case ERROR_WINHTTP_CONNECTION_ERROR:
        why = "the connection was closed";
        break;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
        why = "the server's certificate was not accepted";
        break;
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
    case ERROR_WINHTTP_INVALID_URL:
        why = "the URL is not an http:// or https:// address";
        break;
    default: {
        wchar_t* text = nullptr;
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                               FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           GetModuleHandleW(L"winhttp.dll"), code, 0,
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        why = length > 0 && text != nullptr ? Narrow(std::wstring(text, length))
                                            : "error " + std::to_string(code);
        if (text != nullptr)
            LocalFree(text);
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' '))
            why.pop_back();
    }
    }
    return Error{std::string(step) + ": " + why};
}

// A header of the answer as text; empty when it has none.
std::string HeaderText(HINTERNET request, DWORD which) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return std::string();
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return std::string();
    value.resize(size / sizeof(wchar_t));
    return Narrow(value);
}

} // namespace

Result<HttpAnswer> PostForm(const std::string& url, const std::string& body, int seconds) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    const auto left = [deadline]() -> int {
        const ULONGLONG now = GetTickCount64();
        return now >= deadline ? 1 : static_cast<int>(deadline - now);
    };
    const std::wstring wideUrl = Widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wideUrl.c_str(), static_cast<DWORD>(wideUrl.size()), 0, &parts))
        return Failure("the URL");
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return Error{"the URL is not an http:// or https:// address"};
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo != nullptr)
        path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty())
        path = L"/";
    // The fragment is the browser's own; it is never sent.
    const std::size_t fragment = path.find(L'#');
    if (fragment != std::wstring::npos)
        path.erase(fragment);

    const Handle session(WinHttpOpen(L"mailvane-check", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        return Failure("WinHTTP could not start");
    const Handle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection)
        return Failure("the connection");
    const Handle request(WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr,
                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                            secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return Failure("the request");
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    WinHttpSetTimeouts(request.get(), left(), left(), left(), left());
    static const wchar_t kFormHeader[] = L"Content-Type: application/x-www-form-urlencoded\r\n";
    if (!WinHttpSendRequest(request.get(), kFormHeader, static_cast<DWORD>(-1),
                            const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                            static_cast<DWORD>(body.size()), 0))
        return Failure("the request");
    WinHttpSetTimeouts(request.get(), left(), left(), left(), left());
    if (!WinHttpReceiveResponse(request.get(), nullptr))
        return Failure("the answer");

    HttpAnswer answer;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return Failure("the answer");
    answer.Status = static_cast<int>(status);
    answer.ContentType = HeaderText(request.get(), WINHTTP_QUERY_CONTENT_TYPE);
    answer.Date = HeaderText(request.get(), WINHTTP_QUERY_DATE);
    answer.Location = HeaderText(request.get(), WINHTTP_QUERY_LOCATION);
    for (;;) {
        if (GetTickCount64() >= deadline) {
            SetLastError(ERROR_WINHTTP_TIMEOUT);
            return Failure("the answer");
        }
        WinHttpSetTimeouts(request.get(), left(), left(), left(), left());
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available))
            return Failure("the answer");
        if (available == 0)
            return answer;
        if (answer.Body.size() + available > kMostHttpAnswerBytes)
            return Error{"the answer is longer than 1 MB"};
        const std::size_t at = answer.Body.size();
        answer.Body.resize(at + available);
        DWORD read = 0;
        if (!WinHttpReadData(request.get(), answer.Body.data() + at, available, &read))
            return Failure("the answer");
        answer.Body.resize(at + read);
    }
}

} // namespace mailvane::platform
