// SPDX-License-Identifier: MIT
// POSIX implementation of the platform services (Linux first).
#include "platform/Platform.h"
#include "platform/PlatformState.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Passed to posix_spawn so the started program inherits this process's environment as it is at
// that moment.
extern char** environ;
// Provided by the linker: the first byte of the ELF header of the image.
extern "C" const unsigned char __ehdr_start[];

namespace mailvane::platform {
namespace {

// The resolved executable path: InitPlatform sets it, and OwnExecutablePath fills it on first use
// if InitPlatform never ran.
std::string g_ownPath;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Builds messages such as: Cannot delete file "/x". followed by the system's text for the error
// number.
Error FileError(const char* what, const std::string& path, int error) {
    return Error{std::string(what) + " \"" + path + "\". " + ErrnoText(error)};
}

// write may take fewer bytes than offered, so the loop advances by what was written; EINTR is
// retried, and any other failure returns false with errno left for the caller to read.
bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes a rename in `folder` durable: until the folder itself is flushed,
// a power cut can bring back the old entry (or none) even though the file's
// data is on disk. A folder that can't be opened for reading, or a file
// system that can't flush folders (EINVAL), leaves it to the system; a real
// flush error is reported.
Status FlushFolder(const std::string& folder, const std::string& file) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    int error = 0;
    // EINVAL means the file system can't flush folders, which is not treated as an error.
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    ::close(fd);
    if (error != 0)
        return Error{"\"" + file +
                     "\" was replaced, but its folder could not be flushed to disk. " +
                     ErrnoText(error)};
    return {};
}

// Tries /proc/self/exe first, then argv0 made absolute by realpath, then argv0 as given, then "".
// readlink does not terminate the text, so the returned length bounds it.
std::string ResolveOwnPath(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0)
        return std::string(buffer, static_cast<std::size_t>(length));
    if (argv0 != nullptr && ::realpath(argv0, buffer) != nullptr)
        return buffer;
    return argv0 != nullptr ? argv0 : "";
}

} // namespace

void InitPlatform(int argc, char** argv) {
    RecordedArguments().assign(argv, argv + argc);
    // argv[0] is recorded as given; ParamStr(0) reads this resolved path instead.
    g_ownPath = ResolveOwnPath(argc > 0 ? argv[0] : nullptr);
}

std::string OwnExecutablePath() {
    if (g_ownPath.empty())
        g_ownPath = ResolveOwnPath(nullptr);
    return g_ownPath;
}

Result<int> StartProgram(const std::string& path, const std::vector<std::string>& arguments) {
    // The copies give posix_spawn writable char* pointers; they stay valid because the argv
    // pointers are taken only after all inserts.
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(path);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn, not posix_spawnp, so the path is never looked up on PATH; it returns the error
    // number instead of setting errno.
    const int error = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        return FileError("Cannot start program", path, error);
    return static_cast<int>(pid);
}

Status MakeExecutable(const std::string& path) {
    if (::chmod(path.c_str(), 0755) != 0)
        return FileError("Cannot change the mode of", path, errno);
    return {};
}

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; the separator is then added, so "/var/tmp"
    // becomes "/var/tmp/".
    std::string folder = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string RelocationRoot() {
    // One construction from the chosen text: assigning the fallback "/" to
    // a string made earlier trips a false -Wrestrict in GCC 12 at -O3.
    const char* home = std::getenv("HOME");
    // With no usable HOME, the password entry's home folder is used, then "/"; "/home/u" becomes
    // "/home/u/", while "/" stays "/".
    if (home == nullptr || *home == '\0') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0'
                   ? entry->pw_dir
                   : "/";
    }
    std::string root = home;
    if (root.back() != '/')
        root += '/';
    return root;
}

char PathSeparator() {
    return '/';
}

Result<std::string> RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may fill fewer bytes than asked, so the loop continues from `filled`; a count
        // of 0 returns an empty string without calling it.
        const ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error{std::string("The system's random source failed: ") + std::strerror(errno)};
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

std::uint32_t TickCount() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncating the 64-bit milliseconds to 32 bits makes the value wrap roughly every 49.7 days;
    // callers compare differences, not absolute values.
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

bool HasReadOnlyAttribute(const std::string& path) {
    struct stat info {};
    // A path stat can't reach counts as not read-only.
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // 0222 covers the write bits of owner, group and others; only when all are clear is the file
    // read-only by mode.
    if ((info.st_mode & 0222) == 0)
        return true;
    struct statvfs fs {};
    return ::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

bool UserCanReplace(const std::string& path) {
    // access checks with the real user's rights; the folder needs write and search (X_OK) so that
    // a sibling can be created and renamed there.
    return ::access(path.c_str(), W_OK) == 0 && ::access(FolderOf(path).c_str(), W_OK | X_OK) == 0;
}

Status FlipReadOnlyOff(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return FileError("Cannot read the attributes of", path, errno);
    // Keeps every permission bit (07777) and adds only the owner's write bit; stat and chmod
    // follow a link to its target.
    if (::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0)
        return FileError("Cannot change the attributes of", path, errno);
    return {};
}

bool FileExists(const std::string& path) {
    struct stat info {};
    // stat follows links, so a dangling link is false, and a folder counts as no file.
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

Status DeleteFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0)
        return FileError("Cannot delete file", path, errno);
    return {};
}

