// SPDX-License-Identifier: MIT
// The input checks a build runs before it asks for the script's path: the
// refusal texts, the validators behind them, and the one ordered list of
// checks whose first failure is the build's refusal.
#pragma once

#include "generator/Build.h"
#include "generator/BuildInputs.h"
#include "generator/ServerRules.h"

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
// use; each names the value it refuses (and the sender's, the rule it
// fails).
std::string SenderAddressMessage(const std::string& address);
std::string ThankYouUrlMessage(const std::string& url);

// The refusals of recipients the form can't offer: a name that is empty
// once normalised (shown as typed), an empty address (the recipient named),
// two recipients the browser can't tell apart (their normalised name).
std::string BlankRecipientNameMessage(const std::string& name);
std::string EmptyRecipientAddressMessage(const std::string& name);
std::string DuplicateRecipientMessage(const std::string& name);
// Under the UTF-8 option, an owner value that isn't UTF-8; `what` names
// the field, the value is shown with its stray bytes written out (\xFC).
std::string NotUtf8Message(const std::string& what, const std::string& value);
// A thank-you address a browser reads as another site's.
std::string ThankYouLeavesSiteMessage(const std::string& url);
// The refusals of the robot options' values, each naming the value.
std::string MinSecondsMessage(const std::string& value);
std::string MaxLinksMessage(const std::string& value);
std::string RateLimitMessage(const std::string& value);
std::string StateDirMessage(const std::string& value);
std::string SiteMessage(const std::string& value);
std::string TrustedProxyMessage(const std::string& value);
std::string ScriptFileMessage(const std::string& value);
inline constexpr const char* kProxyWithoutLimitMessage =
    "Trusted proxies only matter for the most emails an hour from one visitor, which is not "
    "set, please set it or remove the proxies";
inline constexpr const char* kScriptFileWithoutTokenMessage =
    "A page script file is only written for the least time on the page, which is not set, "
    "please set it or remove the file name";

// Valid UTF-8: no stray continuation byte, overlong form, surrogate or
// code point past U+10FFFF.
bool IsValidUtf8(const std::string& text);
// A whole number from 1 to `most`, in decimal digits only.
bool IsCountUpTo(const std::string& text, unsigned long most);

// One address the sender may be (AddressRules: CheckAddress, and no
// list).
bool IsPlainSenderAddress(const std::string& address);
// An absolute http:// or https:// URL, or a path starting with '/', free of
// whitespace, control characters, quotes and angle brackets.
bool IsThankYouUrl(const std::string& url);

// The refusals of the SMTP settings and the archive folder, each naming
// the value it refuses.
std::string SmtpWithoutSenderMessage(const std::string& host);
std::string SmtpHostMessage(const std::string& host);
std::string SmtpUserMessage(const std::string& user);
std::string SmtpPortMessage(const std::string& port);
std::string SmtpPasswordFileMessage(const std::string& path);
std::string SmtpLoginInTheClearMessage(const std::string& host);
std::string ArchiveFolderMessage(const std::string& path);

// The port the script connects to: the typed one, or the security's usual
// one when none is typed; 0 when the typed one is not a number from 1 to
// 65535.
int SmtpPort(const SmtpOptions& smtp);

struct Refusal {
    std::string Message;
    InputField Field = InputField::None;
};

// The first check the inputs fail, in a fixed order: the recipient list,
// the required fields, the owner values (the address in use, the prefix,
// the recipient names), then the delivery options.
std::optional<Refusal> FirstRefusal(const BuildInputs& inputs);

// For a refusal of a recipient's name or address: the entry of the list it
// is about (of two with the same name, the later one), found as the
// shortest start of the list that is refused alike; nothing for any other
// refusal.
std::optional<std::size_t> RefusedRecipient(const BuildInputs& inputs, const Refusal& refusal);

} // namespace mailvane
