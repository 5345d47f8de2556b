// The operating-system services the program uses, behind one interface.
// PlatformPosix.cpp implements them for Linux; a Win32 file can follow
// without touching any caller. No caller outside platform/ includes a
// system header for these services.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mailvane::platform {

// Records the command line and resolves the program's own file once.
// Call first thing in main(); later calls replace the recorded values.
void InitPlatform(int argc, char** argv);

// Command-line parameters as the program was started with them.
// ParamStr(0) is the program's own path; a missing index yields "".
int ParamCount();
std::string ParamStr(int index);

// Absolute path of the running executable (resolved at InitPlatform).
std::string OwnExecutablePath();

// Starts a program file with the given arguments (no shell, no search
// path: a relative path is taken from the current directory). Returns the
// process id.
Result<int> StartProgram(const std::string& path, const std::vector<std::string>& arguments);

// Gives a program file we wrote ourselves its run bits (0755).
Status MakeExecutable(const std::string& path);

// The temporary folder, always with a trailing separator.
std::string TempFolder();

// Folder under which a program on a read-only location relocates itself,
// with a trailing separator (the home folder here, a drive root on Windows).
std::string RelocationRoot();

// Separator between folder and file names.
char PathSeparator();

// Milliseconds from an arbitrary fixed point, wrapping at 32 bits.
std::uint32_t TickCount();

// True when the file can't be written: no write bit at all, or a
// read-only file system.
bool HasReadOnlyAttribute(const std::string& path);
// Gives the owner write permission; fails on a read-only file system.
Status FlipReadOnlyOff(const std::string& path);

// True when this process may replace the file: it may write the file and
// create and rename files in its folder (the user's permissions, not only
// the file's attribute).
bool UserCanReplace(const std::string& path);

bool FileExists(const std::string& path);
Status DeleteFile(const std::string& path);
Status CreateFolder(const std::string& path);
Status SetCurrentDirectory(const std::string& path);
std::string CurrentDirectory();

// Replaces `from` by `to` in one step (the old file at `to` is gone only
// once the new one is in place). The rename itself is flushed to disk
// before this returns, so it survives a power cut.
Status RenameFile(const std::string& from, const std::string& to);

// Start of the running program's image in memory (its ELF header here).
const unsigned char* ImageBase();

// Whole content of a file; binary-safe.
Result<std::string> ReadWholeFile(const std::string& path);

// Writes a file through a sibling file that is flushed to disk and then
// renamed over the target, so the target is either the old or the new file,
// never half-written; the rename is flushed to disk like RenameFile's.
// The new file gets `mode` when given, else the mode of the file it
// replaces, else the default for new files. A symbolic link at `path` is
// followed: its target is the file replaced.
Status WriteFileAtomically(const std::string& path, const std::string& bytes,
                           std::optional<unsigned> mode = std::nullopt);

// Creates a new file and writes it, never opening anything that already
// exists (a file, or a link to one) at that name. Returns false when the
// name is taken, an error when creating or writing fails otherwise.
Result<bool> CreateFileExclusive(const std::string& path, const std::string& bytes,
                                 unsigned mode = 0600);

// Identity of the directory entry at a path itself (a link is not
// followed), to tell later whether the name still holds the same file.
struct EntryId {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const EntryId&) const = default;
};
// Nothing when there is no entry of that name.
std::optional<EntryId> EntryIdentity(const std::string& path);

// Folder part of a path (without the trailing separator) and file name part.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

} // namespace mailvane::platform