Status CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0)
        return FileError("Cannot create folder", path, errno);
    return {};
}

Status SetCurrentDirectory(const std::string& path) {
    if (::chdir(path.c_str()) != 0)
        return FileError("Cannot change to folder", path, errno);
    return {};
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

bool CanReplaceFile(const std::string&) {
    return true;
}

std::uint32_t HandOverPatienceMilliseconds() {
    return 3000;
}

Status RenameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FileError("Cannot replace file", to, errno);
    // The destination folder is flushed first; a source in another folder is flushed too, so its
    // old name can't return after a power cut. The folders are compared as text.
    Status flushed = FlushFolder(FolderOf(to), to);
    if (flushed && FolderOf(from) != FolderOf(to))
        flushed = FlushFolder(FolderOf(from), to);
    return flushed;
}

const unsigned char* ImageBase() {
    return __ehdr_start;
}

Result<std::string> ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileError("Cannot open file", path, errno);
    // Read straight into the result up to the size the file has now; only
    // what lies beyond (a file that grew, or one without a size) goes
    // through the small buffer.
    std::string bytes;
    struct stat info {};
    // Only a regular file with a known size is presized; pipes and similar files start empty and
    // grow through the buffer.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = 0;
        if (filled < bytes.size()) {
            got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        } else {
            got = ::read(fd, buffer, sizeof buffer);
            if (got > 0)
                bytes.append(buffer, static_cast<std::size_t>(got));
        }
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return FileError("Cannot read file", path, error);
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Trims to what was read: a file that stated 100 bytes but now holds 60 reads 0 at 60 and ends
    // as 60 bytes.
    bytes.resize(filled);
    return bytes;
}

Status WriteFileAtomically(const std::string& path, const std::string& bytes,
                           std::optional<unsigned> mode) {
    // realpath resolves the whole chain of links; if lstat or realpath fails, the path itself is
    // replaced.
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::realpath(path.c_str(), resolved) != nullptr)
        target = resolved;

    unsigned finalMode = 0;
    struct stat existing {};
    if (mode) {
        finalMode = *mode;
    } else if (::stat(target.c_str(), &existing) == 0) {
        finalMode = existing.st_mode & 07777;
    } else {
        // umask can't be read without setting it, so it is set to 0 and restored at once; with a
        // mask of 022 the new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        finalMode = 0666u & ~static_cast<unsigned>(mask);
    }

    // The sibling sits in the target's folder so that the rename stays on one file system;
    // "b.conf" alone gives "./.b.conf.XXXXXX", and mkstemp fills in the Xs.
    std::string sibling = FolderOf(target) + "/." + FileNameOf(target) + ".XXXXXX";
    const int fd = ::mkstemp(sibling.data());
    if (fd < 0)
        return FileError("Cannot create file", path, errno);

    int error = 0;
    if (!WriteAll(fd, bytes))
        error = errno;
    // Needed because mkstemp creates the file with mode 0600.
    if (error == 0 && ::fchmod(fd, static_cast<mode_t>(finalMode)) != 0)
        error = errno;
    // The data reaches disk before the rename, so the name never points at a file whose content is
    // not yet written.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(sibling.c_str(), target.c_str()) != 0)
        error = errno;
    // On any failure the sibling is removed and the target is left as it was.
    if (error != 0) {
        ::unlink(sibling.c_str());
        return FileError("Cannot create file", path, error);
    }
    return FlushFolder(FolderOf(target), path);
}

Result<bool> CreateFileExclusive(const std::string& path, const std::string& bytes, unsigned mode) {
    // O_EXCL refuses any existing entry, and O_NOFOLLOW refuses a link as the last part; the mode
    // is still reduced by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0) {
        // Both errors mean the name is taken, so the caller gets false, not an error.
        if (errno == EEXIST || errno == ELOOP)
            return false;
        return FileError("Cannot create file", path, errno);
    }
    int error = 0;
    if (!WriteAll(fd, bytes))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        return FileError("Cannot write file", path, error);
    }
    return true;
}

std::optional<EntryId> EntryIdentity(const std::string& path) {
    struct stat info {};
    // lstat gives the identity of a link itself, not of the file it leads to.
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return EntryId{static_cast<std::uint64_t>(info.st_dev),
                   static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace mailvane::platform
