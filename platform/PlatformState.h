// SPDX-License-Identifier: MIT
// State the platform files share: the command line InitPlatform recorded,
// which the shared parameter functions read.
#pragma once

#include <string>
#include <vector>

namespace mailvane::platform {

// The program's own name first, then the parameters.
std::vector<std::string>& RecordedArguments();

} // namespace mailvane::platform
