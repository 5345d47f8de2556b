// SPDX-License-Identifier: MIT
// The part of the handler script that sends the mail: the call that sets
// $sent from the build's delivery choices, and the PHP functions it calls
// (the mail's headers and encoding, mail() or the SMTP client, the
// archive), taken from the fragments in generator/php.
#pragma once

#include "generator/BuildInputs.h"

namespace mailvane {

// Appends the lines that build and send the mail and set $sent.
void AppendSending(StringList& script, const DeliveryOptions& delivery);

// Appends the PHP functions those lines call: the fragments every build
// needs, and the SMTP client and the archive where they are used.
void AppendMailFunctions(StringList& script, const DeliveryOptions& delivery);

} // namespace mailvane
