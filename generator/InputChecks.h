// SPDX-License-Identifier: MIT
// The input checks a build runs before it asks for the script's path: the
// refusal texts, the validators behind them, and the one ordered list of
// checks whose first failure is the build's refusal.
#pragma once

#include "generator/Build.h"
#include "generator/BuildInputs.h"

#include <optional>
#include <string>

namespace mailvane {

// The exact refusal texts shown to the user.
inline constexpr const char* kNoRecipientsMessage =
    "You have chossen to use a list of emails, but havn't put any emails in the list";
inline constexpr const char* kNoValidationMessage =
    "You must have at least one 'validation' ticked, preferbly there email address";
inline constexpr const char* kEmptyAddressMessage =
    "You have chosen to use a single address, but the address is empty (''), please type one "
    "in";

// The refusal for an owner value holding a control character; `what` names
// the field ("The subject prefix"), the value is shown with its control
// bytes written out (\n, \x01) so the message stays on one line.
std::string ControlCharacterMessage(const std::string& what, const std::string& value);

// The refusals of a sender address and a thank-you page the script can't
// use; each names the value it refuses.
std::string SenderAddressMessage(const std::string& address);
std::string ThankYouUrlMessage(const std::string& url);

// A plain local@domain address: letters, digits and the characters
// !#$%&'*+-/=?^_`{|}~ in dot-separated words before the @ (at most one
// apostrophe, see the source), letters, digits and '-' in two or more
// dot-separated labels after it.
bool IsPlainSenderAddress(const std::string& address);
// An absolute http:// or https:// URL, or a path starting with '/', free of
// whitespace, control characters, quotes and angle brackets.
bool IsThankYouUrl(const std::string& url);

struct Refusal {
    BuildOutcome Outcome;
    std::string Message;
    InputField Field = InputField::None;
};

// The first check the inputs fail, in a fixed order: the recipient list,
// the required fields, the owner values (the address in use, the prefix,
// the recipient names), then the delivery options.
std::optional<Refusal> FirstRefusal(const BuildInputs& inputs);

} // namespace mailvane
