// SPDX-License-Identifier: MIT
// Implementation of the self-rewrite process helpers (Linux).
#include "support/SelfImageProcess.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace mailvane::test {

// WriteFile creates the copy with default permissions, so the chmod is what makes it executable; a
// failure throws.
std::string CopyProgram(const std::string& from, const std::string& to, unsigned mode) {
    WriteFile(to, ReadFile(from));
    if (::chmod(to.c_str(), static_cast<mode_t>(mode)) != 0)
        throw std::runtime_error("cannot chmod " + to);
    return to;
}

// Orphaned descendants are re-parented to this process instead of init, which lets EndProcess and
// ReapEndedChildren wait for them.
void AdoptOrphans() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

void EndProcess(int pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    int status = 0;
    // Blocks only when it is our child (or an adopted orphan); otherwise
    // ECHILD comes back at once and we wait for it to vanish.
    if (::waitpid(pid, &status, 0) == pid)
        return;
    // PidAlive counts a zombie as gone, so a process that another parent has not reaped still ends
    // this wait. The wait gives up after five seconds.
    WaitUntil([pid] { return !PidAlive(pid); }, std::chrono::seconds(5));
}

void ReapEndedChildren() {
    int status = 0;
    // Loops until waitpid reports 0 (children remain but none has ended) or -1 (no children at
    // all).
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
}

namespace {

// Its positional arguments are the path count, that many paths, then the command. Each path is
// bind-mounted read-only onto itself. A failed mount exits 125 so it differs from the command's
// own status, and exec keeps the command in the same process.
const char kMountScript[] =
    "n=$1; shift; "
    "while [ \"$n\" -gt 0 ]; do mount --bind -o ro \"$1\" \"$1\" || exit 125; shift; "
    "n=$((n-1)); done; exec \"$@\"";

} // namespace

std::vector<std::string> InReadOnlyNamespace(const std::vector<std::string>& readOnlyPaths,
                                             const std::vector<std::string>& argv) {
    // For paths {A, B} and argv {prog, x} this builds unshare -m --propagation private sh -c
    // SCRIPT sh 2 A B prog x, where the second sh becomes $0. Private propagation keeps the mounts
    // from showing outside the namespace.
    std::vector<std::string> command = {"unshare",    "-m", "--propagation",
                                        "private",    "sh", "-c",
                                        kMountScript, "sh", std::to_string(readOnlyPaths.size())};
    command.insert(command.end(), readOnlyPaths.begin(), readOnlyPaths.end());
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

std::string ReadOnlyNamespaceUnavailable() {
    // Computed once per process and cached. The probe passes only when touch fails inside the
    // namespace and no file appears in the real folder afterwards.
    static const std::string reason = [] {
        try {
            TempDir probe;
            const RunResult result = Run(
                InReadOnlyNamespace({probe.Path()}, {"sh", "-c", "! touch \"$1/probe\" 2>/dev/null",
                                                     "sh", probe.Path()}),
                {}, std::chrono::seconds(20));
            if (result.ExitCode == 0 && !Exists(probe.File("probe")))
                return std::string();
            return "a private mount namespace with a read-only bind mount is not available "
                   "(needs unshare and root or CAP_SYS_ADMIN): exit " +
                   std::to_string(result.ExitCode) + ", " + result.Stderr;
        } catch (const std::exception& error) {
            return std::string("unshare could not be started: ") + error.what();
        }
    }();
    return reason;
}

ImmutableFlag::ImmutableFlag(const std::string& path) : path_(path) {
    try {
        const RunResult result = Run({"chattr", "+i", path}, {}, std::chrono::seconds(20));
        if (result.ExitCode != 0)
            failure_ =
                "chattr +i failed (exit " + std::to_string(result.ExitCode) + "): " + result.Stderr;
    } catch (const std::exception& error) {
        failure_ = std::string("chattr could not be started: ") + error.what();
    }
}

ImmutableFlag::~ImmutableFlag() {
    Clear();
}

void ImmutableFlag::Clear() {
    // Only an attribute that was actually set is removed, and only once. Errors are swallowed
    // because this also runs from the destructor.
    if (failure_.empty() && !cleared_) {
        cleared_ = true;
        try {
            Run({"chattr", "-i", path_}, {}, std::chrono::seconds(20));
        } catch (...) {
        }
    }
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

FileIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    // A missing file gives all zeroes, so it compares equal only to another missing file.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    FileIdentity identity;
    identity.Device = info.st_dev;
    identity.Inode = info.st_ino;
    // Folds seconds and nanoseconds into one number: 2 s and 5 ns become 2000000005.
    identity.ModifiedNanoseconds =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    // The mask keeps the low twelve mode bits and drops the file type bits.
    identity.Mode = static_cast<unsigned>(info.st_mode & 07777);
    return identity;
}

} // namespace mailvane::test
