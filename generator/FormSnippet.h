// SPDX-License-Identifier: MIT
// The HTML form snippet the owner pastes into a page: the classic form, the
// modern HTML5 one, the spam trap, and the action naming the script.
#pragma once

#include "generator/BuildInputs.h"

#include <string>
#include <vector>

namespace mailvane {

// The file-name part of a path: the text after its last folder separator.
std::string ScriptFileName(const std::string& path);

StringList BuildFormSnippet(RecipientMode mode, const std::vector<Recipient>& recipients,
                            const std::string& scriptFileName);
// The snippet the build shows: the one above, or with the delivery options
// that change the form applied (UTF-8, spam trap, modern HTML) and the
// time-on-page token.
StringList BuildFormSnippet(const BuildInputs& inputs, const std::string& scriptFileName);

} // namespace mailvane
