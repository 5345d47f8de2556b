// SPDX-License-Identifier: MIT
// How paths are taken apart, for both systems' rules, so either set can be
// tested on any machine. Platform.h's path functions use the rules of the
// system the program runs on.
#pragma once

#include <cstddef>
#include <string>

namespace mailvane::platform::paths {

enum class Rules { Posix, Windows };

#ifdef _WIN32
inline constexpr Rules kNative = Rules::Windows;
#else
inline constexpr Rules kNative = Rules::Posix;
#endif

bool IsSeparator(char c, Rules rules);
// Length of the root at the start of `path`: "/" on POSIX; "C:\", "C:",
// "\", "\\server\share\" (or without its last separator) on Windows; 0
// for a relative path.
std::size_t RootLength(const std::string& path, Rules rules);
bool IsAbsolute(const std::string& path, Rules rules);
std::string FolderOf(const std::string& path, Rules rules);
std::string FileNameOf(const std::string& path, Rules rules);
std::string Join(const std::string& folder, const std::string& name, Rules rules);

} // namespace mailvane::platform::paths
