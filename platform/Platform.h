// SPDX-License-Identifier: MIT
// The operating-system services the program uses, behind one interface.
// PlatformPosix.cpp implements them for Linux, PlatformWin32.cpp for
// Windows. No caller outside platform/ includes a system header for these
// services.
//
// Texts are 8-bit byte strings. On Windows they are UTF-8: the Win32 file
// converts them to and from UTF-16 at every wide (W) call, and each program
// declares UTF-8 as its active code page in its manifest, so the C runtime
// agrees.
#pragma once

#include "platform/EntryId.h"
#include "core/Result.h"

// <windows.h> defines DeleteFile and SetCurrentDirectory as macros that
// name its own A/W functions. A file that includes it first still gets
// the functions declared here; one that includes it afterwards must not
// call them.
#ifdef DeleteFile
#undef DeleteFile
#endif
#ifdef SetCurrentDirectory
#undef SetCurrentDirectory
#endif

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mailvane::platform {

// Records the command line and resolves the program's own file once.
// Call first thing in main(); later calls replace the recorded values.
// On Windows the C runtime's own argv is replaced by the wide command line
// (as UTF-8), so parameters in any script survive; other arrays are taken
// as given. Windows also gets binary standard output and error here, so
// what a program writes there arrives byte for byte (LF stays LF).
void InitPlatform(int argc, char** argv);

// Command-line parameters as the program was started with them.
// ParamStr(0) is the program's own path; a missing index yields "".
int ParamCount();
std::string ParamStr(int index);
// ParamStr(1) to ParamStr(ParamCount()).
std::vector<std::string> Parameters();

// Absolute path of the running executable (resolved at InitPlatform).
std::string OwnExecutablePath();

// Starts a program file with the given arguments (no shell, no search
// path: a relative path is taken from the current directory). Returns the
// process id. Each argument arrives as one parameter, as it is: on Windows
// the program is opened with the shell's "open" verb (SW_SHOW) and the
// arguments are quoted into one command line by CommandLineToArgvW's rules.
Result<int> StartProgram(const std::string& path, const std::vector<std::string>& arguments);

// Gives a program file we wrote ourselves its run bits (0755). Windows has
// none: there it only checks that the file exists.
Status MakeExecutable(const std::string& path);

// The temporary folder, always with a trailing separator.
std::string TempFolder();

// Folder under which a program on a read-only location relocates itself,
// with a trailing separator: the home folder on POSIX, the root of the
// drive that holds the Windows folder on Windows ("C:\").
std::string RelocationRoot();

// The separator this system writes between folder and file names.
char PathSeparator();
// True for a separator this system reads: '/', and on Windows also '\'.
bool IsPathSeparator(char c);
// True for a path that does not depend on the current directory: "/x" on
// POSIX; "C:\x", "C:/x" and "\\server\share\x" on Windows.
bool IsAbsolutePath(const std::string& path);
// `folder` and `name` with one separator between them.
std::string JoinPath(const std::string& folder, const std::string& name);

// Milliseconds from an arbitrary fixed point, wrapping at 32 bits.
std::uint32_t TickCount();

// True when the file can't be written: on POSIX no write bit at all, or a
// read-only file system; on Windows the read-only attribute.
bool HasReadOnlyAttribute(const std::string& path);
// Gives the owner write permission (clears the read-only attribute on
// Windows); fails where the location can't be written.
Status FlipReadOnlyOff(const std::string& path);

// True when this process may replace the file: it may write the file and
// create and rename files in its folder (the user's permissions, not only
// the file's attribute).
bool UserCanReplace(const std::string& path);
// True when nothing stops `path` being replaced right now. A running
// program's file can't be replaced on Windows until that program has
// ended; on POSIX this is always true.
bool CanReplaceFile(const std::string& path);
// How long it is worth waiting for another process to let go of a file:
// a hand-over that fails for longer reports the failure. On Windows that
// process is a program that quits right after starting the waiting one;
// on POSIX nothing has to be let go, so only a short hiccup is waited out.
std::uint32_t HandOverPatienceMilliseconds();

// `count` bytes from the system's cryptographic random source (getrandom
// on Linux, BCryptGenRandom on Windows), for secrets such as the key a
// handler script signs with.
Result<std::string> RandomBytes(std::size_t count);

bool FileExists(const std::string& path);
Status DeleteFile(const std::string& path);
Status CreateFolder(const std::string& path);
Status SetCurrentDirectory(const std::string& path);
std::string CurrentDirectory();

// Replaces `from` by `to` in one step (the old file at `to` is gone only
// once the new one is in place). The rename itself is flushed to disk
// before this returns, so it survives a power cut.
Status RenameFile(const std::string& from, const std::string& to);

// Start of the running program's image in memory: its ELF header on
// POSIX, its "MZ" header on Windows.
const unsigned char* ImageBase();

// Whole content of a file; binary-safe.
Result<std::string> ReadWholeFile(const std::string& path);

// Writes a file through a sibling file that is flushed to disk and then
// renamed over the target, so the target is either the old or the new file,
// never half-written; the rename is flushed to disk like RenameFile's.
// The new file gets `mode` when given, else the mode of the file it
// replaces, else the default for new files. A symbolic link at `path` is
// followed: its target is the file replaced. On Windows the only part of a
// mode is the owner's write bit: without it the new file gets the
// read-only attribute; a file that has it is not replaced.
Status WriteFileAtomically(const std::string& path, const std::string& bytes,
                           std::optional<unsigned> mode = std::nullopt);

// Creates a new file and writes it, never opening anything that already
// exists (a file, or a link to one) at that name. Returns false when the
// name is taken, an error when creating or writing fails otherwise. The
// mode is ignored on Windows, where the file inherits its folder's access.
Result<bool> CreateFileExclusive(const std::string& path, const std::string& bytes,
                                 unsigned mode = 0600);

// Identity of the directory entry at a path itself (see EntryId); nothing
// when there is no entry of that name.
std::optional<EntryId> EntryIdentity(const std::string& path);

// Folder part of a path (without the trailing separator, except for a
// root such as "/", "C:\" or "\\server\share\") and file name part.
// On Windows both separators count, and a drive prefix ("C:") or a UNC
// share is part of the folder.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

} // namespace mailvane::platform
