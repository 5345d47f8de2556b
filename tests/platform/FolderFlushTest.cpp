// SPDX-License-Identifier: MIT
// The renames that replace a file are flushed to disk with their folder.
// This executable puts its own fsync and rename in front of the C
// library's, so each call the platform code makes is logged (in order)
// before it is passed on.
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <cctype>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Call {
    std::string What; // "rename" or "fsync-folder" or "fsync-file"
    std::string To;   // the rename's new name
    ino_t Inode = 0;  // what was flushed
};

bool g_logging = false;
std::vector<Call> g_calls;

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    if (g_logging) {
        struct stat info {};
        if (::fstat(fd, &info) == 0)
            g_calls.push_back(
                {S_ISDIR(info.st_mode) ? "fsync-folder" : "fsync-file", "", info.st_ino});
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    if (g_logging && result == 0)
        g_calls.push_back({"rename", to, 0});
    return result;
}

namespace mailvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Logs the platform calls made while it lives.
struct CallLog {
    CallLog() {
        g_calls.clear();
        g_logging = true;
    }
    ~CallLog() { g_logging = false; }
    std::vector<Call> Calls() const { return g_calls; }
};

// Position of the first call after `from` that flushes the folder, or -1.
int FolderFlushAfter(const std::vector<Call>& calls, std::size_t from, ino_t folder) {
    for (std::size_t i = from + 1; i < calls.size(); ++i) {
        if (calls[i].What == "fsync-folder" && calls[i].Inode == folder)
            return static_cast<int>(i);
    }
    return -1;
}

int RenameTo(const std::vector<Call>& calls, const std::string& to) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].What == "rename" && calls[i].To == to)
            return static_cast<int>(i);
    }
    return -1;
}

struct FlushCase {
    const char* Label;
    bool Existing;  // a file of that name is replaced (else created)
    bool ViaLink;   // the name is a link into another folder
    bool PlainMove; // RenameFile from another folder instead of a write
};

std::ostream& operator<<(std::ostream& out, const FlushCase& c) {
    return out << c.Label;
}

class FolderFlush : public ::testing::TestWithParam<FlushCase> {};

TEST_P(FolderFlush, FollowsTheRenameThatReplacesTheFile) {
    const FlushCase& c = GetParam();
    TempDir dir;
    TempDir other;
    const std::string name = dir.File("contact.php");
    std::string target = name;
    if (c.ViaLink) {
        target = other.File("real.php");
        WriteFile(target, "old");
        ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
    } else if (c.Existing) {
        WriteFile(name, "old");
    }
    const std::string source = other.File("moved.php");
    if (c.PlainMove)
        WriteFile(source, "new");

    std::vector<Call> calls;
    {
        CallLog log;
        const Status done = c.PlainMove ? platform::RenameFile(source, name)
                                        : platform::WriteFileAtomically(name, "new");
        ASSERT_TRUE(done) << done.ErrorMessage();
        calls = log.Calls();
    }
    EXPECT_EQ(ReadFile(name), "new");

    const int renamed = RenameTo(calls, target);
    ASSERT_GE(renamed, 0) << "no rename onto " << target;
    const std::string folder = platform::FolderOf(target);
    EXPECT_GE(FolderFlushAfter(calls, static_cast<std::size_t>(renamed), InodeOf(folder)), 0)
        << folder << " was not flushed after the rename";
    if (c.PlainMove) {
        EXPECT_GE(FolderFlushAfter(calls, static_cast<std::size_t>(renamed),
                                   InodeOf(platform::FolderOf(source))),
                  0)
            << "the folder the file left was not flushed";
    } else {
        // The data reaches the disk before its name does.
        bool fileFlushedFirst = false;
        for (int i = 0; i < renamed; ++i)
            fileFlushedFirst =
                fileFlushedFirst || calls[static_cast<std::size_t>(i)].What == "fsync-file";
        EXPECT_TRUE(fileFlushedFirst);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Platform, FolderFlush,
    ::testing::Values(FlushCase{"new file", false, false, false},
                      FlushCase{"replaced file", true, false, false},
                      FlushCase{"through a link into another folder", false, true, false},
                      FlushCase{"move from another folder", false, false, true}),
    [](const ::testing::TestParamInfo<FlushCase>& info) {
        std::string name;
        for (const char* c = info.param.Label; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace
} // namespace mailvane
