// SPDX-License-Identifier: MIT
// Output helpers shared by the command-line tools: binary-safe writes to a
// standard stream and the usage-error report with its exit code.
#pragma once

#include <cstdio>
#include <string>

namespace mailvane::tools {

inline constexpr int kExitUsage = 64;

inline void WriteOut(std::FILE* stream, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

// "program: what", then the usage text, on standard error.
inline int UsageError(const char* program, const char* usage, const std::string& what) {
    WriteOut(stderr, std::string(program) + ": " + what + "\n");
    WriteOut(stderr, usage);
    return kExitUsage;
}

} // namespace mailvane::tools
