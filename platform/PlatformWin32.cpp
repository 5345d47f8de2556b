// SPDX-License-Identifier: MIT
// Win32 implementation of the platform services. Every path and text
// crosses into Windows through the wide (W) calls, converted from and to
// UTF-8, the 8-bit encoding of the program's texts on Windows.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// <windows.h> comes first: Platform.h undoes two of its macros.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <bcrypt.h>
// clang-format on

#include "platform/Platform.h"
#include "platform/PlatformState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace mailvane::platform {
namespace {

std::string g_ownPath;

std::wstring Wide(const std::string& text) {
    if (text.empty())
        return {};
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

std::string Narrow(const wchar_t* text, std::size_t size) {
    if (size == 0)
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0,
                                             nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), narrow.data(), length, nullptr,
                          nullptr);
    return narrow;
}

std::string Narrow(const std::wstring& text) {
    return Narrow(text.data(), text.size());
}

std::string ErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? Narrow(buffer, length) : std::string();
    if (buffer != nullptr)
        ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text + " (error " + std::to_string(error) + ")";
}

Error FileError(const char* what, const std::string& path, DWORD error) {
    return Error{std::string(what) + " \"" + path + "\". " + ErrorText(error)};
}

// Reads a text that a Win32 call fills into a buffer it says is too small
// by returning the size it needs.
template <typename Call> std::wstring GrowingBuffer(Call call) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(static_cast<std::size_t>(length) + 1);
    }
}

std::string ModulePath() {
    // GetModuleFileNameW truncates instead of saying what it needs.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return Narrow(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> WideCommandLine() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (list == nullptr)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Narrow(list[i], std::wcslen(list[i])));
    ::LocalFree(list);
    return arguments;
}

// One argument as CommandLineToArgvW reads it back: quoted when it is
// empty or holds a space, tab or quote; backslashes doubled only where a
// quote follows them.
std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

DWORD Attributes(const std::string& path) {
    return ::GetFileAttributesW(Wide(path).c_str());
}

bool IsFileAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(left > (1u << 30) ? (1u << 30) : left);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr))
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// The file a symbolic link (or other reparse point) at `path` leads to;
// the path itself for anything else.
std::string FinalTarget(const std::string& path) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    HANDLE file =
        ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return path;
    const std::wstring target = GrowingBuffer([file](wchar_t* buffer, DWORD size) {
        return ::GetFinalPathNameByHandleW(file, buffer, size, FILE_NAME_NORMALIZED);
    });
    ::CloseHandle(file);
    return target.empty() ? path : Narrow(target);
}

