// SPDX-License-Identifier: MIT
// The part of the handler script that sends the mail: the From (and
// Reply-To) header, the UTF-8 encoding of headers and body, the spam trap's
// silent success and the mail() call that sets $sent.
#pragma once

#include "generator/BuildInputs.h"

namespace mailvane {

// Appends the sending lines; with every delivery option off they are the
// classic sender header and a plain mail() call.
void AppendSending(StringList& script, const DeliveryOptions& delivery);

} // namespace mailvane
