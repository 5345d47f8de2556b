// SPDX-License-Identifier: MIT
// Path parsing for POSIX and Windows: separators, roots (drive letters and
// UNC shares on Windows), folder and file name parts, joining.
#include "platform/PathRules.h"

namespace mailvane::platform::paths {
namespace {

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// End of the path part that starts at `from` (the next separator, or the
// end of the path).
std::size_t PartEnd(const std::string& path, std::size_t from, Rules rules) {
    while (from < path.size() && !IsSeparator(path[from], rules))
        ++from;
    return from;
}

// Position of the last separator at or after `from`, or npos.
std::size_t LastSeparator(const std::string& path, std::size_t from, Rules rules) {
    for (std::size_t i = path.size(); i > from; --i) {
        if (IsSeparator(path[i - 1], rules))
            return i - 1;
    }
    return std::string::npos;
}

std::size_t WindowsRootLength(const std::string& path) {
    const Rules rules = Rules::Windows;
    const auto separator = [&](std::size_t i) {
        return i < path.size() && IsSeparator(path[i], rules);
    };
    if (separator(0) && separator(1)) {
        // \\server\share\ (and \\?\C:\ or \\?\UNC\server\share\).
        std::size_t at = 2;
        if (path.size() > 3 && (path[2] == '?' || path[2] == '.') && separator(3)) {
            at = 4;
            if (path.size() >= at + 2 && IsDriveLetter(path[at]) && path[at + 1] == ':')
                return separator(at + 2) ? at + 3 : at + 2;
            if (path.compare(at, 3, "UNC") == 0 && separator(at + 3))
                at += 4;
        }
        const std::size_t server = PartEnd(path, at, rules);
        if (server >= path.size())
            return path.size();
        const std::size_t share = PartEnd(path, server + 1, rules);
        return share < path.size() ? share + 1 : share;
    }
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':')
        return separator(2) ? 3 : 2;
    return separator(0) ? 1 : 0;
}

} // namespace

bool IsSeparator(char c, Rules rules) {
    return c == '/' || (rules == Rules::Windows && c == '\\');
}

std::size_t RootLength(const std::string& path, Rules rules) {
    if (rules == Rules::Windows)
        return WindowsRootLength(path);
    return !path.empty() && path[0] == '/' ? 1 : 0;
}

bool IsAbsolute(const std::string& path, Rules rules) {
    const std::size_t root = RootLength(path, rules);
    if (rules == Rules::Posix)
        return root == 1;
    // "C:" and "\" alone still depend on a current directory or drive.
    return root >= 3 || (root > 0 && IsSeparator(path[0], rules) && path.size() > 1 &&
                         IsSeparator(path[1], rules));
}

std::string FolderOf(const std::string& path, Rules rules) {
    const std::size_t root = RootLength(path, rules);
    const std::size_t last = LastSeparator(path, root, rules);
    if (last == std::string::npos)
        return root > 0 ? path.substr(0, root) : std::string(".");
    return path.substr(0, last);
}

std::string FileNameOf(const std::string& path, Rules rules) {
    const std::size_t root = RootLength(path, rules);
    const std::size_t last = LastSeparator(path, root, rules);
    return path.substr(last == std::string::npos ? root : last + 1);
}

std::string Join(const std::string& folder, const std::string& name, Rules rules) {
    if (folder.empty())
        return name;
    const bool bareDrive = rules == Rules::Windows && RootLength(folder, rules) == folder.size() &&
                           folder.back() == ':';
    if (IsSeparator(folder.back(), rules) || bareDrive)
        return folder + name;
    return folder + (rules == Rules::Windows ? '\\' : '/') + name;
}

} // namespace mailvane::platform::paths
