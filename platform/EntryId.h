// SPDX-License-Identifier: MIT
// The identity of a directory entry, on its own so that a class can hold
// one without taking in the whole platform interface.
#pragma once

#include <cstdint>

namespace mailvane::platform {

// Identity of the directory entry at a path itself (a link is not
// followed), to tell later whether the name still holds the same file:
// device and inode on POSIX, volume serial number and file index on
// Windows. platform::EntryIdentity gives it.
struct EntryId {
    std::uint64_t Volume = 0;
    std::uint64_t File = 0;
    bool operator==(const EntryId&) const = default;
};

} // namespace mailvane::platform
