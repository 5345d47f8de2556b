// SPDX-License-Identifier: MIT
// The handler script's answer to its owner's check of the live form: the
// check key and the test that answers a signed check before anything else
// runs, and the PHP functions behind it (generator/php/live-check.php).
#pragma once

#include "generator/BuildInputs.h"

namespace mailvane {

// Right after the opening tag: the key, and for a post of the check field
// the build's settings the answer reads. A post the key did not sign goes
// on as it would without these lines.
void AppendLiveCheck(StringList& script, const BuildInputs& in);

// Among the functions after the pages: the check's own.
void AppendLiveCheckFunctions(StringList& script, const BuildInputs& in);

} // namespace mailvane
