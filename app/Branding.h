// SPDX-License-Identifier: MIT
// Where the main window's branding puts the skin it extracts: names in the
// temporary folder made from the program's file name, and the exclusive
// creation that never writes through a file or link someone else put there.
#pragma once

#include "platform/Result.h"

#include <string>

namespace mailvane {

// Candidate `n` (0 for the first) for the skin file of a program named
// `programName` (name part only): every ".exe", in any letter case, becomes
// ".skn" and then "1.skn", "2.skn", ...; a name without ".exe" gets those
// appended (mailvane: mailvane.skn, mailvane1.skn, ...).
std::string TempSkinName(const std::string& programName, int n);

// The first candidate in the temporary folder at which no file exists.
std::string TempSkinPath();

// Writes the skin to the first candidate in the temporary folder that can
// be created anew (mode 0600); a name taken by anything, or taken between
// looking and creating, moves on to the next. Returns the path written.
Result<std::string> CreateTempSkinFile(const std::string& bytes);

} // namespace mailvane
