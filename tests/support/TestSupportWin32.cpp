// SPDX-License-Identifier: MIT
// Implementation of the shared test helpers on Windows: scratch folders,
// whole-file reads and writes, and child processes started with
// CreateProcessW, their output captured in files and every one ended by
// its id, and the processes running from a folder. Paths are UTF-8,
// converted at each wide call.
#ifndef NOMINMAX
#define NOMINMAX
#endif
// <windows.h> comes first, apart from the rest.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace mailvane::test {
namespace fs = std::filesystem;
namespace {

// Converts UTF-16 to UTF-8 in two calls. The first call has no buffer and returns the byte count
// needed; the second fills a string of exactly that size. Empty input returns at once, because a
// zero length makes the conversion call fail instead of giving an empty result.
std::string Utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                          length, nullptr, nullptr);
    return narrow;
}

// Goes through UTF-16 so that std::filesystem gets the exact wide name, instead of reading the
// narrow string in the active code page.
fs::path FsPath(const std::string& path) {
    return fs::path(Utf16(path));
}

// The exit code a POSIX process killed by SIGKILL reports.
constexpr UINT kKilledExitCode = 128 + 9;

// Atomic so that two threads of one test process never draw the same number. Together with the
// process id and the tick count, it keeps scratch names apart across parallel test runs.
std::atomic<unsigned> g_scratchCounter{0};

// A name under the temporary folder that no other process of this run
// uses.
std::string ScratchPath(const char* kind) {
    // GetTempPathW returns the folder with a trailing backslash and a length without the
    // terminator, so the name is appended directly. With process 4120, tick 9000 and counter 3, a
    // stdout file becomes "<temp>\mailvane-stdout-4120-9000-3".
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    return Utf8(std::wstring(buffer, length)) + "mailvane-" + kind + "-" +
           std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount()) + "-" +
           std::to_string(g_scratchCounter++);
}

// Opens the file as an inheritable handle, so the child receives it through CreateProcessW with
// handle inheritance on. The share flags let the test read or delete the file while the child
// still holds it open. For writing the file is created or truncated; for reading it must already
// exist. Failure throws.
HANDLE InheritableFile(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE file =
        ::CreateFileW(Utf16(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                      write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path);
    return file;
}

// The command line that CommandLineToArgvW splits back into `argv`.
std::wstring CommandLine(const std::vector<std::string>& argv) {
    // Every argument is wrapped in quotes, so spaces and empty arguments survive. Backslashes are
    // held in a counter because their meaning depends on what follows. Before a quote they are
    // doubled and the quote gets one more, so a\"b becomes a\\\"b; before any other character they
    // stay as they are.
    std::wstring line;
    for (const std::string& argument : argv) {
        if (!line.empty())
            line += L' ';
        line += L'"';
        std::size_t backslashes = 0;
        for (const wchar_t c : Utf16(argument)) {
            if (c == L'\\') {
                ++backslashes;
            } else {
                // Backslashes count double before a quote, a quote is escaped.
                line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
                backslashes = 0;
            }
            // A backslash is never written here; the counting above writes it later.
            if (c != L'\\')
                line += c;
        }
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

// This process's environment with the options' changes, as the block
// CreateProcessW takes (sorted, as Windows expects).
std::wstring EnvironmentBlock(const ProcessOptions& options) {
    // The block from GetEnvironmentStringsW is a run of null-terminated entries that ends with an
    // empty one. It is walked by skipping each entry's length plus its terminator.
    std::vector<std::wstring> entries;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            const std::wstring item = entry;
            // Entries such as "=C:=C:\x" keep each drive's current folder.
            const std::size_t equals = item.find(L'=', 1);
            const std::string key = Utf8(item.substr(0, equals));
            // An inherited entry is dropped when SetEnv replaces it or UnsetEnv names it, by exact
            // comparison of the UTF-8 text.
            bool drop = options.SetEnv.count(key) > 0;
            for (const std::string& unset : options.UnsetEnv)
                drop = drop || unset == key;
            if (!drop)
                entries.push_back(item);
        }
        ::FreeEnvironmentStringsW(block);
    }
    // Additions and replacements go in after the filtering, so each SetEnv key appears exactly
    // once.
    for (const auto& [key, value] : options.SetEnv)
        entries.push_back(Utf16(key + "=" + value));
    std::sort(entries.begin(), entries.end());
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    // Each entry already carries its own terminator; this extra one ends the block.
    block += L'\0';
    return block;
}

} // namespace

