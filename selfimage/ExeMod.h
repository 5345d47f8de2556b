// SPDX-License-Identifier: MIT
// Data appended to the program's own executable: the in-memory copy of the
// file, named blocks inside it, the scrambler, small file helpers, and the
// start-up routine that hands a changed image to a temporary copy of the
// program (or relocates a program that sits on a read-only location).
#pragma once

#include "core/Result.h"

#include <functional>
#include <sstream>
#include <string>

namespace mailvane {

// The in-memory copy of the executable file (empty until loaded).
std::string& SelfImage();
// Reads the program's own executable file into SelfImage(), replacing it.
Status LoadSelfImage();

// Tags around a block's data, built at run time so that no complete tag
// ever stands in the program's own code or constant data.
std::string StartTag(const std::string& name);
std::string EndTag(const std::string& name);

// Data of the first block of that name in `image`; empty when there is none.
std::string FindBlock(const std::string& name, const std::string& image);
// The same on SelfImage(), which is loaded first when it is empty.
Result<std::string> FindBlock(const std::string& name);
// Removes one block of that name from `s` (nothing when it is not whole).
void CutBlock(const std::string& name, std::string& s);
// Appends a block at the end of `s`; nothing when the name is empty.
void AppendBlock(const std::string& name, const std::string& data, std::string& s);
// Replaces the block in SelfImage() by a new one at its very end.
Status PutBlock(const std::string& name, const std::string& data);

// Each byte combined with kScrambleKey; applying it twice gives the input.
std::string XorScramble(const std::string& s);
inline constexpr unsigned char kScrambleKey = 0xA7;

// Creates or replaces a file (relative paths land in the executable's
// folder, which becomes the current directory). Empty bytes write nothing.
Status BytesToFile(const std::string& bytes, const std::string& path);
Result<std::string> FileToBytes(const std::string& path);
// Writes the bytes at the start of the stream and rewinds it.
void BytesToStream(const std::string& bytes, std::stringstream& stream);

// The pump runs pending window messages during PauseWithMessages.
void SetMessagePump(std::function<void()> pump);
// Busy wait of about `milliseconds`, running the pump on every look.
void PauseWithMessages(int milliseconds);

// Byte `position` (1-based) of the running image in memory; a position
// below 1 gives the position itself.
unsigned char SelfImageHeaderByte(int position);

// Writes SelfImage() (loaded first when empty) to the path.
Status WriteSelfImageTo(const std::string& path);
// Hands SelfImage() to a temporary copy of the program, starts it and asks
// the application to quit. Nothing happens when SelfImage() is empty.
Status CommitSelfImage();
// The start-up routine; runs once, before the application object exists.
// It removes a leftover temporary copy ("deltemp", then optionally the
// name that copy ran under, which the temporary copy hands over when it
// restarts the program), finishes a hand-over when this process is the
// temporary copy, and moves a program that sits on a read-only location
// to platform::RelocationRoot()/N/N.
// On an error the caller shows it and ends the program. A program it
// starts (the relocated or the restarted one) that fails to start is such
// an error, naming that program; the relocating program then doesn't ask
// to quit.
Status SelfImageStartup();
// True once CommitSelfImage or SelfImageStartup asked the program to quit.
bool QuitRequested();

} // namespace mailvane
