// SPDX-License-Identifier: MIT
// The file the skin is extracted to while the program runs: its name,
// made from the program's file name, its exclusive creation, and its
// removal, which only ever takes the file this process made.
#pragma once

#include "platform/Platform.h"
#include "core/Result.h"

#include <optional>
#include <string>

namespace mailvane {

// Candidate `n` (0 for the first) for the skin file of a program named
// `programName` (name part only): every ".exe", in any letter case, becomes
// ".skn" and then "1.skn", "2.skn", ...; a name without ".exe" gets those
// appended (mailvane: mailvane.skn, mailvane1.skn, ...).
std::string TempSkinName(const std::string& programName, int n);

// Writes the skin to the first candidate in `folder` that can be created
// anew (mode 0600): a name taken by anything, a file or a link, or taken
// between looking and creating, moves on to the next. Returns the path
// written.
Result<std::string> CreateSkinFile(const std::string& folder, const std::string& programName,
                                   const std::string& bytes);
// CreateSkinFile in the temporary folder, named after the running program.
Result<std::string> CreateTempSkinFile(const std::string& bytes);

// Removes the skin file at `path` when that name still holds `created`,
// the entry made there; anything else at that name, or nothing, is left
// alone.
Status RemoveSkinFile(const std::string& path, const std::optional<platform::EntryId>& created);

} // namespace mailvane
