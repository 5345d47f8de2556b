// SPDX-License-Identifier: MIT
// Helpers for tests that run the program's self-rewrite as real processes:
// program copies in scratch folders, ending every process started from a
// folder by its id, read-only locations (a private mount namespace with a
// read-only bind mount, or the immutable attribute) and file identities.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace mailvane::test {

// Copies a program file to `to` with the given mode; returns `to`.
std::string CopyProgram(const std::string& from, const std::string& to, unsigned mode = 0755);

// Makes this process the reaper of its orphaned descendants, so programs
// that a started program starts in turn can be waited for by their ids.
void AdoptOrphans();

// Ends one process by its id (SIGKILL) and reaps it when it is ours.
void EndProcess(int pid);

// Reaps the ended children and adopted orphans nobody waited for.
void ReapEndedChildren();

// Ends, by id, every process whose executable lies in `folder`, until none
// has been seen for a short while; returns the ids that were ended.
std::vector<int> EndProcessesRunningFrom(const std::string& folder);

// Ends every process running from the folders when it goes out of scope,
// so a failed assertion leaves nothing behind.
struct EndProcessesOnExit {
    std::vector<std::string> Folders;
    ~EndProcessesOnExit() {
        for (const std::string& folder : Folders)
            EndProcessesRunningFrom(folder);
    }
};

// Why read-only bind mounts in a private mount namespace can't be used
// here, or "" when they can.
std::string ReadOnlyNamespaceUnavailable();

// A command that runs `argv` in a private mount namespace in which each of
// `readOnlyPaths` (folders or files) is bind-mounted read-only onto itself.
// The program keeps the id of the command's process.
std::vector<std::string> InReadOnlyNamespace(const std::vector<std::string>& readOnlyPaths,
                                             const std::vector<std::string>& argv);

// Sets the immutable attribute on a file or folder for its lifetime.
class ImmutableFlag {
public:
    explicit ImmutableFlag(const std::string& path);
    ~ImmutableFlag();
    ImmutableFlag(const ImmutableFlag&) = delete;
    ImmutableFlag& operator=(const ImmutableFlag&) = delete;

    // "" when the attribute is set, else why not.
    const std::string& Failure() const { return failure_; }
    // Takes the attribute away before the object goes.
    void Clear();

private:
    std::string path_;
    std::string failure_;
    bool cleared_ = false;
};

// Names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder);

struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    long long ModifiedNanoseconds = 0;
    unsigned Mode = 0; // permission bits only
    bool operator==(const FileIdentity&) const = default;
};
// Identity of a file (all zero when it does not exist).
FileIdentity IdentityOf(const std::string& path);

} // namespace mailvane::test
