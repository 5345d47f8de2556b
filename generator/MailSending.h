// SPDX-License-Identifier: MIT
// The part of the handler script that sends the mail: the call that sets
// $sent from the build's delivery choices, and the PHP functions it calls
// (the mail's headers and encoding, mail() or the SMTP client, the
// archive), taken from the fragments in generator/php.
#pragma once

#include "generator/BuildInputs.h"

namespace mailvane {

// Appends $delivery, the build's delivery choices as one PHP array.
void AppendDeliveryOptions(StringList& script, const DeliveryOptions& delivery);

// Appends the line that builds and sends the mail from $delivery and sets
// $sent; with the files the visitor attached when `withFiles` is set.
void AppendSendCall(StringList& script, const DeliveryOptions& delivery, bool withFiles = false);

// Both of the above, in that order.
void AppendSending(StringList& script, const DeliveryOptions& delivery, bool withFiles = false);

// Appends the PHP functions those lines call: the fragments every build
// needs, and the SMTP client and the archive where they are used.
void AppendMailFunctions(StringList& script, const DeliveryOptions& delivery);

} // namespace mailvane