// The reverse of Utf8, UTF-8 to UTF-16: a sizing call, then a filling call, with empty input
// returned at once.
std::wstring Utf16(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          length);
    return wide;
}

// Draws scratch names until CreateDirectoryW succeeds. A name that already exists moves on to the
// next counter value; any other failure throws.
TempDir::TempDir() {
    for (;;) {
        path_ = ScratchPath("test");
        if (::CreateDirectoryW(Utf16(path_).c_str(), nullptr))
            return;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + path_);
    }
}

// Every error goes into ignored, so the destructor never throws and removes what it can.
TempDir::~TempDir() {
    std::error_code ignored;
    // Read-only files must not keep their folder alive.
    for (auto it = fs::recursive_directory_iterator(FsPath(path_), ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(FsPath(path_), ignored);
}

// Reads in 64 KiB chunks until ReadFile reports zero bytes at the end of the file, or fails. The
// wide sharing lets it read a child's output file that is still open for writing. A missing file
// throws.
std::string ReadFile(const std::string& path) {
    HANDLE file = ::CreateFileW(Utf16(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot read " + path);
    std::string bytes;
    char buffer[1 << 16];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

// Opens the file exclusively and truncates it. Empty bytes skip the write call but still leave an
// empty file. Otherwise the write counts only when every byte was written, and a failure throws
// after the handle is closed.
void WriteFile(const std::string& path, const std::string& bytes) {
    HANDLE file = ::CreateFileW(Utf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write " + path);
    DWORD written = 0;
    const bool ok =
        bytes.empty() ||
        (::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size());
    ::CloseHandle(file);
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

// True for folders as well as files.
bool Exists(const std::string& path) {
    return ::GetFileAttributesW(Utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Standard input always comes from a scratch file, even when StdinText is empty, so the child
// reads an immediate end of input instead of the test's console. Without CaptureOutput the child
// shares this process's output handles.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    inPath_ = ScratchPath("stdin");
    WriteFile(inPath_, options.StdinText);
    HANDLE in = InheritableFile(inPath_, false);
    HANDLE out = nullptr;
    HANDLE err = nullptr;
    if (options.CaptureOutput) {
        outPath_ = ScratchPath("stdout");
        errPath_ = ScratchPath("stderr");
        out = InheritableFile(outPath_, true);
        err = InheritableFile(errPath_, true);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag CreateProcessW ignores the three hStd fields set below.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out != nullptr ? out : ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = err != nullptr ? err : ::GetStdHandle(STD_ERROR_HANDLE);

    std::wstring line = CommandLine(argv);
    std::wstring environment = EnvironmentBlock(options);
    const std::wstring folder = Utf16(options.WorkingDirectory);
    PROCESS_INFORMATION started{};
    BOOL ok = FALSE;
    DWORD error = 0;
    // Wine now and then fails a start with ERROR_INTERNAL_ERROR while other
    // programs start beside it (seen under ctest -j2); the next try works.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0)
            ::Sleep(200);
        // argv[0] is passed as the application name, so it is not searched for on PATH; at()
        // throws on an empty argv. The command line is handed over as a writable buffer because
        // CreateProcessW may modify it.
        ok = ::CreateProcessW(Utf16(argv.at(0)).c_str(), line.data(), nullptr, nullptr, TRUE,
                              CREATE_UNICODE_ENVIRONMENT, environment.data(),
                              folder.empty() ? nullptr : folder.c_str(), &startup, &started);
        // Read at once, before any later call can overwrite the last error.
        error = ::GetLastError();
        if (ok || error != ERROR_INTERNAL_ERROR)
            break;
    }
    // The child has its own inherited copies, so the parent closes its handles on success and on
    // failure alike.
    for (HANDLE handle : {in, out, err})
        if (handle != nullptr)
            ::CloseHandle(handle);
    if (!ok)
        throw std::runtime_error("cannot start " + argv[0] + ": error " + std::to_string(error));
    ::CloseHandle(started.hThread);
    // Kept open until the destructor, so the id stays valid for Pid and KillPid.
    process_ = started.hProcess;
    pid_ = static_cast<int>(started.dwProcessId);
}

// The child is ended before the scratch files are deleted, so no running process is still writing
// them.
ChildProcess::~ChildProcess() {
    Kill();
    if (process_ != nullptr)
        ::CloseHandle(process_);
    for (const std::string& path : {outPath_, errPath_, inPath_})
        if (!path.empty())
            ::DeleteFileW(Utf16(path).c_str());
}

// Once an exit code is known, it is cached and returned without waiting again. An object with no
// process handle returns nothing. A zero timeout only polls.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (exitCode_ || process_ == nullptr)
        return exitCode_;
    const DWORD waited = ::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count()));
    DWORD code = 0;
    if (waited == WAIT_OBJECT_0 && ::GetExitCodeProcess(process_, &code))
        exitCode_ = static_cast<int>(code);
    return exitCode_;
}

// Polls without waiting; a child that has just ended gets its exit code recorded here.
bool ChildProcess::Running() {
    return pid_ > 0 && !exitCode_ && !Wait(std::chrono::milliseconds(0));
}

// Terminates with exit code 137, the POSIX code for SIGKILL, then waits up to 10 seconds so that
// exitCode_ is filled; after that, Wait returns 137. Does nothing once the child has ended.
void ChildProcess::Kill() {
    if (process_ != nullptr && !exitCode_) {
        ::TerminateProcess(process_, kKilledExitCode);
        Wait(std::chrono::seconds(10));
    }
}

// Works on any process by id, not only on children. If the process cannot be opened, because it is
// gone or access is refused, nothing happens. Waits up to 5 seconds for the end.
void KillPid(int pid) {
    if (pid <= 0)
        return;
    if (HANDLE process =
            ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid))) {
        ::TerminateProcess(process, kKilledExitCode);
        ::WaitForSingleObject(process, 5000);
        ::CloseHandle(process);
    }
}

// A process that cannot be opened counts as not alive. Otherwise it is alive while its exit code
// still reads STILL_ACTIVE.
bool PidAlive(int pid) {
    if (pid <= 0)
        return false;
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return false;
    DWORD code = 0;
    const bool alive = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return alive;
}

namespace {

// The longest path the wide calls take, in UTF-16 units.
constexpr DWORD kLongestPath = 32768;

// A path as Windows compares paths: whole, with backslashes, case folded.
std::wstring ComparablePath(const std::wstring& path) {
    // GetFullPathNameW makes the path absolute against the current folder and resolves . and ..;
    // if that fails or the result would not fit, the path is kept as given. Slashes become
    // backslashes and everything is upper-cased, so a plain prefix comparison matches the way
    // Windows compares paths.
    std::wstring full(kLongestPath, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), kLongestPath, full.data(), nullptr);
    if (length > 0 && length < kLongestPath)
        full.resize(length);
    else
        full = path;
    std::replace(full.begin(), full.end(), L'/', L'\\');
    ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

} // namespace

std::vector<int> ProcessesRunningFrom(const std::string& folder) {
    std::wstring prefix = ComparablePath(Utf16(folder));
    if (prefix.empty() || prefix.back() != L'\\')
        prefix += L'\\';
    std::vector<int> pids;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return pids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    // Processes that cannot be opened, such as those of other users or of the system, are skipped
    // without notice.
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry)) {
        HANDLE process =
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr)
            continue;
        std::wstring image(kLongestPath, L'\0');
        DWORD length = kLongestPath;
        // length goes in as the buffer size and comes back as the number of characters written,
        // without the terminator.
        if (::QueryFullProcessImageNameW(process, 0, image.data(), &length)) {
            image.resize(length);
            const std::wstring path = ComparablePath(image);
            if (path.compare(0, prefix.size(), prefix) == 0)
                pids.push_back(static_cast<int>(entry.th32ProcessID));
        }
        ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
    return pids;
}

} // namespace mailvane::test
