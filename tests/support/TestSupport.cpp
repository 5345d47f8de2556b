// SPDX-License-Identifier: MIT
// Implementation of the shared test helpers (POSIX).
#include "TestSupport.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace mailvane::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "mailvane-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer and creates the folder with mode
    // 0700.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// Owner permissions are added back to every entry except symlinks, whose permissions would act on
// the target, so remove_all can delete inside folders a test made read-only. Every error is
// ignored.
TempDir::~TempDir() {
    std::error_code ignored;
    // Files made read-only by a test must not keep their folder alive.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Uses lstat, so a symlink counts as existing even when its target does not.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

namespace {

// Creates an empty file and closes it to reserve the name. ChildProcess later opens it without
// O_CREAT, so the file must already exist.
std::string ScratchName(const char* what) {
    std::string pattern = (fs::temp_directory_path() / "mailvane-proc-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error(std::string("mkstemp failed for ") + what);
    ::close(fd);
    return pattern;
}

// Signals map to 128 plus the signal number, as shells do, so SIGKILL gives 137. A stopped process
// gives nullopt.
std::optional<int> DecodeStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return std::nullopt;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    std::vector<std::string> environment;
    // The child gets this environment minus every key named in SetEnv or UnsetEnv, then SetEnv
    // appended. A set value therefore replaces the inherited one instead of duplicating it. An
    // entry without '=' uses the whole entry as its key.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string item = *entry;
        const std::string key = item.substr(0, item.find('='));
        bool drop = options.SetEnv.count(key) > 0;
        for (const std::string& unset : options.UnsetEnv)
            drop = drop || unset == key;
        if (!drop)
            environment.push_back(item);
    }
    for (const auto& [key, value] : options.SetEnv)
        environment.push_back(key + "=" + value);

    std::vector<char*> envp;
    for (std::string& item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    // argp and envp point into args and environment, which must stay alive until posix_spawnp
    // returns.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdin always comes from a file, so an empty StdinText gives the child an immediate end of
    // file. Without CaptureOutput, stdout and stderr are inherited.
    inPath_ = ScratchName("stdin");
    WriteFile(inPath_, options.StdinText);
    posix_spawn_file_actions_addopen(&actions, 0, inPath_.c_str(), O_RDONLY, 0);
    if (options.CaptureOutput) {
        outPath_ = ScratchName("stdout");
        errPath_ = ScratchName("stderr");
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_TRUNC, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_TRUNC, 0);
    }
    if (!options.WorkingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.WorkingDirectory.c_str());

    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0] when it contains no slash.
    const int error = ::posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    pid_ = pid;
}

ChildProcess::~ChildProcess() {
    Kill();
    for (const std::string& path : {outPath_, errPath_, inPath_})
        if (!path.empty())
            ::unlink(path.c_str());
}

// A cached exit code returns at once. Otherwise waitpid is polled every 5 ms until the child ends,
// the timeout passes or waitpid fails. The last two cases give nullopt, and a zero timeout polls
// once.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (exitCode_ || pid_ <= 0)
        return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = DecodeStatus(status);
            return exitCode_;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ChildProcess::Running() {
    return pid_ > 0 && !exitCode_ && !Wait(std::chrono::milliseconds(0));
}

// Unlike KillPid, this blocks until the child is reaped, so its exit code is recorded and no
// zombie is left.
void ChildProcess::Kill() {
    if (pid_ > 0 && !exitCode_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_)
            exitCode_ = DecodeStatus(status);
    }
}

// Reaps the process only if it has already ended and is our child; otherwise it returns at once.
void KillPid(int pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, WNOHANG);
}

bool PidAlive(int pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    // A zombie no longer runs anything.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state letter sits two characters after the last ')' in /proc/PID/stat. Searching from
    // the end copes with a command name that holds ')'. An unreadable stat file counts as alive.
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port. The socket is closed before returning, so the port
    // is only likely to still be free, which is why StartPhpServer retries. Returns -1 when
    // binding fails.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool PortAcceptsConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

PhpServer StartPhpServer(const std::string& php, const std::vector<std::string>& phpOptions,
                         const std::string& docRoot, const ProcessOptions& options) {
    PhpServer server;
    // Up to five ports are tried. Each attempt waits up to 30 s for the PHP built-in server to
    // print its started line on stderr, or for the child to end. Failure keeps the last attempt's
    // reason.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = FreeLoopbackPort();
        const std::string address = "127.0.0.1:" + std::to_string(port);
        std::vector<std::string> argv = {php};
        argv.insert(argv.end(), phpOptions.begin(), phpOptions.end());
        argv.insert(argv.end(), {"-S", address, "-t", docRoot});
        auto child = std::make_unique<ChildProcess>(argv, options);
        const std::string ready = "(http://" + address + ") started";
        const bool up = WaitUntil(
            [&] { return child->Stderr().find(ready) != std::string::npos || !child->Running(); },
            std::chrono::seconds(30));
        if (up && child->Running()) {
            server.Process = std::move(child);
            server.Port = port;
            server.Failure.clear();
            return server;
        }
        // child is destroyed at the end of this iteration, which kills and reaps it before the
        // next port is tried.
        server.Failure = "php -S on " + address + " did not start: " + child->Stderr();
    }
    return server;
}

std::vector<int> ProcessesRunningFrom(const std::string& folder) {
    std::vector<int> pids;
    std::error_code ignored;
    // The folder is canonicalised so it matches /proc/PID/exe, which holds a resolved path. The
    // trailing '/' keeps /tmp/a from matching /tmp/ab. Processes whose exe link cannot be read are
    // skipped, and PidAlive leaves out zombies.
    const std::string canonical = fs::weakly_canonical(folder, ignored).string();
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        char target[PATH_MAX];
        const std::string link = entry.path().string() + "/exe";
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string exe(target, static_cast<std::size_t>(length));
        if (exe.rfind(canonical + "/", 0) == 0 && PidAlive(std::stoi(name)))
            pids.push_back(std::stoi(name));
    }
    return pids;
}

} // namespace mailvane::test