// A new, empty sibling of `target` that nothing else has opened.
HANDLE CreateSibling(const std::string& target, std::string& sibling) {
    // Built by appending: `"." + name` trips a false -Wrestrict in GCC 12.
    std::string name = ".";
    name += FileNameOf(target);
    name += '.';
    name += std::to_string(::GetCurrentProcessId());
    name += '.';
    const std::string prefix = JoinPath(FolderOf(target), name);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        sibling = prefix + std::to_string(::GetTickCount() + attempt * 7919u);
        HANDLE file = ::CreateFileW(Wide(sibling).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

void InitPlatform(int argc, char** argv) {
    // The C runtime's argv is in the active code page; the wide command
    // line holds every parameter exactly.
    if (argv == __argv)
        RecordedArguments() = WideCommandLine();
    else
        RecordedArguments().assign(argv, argv + argc);
    g_ownPath = ModulePath();
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

std::string OwnExecutablePath() {
    if (g_ownPath.empty())
        g_ownPath = ModulePath();
    return g_ownPath;
}

Result<int> StartProgram(const std::string& path, const std::vector<std::string>& arguments) {
    // The shell would look a bare name up on the search path; a full path
    // keeps it to the current directory.
    const std::wstring wide = Wide(path);
    const std::wstring full = GrowingBuffer([&wide](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    });
    if (full.empty() || !IsFileAttributes(::GetFileAttributesW(full.c_str())))
        return FileError("Cannot start program", path, ERROR_FILE_NOT_FOUND);

    std::wstring parameters;
    for (const std::string& argument : arguments) {
        if (!parameters.empty())
            parameters += L' ';
        parameters += QuoteArgument(Wide(argument));
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The started program shares this one's console instead of opening
    // its own; its process handle gives its id.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = full.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOW;
    if (!::ShellExecuteExW(&info))
        return FileError("Cannot start program", path, ::GetLastError());
    if (info.hProcess == nullptr)
        return Error{"Cannot start program \"" + path + "\". The shell gave no process."};
    const DWORD id = ::GetProcessId(info.hProcess);
    ::CloseHandle(info.hProcess);
    return static_cast<int>(id);
}

Status MakeExecutable(const std::string& path) {
    if (!IsFileAttributes(Attributes(path)))
        return FileError("Cannot change the mode of", path, ::GetLastError());
    return {};
}

std::string TempFolder() {
    std::wstring folder =
        GrowingBuffer([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
    if (folder.empty())
        folder = L"C:\\";
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return Narrow(folder);
}

std::string RelocationRoot() {
    // The drive that holds the Windows folder, as its first character says.
    const std::wstring windows = GrowingBuffer(
        [](wchar_t* buffer, DWORD size) { return ::GetWindowsDirectoryW(buffer, size); });
    const wchar_t drive = windows.empty() ? L'C' : windows.front();
    return Narrow(std::wstring(1, drive) + L":\\");
}

char PathSeparator() {
    return '\\';
}

std::uint32_t TickCount() {
    return static_cast<std::uint32_t>(::GetTickCount());
}

Result<std::string> RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // One call takes at most a ULONG's worth.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(count - filled, 1u << 30));
        const NTSTATUS status =
            ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data() + filled), chunk,
                              BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status != 0)
            return Error{"The system's random source failed (BCryptGenRandom status " +
                         std::to_string(static_cast<unsigned long>(status)) + ")"};
        filled += chunk;
    }
    return bytes;
}

bool HasReadOnlyAttribute(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

Status FlipReadOnlyOff(const std::string& path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FileError("Cannot read the attributes of", path, ::GetLastError());
    DWORD changed = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (changed == 0)
        changed = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileAttributesW(wide.c_str(), changed))
        return FileError("Cannot change the attributes of", path, ::GetLastError());
    return {};
}

bool CanReplaceFile(const std::string& path) {
    // Windows refuses to replace a read-only file. Wine run by root would
    // let it be opened for writing all the same, so the attribute is asked
    // first.
    if (HasReadOnlyAttribute(path))
        return false;
    // Opening for writing and deleting is refused while the file is a
    // running program (a sharing violation).
    HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    ::CloseHandle(file);
    return true;
}

bool UserCanReplace(const std::string& path) {
    if (HasReadOnlyAttribute(path))
        return false;
    // A running program's file can't be opened for writing by anyone (a
    // sharing violation), which says nothing about this user's rights; only
    // a refusal of access does.
    HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(file);
    return true;
}

std::uint32_t HandOverPatienceMilliseconds() {
    return 60000;
}

bool FileExists(const std::string& path) {
    return IsFileAttributes(Attributes(path));
}

Status DeleteFile(const std::string& path) {
    if (!::DeleteFileW(Wide(path).c_str()))
        return FileError("Cannot delete file", path, ::GetLastError());
    return {};
}

Status CreateFolder(const std::string& path) {
    if (!::CreateDirectoryW(Wide(path).c_str(), nullptr))
        return FileError("Cannot create folder", path, ::GetLastError());
    return {};
}

Status SetCurrentDirectory(const std::string& path) {
    if (!::SetCurrentDirectoryW(Wide(path).c_str()))
        return FileError("Cannot change to folder", path, ::GetLastError());
    return {};
}

std::string CurrentDirectory() {
    return Narrow(GrowingBuffer(
        [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); }));
}

Status RenameFile(const std::string& from, const std::string& to) {
    if (!::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FileError("Cannot replace file", to, ::GetLastError());
    return {};
}

const unsigned char* ImageBase() {
    return reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
}

Result<std::string> ReadWholeFile(const std::string& path) {
    HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FileError("Cannot open file", path, ::GetLastError());
    std::string bytes;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0)
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            ::CloseHandle(file);
            return FileError("Cannot read file", path, error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::CloseHandle(file);
    return bytes;
}

Status WriteFileAtomically(const std::string& path, const std::string& bytes,
                           std::optional<unsigned> mode) {
    const std::string target = FinalTarget(path);
    // Windows does not replace a read-only file; Wine run by root would.
    if (HasReadOnlyAttribute(target))
        return FileError("Cannot create file", path, ERROR_ACCESS_DENIED);
    std::string sibling;
    HANDLE file = CreateSibling(target, sibling);
    if (file == INVALID_HANDLE_VALUE)
        return FileError("Cannot create file", path, ::GetLastError());

    DWORD error = 0;
    if (!WriteAll(file, bytes) || !::FlushFileBuffers(file))
        error = ::GetLastError();
    ::CloseHandle(file);
    if (error == 0 && mode && (*mode & 0200u) == 0 &&
        !::SetFileAttributesW(Wide(sibling).c_str(), FILE_ATTRIBUTE_READONLY))
        error = ::GetLastError();
    // WRITE_THROUGH returns only once the rename is on disk, which is what
    // flushing the folder does on POSIX.
    if (error == 0 && !::MoveFileExW(Wide(sibling).c_str(), Wide(target).c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != 0) {
        ::SetFileAttributesW(Wide(sibling).c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(Wide(sibling).c_str());
        return FileError("Cannot create file", path, error);
    }
    return {};
}

Result<bool> CreateFileExclusive(const std::string& path, const std::string& bytes, unsigned) {
    // CREATE_NEW fails for any entry of that name, a link included, so
    // nothing that exists is ever opened.
    HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return false;
        return FileError("Cannot create file", path, error);
    }
    DWORD error = 0;
    if (!WriteAll(file, bytes))
        error = ::GetLastError();
    if (!::CloseHandle(file) && error == 0)
        error = ::GetLastError();
    if (error != 0) {
        ::DeleteFileW(Wide(path).c_str());
        return FileError("Cannot write file", path, error);
    }
    return true;
}

std::optional<EntryId> EntryIdentity(const std::string& path) {
    HANDLE file = ::CreateFileW(
        Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!known)
        return std::nullopt;
    return EntryId{static_cast<std::uint64_t>(info.dwVolumeSerialNumber),
                   (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

} // namespace mailvane::platform
