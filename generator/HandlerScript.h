// SPDX-License-Identifier: MIT
// The PHP handler script the form posts to: its lines, built section by
// section from the inputs, and the bytes it is saved as.
#pragma once

#include "generator/BuildInputs.h"
#include "generator/RobotLayers.h"

#include <string>

namespace mailvane {

// The robot numbers are the ones the build read from the typed texts once
// its checks accepted them.
StringList BuildHandlerScript(const BuildInputs& inputs, const RobotNumbers& numbers);
// The script a build writes for inputs its checks accept: the same, with
// the robot numbers read the way the build reads them.
StringList BuildHandlerScript(const BuildInputs& inputs);

// The flags and charset of every htmlspecialchars call on the answer pages.
std::string HtmlEscapeArguments(const DeliveryOptions& delivery);

// Script lines as saved: CR LF after every line, no byte-order mark.
std::string JoinScriptLines(const StringList& lines);

} // namespace mailvane
