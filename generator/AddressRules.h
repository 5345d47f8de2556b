// SPDX-License-Identifier: MIT
// The rules for the addresses the owner gives (the single address, each
// recipient's and the sender): what PHP's FILTER_VALIDATE_EMAIL takes,
// the plain form the script needs, international domains in their ASCII
// form, comma lists, and the warnings for a free-mail sender and for an
// address at a reserved domain.
#pragma once

#include "generator/BuildInputs.h"

#include <optional>
#include <string>

namespace mailvane {

// Exactly what PHP's filter_var($address, FILTER_VALIDATE_EMAIL) accepts
// (without FILTER_FLAG_EMAIL_UNICODE): at most 320 bytes, a local part of
// dot-separated atoms or quoted strings of at most 64 units, at most 254
// units in all, and a host name whose last label starts with a letter, or
// an address literal in brackets.
bool FilterVarAcceptsEmail(const std::string& address);

// What is wrong with one address, and what to give instead.
struct AddressProblem {
    std::string Rule;
    std::string Instead;
};

// The ASCII form of one address, or why it can't be used. Taken: a local
// part of dot-separated atoms in ASCII with at most one apostrophe, "@",
// and a domain of two or more labels, an international one mapped to its
// ASCII form (DomainToAscii), which FILTER_VALIDATE_EMAIL accepts as a
// whole.
struct AddressVerdict {
    std::string Ascii;
    std::optional<AddressProblem> Problem;
};
AddressVerdict CheckAddress(const std::string& address);

// A comma-separated list of such addresses, each checked once the spaces
// around it are dropped: their ASCII
// forms joined by ", " (one address alone: its ASCII form), or the
// refusal naming the value, the address that failed and its rule. `what`
// names the field ("The single address").
struct AddressListVerdict {
    std::string Ascii;
    std::optional<std::string> Refusal;
};
AddressListVerdict CheckAddressList(const std::string& what, const std::string& list);

// The refusal of an address given for the sender, which is one address.
std::optional<std::string> SenderAddressRefusal(const std::string& address);

// The build's refusals of the addresses in use, for the ordered list of
// checks: the single address (single mode), every recipient's (choice
// mode), and the sender.
std::optional<std::string> SingleAddressRefusal(const BuildInputs& inputs);
std::optional<std::string> RecipientAddressRefusal(const BuildInputs& inputs);
std::optional<std::string> SenderRefusal(const BuildInputs& inputs);

// The inputs with every address in use in its ASCII form; to be called on
// inputs the checks above passed.
BuildInputs WithAddressesInAsciiForm(BuildInputs inputs);

// The free-mail provider (as "gmail.com" or "yahoo.*") an address's
// domain belongs to, if any.
std::optional<std::string> FreeMailProvider(const std::string& address);

// Without a sender the mail says it is from the owner's own address; at
// a free-mail provider that fails the provider's DMARC. The warning for
// the first such address in use, if any.
std::optional<std::string> FreeMailSenderWarning(const BuildInputs& inputs);

// The reserved name (as "example.com" or ".test") an address's domain
// falls under, if any: the documentation domains example.com, .net and .org
// and the top-level names example, test, invalid and localhost, which no
// mail ever reaches (RFC 2606, RFC 6761).
std::optional<std::string> ReservedDomain(const std::string& address);

// A form mailing to a reserved domain mails nowhere: the warning for the
// first address in use (the recipients, then the sender) that does, if any.
std::optional<std::string> ReservedDomainWarning(const BuildInputs& inputs);

} // namespace mailvane
