// SPDX-License-Identifier: MIT
// What the build knows of the web server the script runs on: which paths
// start at the root of its file system, and which SMTP hosts are the
// machine itself. The script holds the same rules (generator/php), and one
// table of cases runs through both.
#pragma once

#include <string>

namespace mailvane {

// A path that starts at the root of a file system on the server, POSIX or
// Windows: "/...", "C:\..." or "C:/...", or "\\server\share..." (a server
// name without '\' or '/', a backslash, and a share name).
bool IsAbsoluteServerPath(const std::string& path);

// A name or address of this machine: localhost (in any case), 127.0.0.0/8
// as four numbers of at most three digits up to 255, or ::1; each may
// stand in brackets. A password without TLS to it never leaves the
// machine.
bool IsLoopbackHost(const std::string& host);

} // namespace mailvane
