// SPDX-License-Identifier: MIT
// Shared helpers for the tests: scratch folders, whole-file reads and
// writes, child processes that are always ended by their ids, free ports,
// PHP's built-in web server.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mailvane::test {

// A fresh folder under the temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// Polls `done` every few milliseconds until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

struct ProcessOptions {
    std::string WorkingDirectory;              // empty: inherit
    std::map<std::string, std::string> SetEnv; // added or replaced
    std::vector<std::string> UnsetEnv;
    std::string StdinText;     // fed on standard input
    bool CaptureOutput = true; // stdout and stderr to files
};

// A child process. The destructor ends it (SIGKILL by its id) if it is
// still running, so no test leaves a process behind.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int Pid() const { return pid_; }
    bool Started() const { return pid_ > 0; }
    // Exit code, or nothing when it did not end in time. A process ended by
    // a signal gives 128 + the signal number.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool Running();
    void Kill();
    std::string Stdout() const;
    std::string Stderr() const;

private:
    int pid_ = -1;
#ifdef _WIN32
    void* process_ = nullptr; // the process handle, so the id can't be reused meanwhile
#endif
    std::optional<int> exitCode_;
    std::string outPath_;
    std::string errPath_;
    std::string inPath_;
};

struct RunResult {
    int ExitCode = -1; // -1 when it timed out (and was killed)
    std::string Stdout;
    std::string Stderr;
};

// Runs a program to its end (killed after the timeout).
RunResult Run(const std::vector<std::string>& argv, const ProcessOptions& options = {},
              std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Ends a process by its id (SIGKILL) and reaps it if it is our child.
void KillPid(int pid);
bool PidAlive(int pid);

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();
// True once something accepts connections on 127.0.0.1:port.
bool PortAcceptsConnections(int port);

// PHP's built-in web server, started by StartPhpServer.
struct PhpServer {
    std::unique_ptr<ChildProcess> Process; // empty when it did not start
    int Port = -1;
    std::string Failure; // why not, when it did not start
};

// Starts `php [phpOptions] -S 127.0.0.1:PORT -t docRoot` on a free loopback
// port, trying a few ports. It counts as up once it has said on its error
// output that it listens on that port: a connection alone could reach
// another program that took the port between the choice and the start.
PhpServer StartPhpServer(const std::string& php, const std::vector<std::string>& phpOptions,
                         const std::string& docRoot, const ProcessOptions& options = {});

#ifdef _WIN32
// A UTF-8 text in UTF-16, for the wide Win32 calls.
std::wstring Utf16(const std::string& utf8);
#endif

// Ids of running processes whose executable lies in the given folder.
std::vector<int> ProcessesRunningFrom(const std::string& folder);

} // namespace mailvane::test
