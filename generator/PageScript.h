// SPDX-License-Identifier: MIT
// The page's script of a form with the time layer: it fetches the token
// the handler script signs, lets the form be sent once it has one, says
// so beside the button while it can't, and gives a second copy of the
// same snippet on one page ids of its own.
#pragma once

#include "generator/BuildInputs.h"

#include <string>

namespace mailvane {

// The script's text (without the <script> element), one line each, LF.
// `action` is the handler script's name as the form's action holds it.
std::string PageScriptText(const BuildInputs& in, const std::string& action);

// The token in the snippet: a hidden field before the send button, which
// stays disabled until the page's script has put a token in the field; a
// line beside it that says the form needs JavaScript until the script
// takes it away; and the script, in the snippet or (with a script file)
// loaded from that file beside the handler script.
void AddTokenToSnippet(StringList& lines, const BuildInputs& in, const std::string& action);

// The class of the line beside the button.
inline constexpr const char* kScriptLineClass = "mailvane-script-line";

} // namespace mailvane
