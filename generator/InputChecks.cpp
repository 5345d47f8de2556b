// SPDX-License-Identifier: MIT
// The input checks of a build, their refusal texts and validators.
#include "generator/InputChecks.h"

#include "generator/TextEscaping.h"

#include <string_view>
#include <utility>

namespace mailvane {

namespace {

using Message = std::optional<std::string>;

// Splits at every `separator`; true when no piece is empty.
bool SplitsIntoNonEmpty(const std::string& text, char separator, StringList& pieces) {
    pieces.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (pieces.back().empty())
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

Message RecipientListEmpty(const BuildInputs& in) {
    if (in.Mode == RecipientMode::Choice && in.Recipients.empty())
        return kNoRecipientsMessage;
    return std::nullopt;
}

Message NoFieldRequired(const BuildInputs& in) {
    const RequireFlags& req = in.Require;
    if (!req.Name && !req.Address && !req.Subject && !req.Message)
        return kNoValidationMessage;
    return std::nullopt;
}

Message SingleAddressEmpty(const BuildInputs& in) {
    if (in.Mode == RecipientMode::Single && in.SingleAddress.empty())
        return kEmptyAddressMessage;
    return std::nullopt;
}

// The address in use: the single one, or every recipient's.
Message SingleAddressHoldsControl(const BuildInputs& in) {
    if (in.Mode == RecipientMode::Single && HoldsControl(in.SingleAddress))
        return ControlCharacterMessage("The single address", in.SingleAddress);
    return std::nullopt;
}

Message RecipientAddressHoldsControl(const BuildInputs& in) {
    if (in.Mode != RecipientMode::Choice)
        return std::nullopt;
    for (const Recipient& r : in.Recipients) {
        if (HoldsControl(r.Address))
            return ControlCharacterMessage("The recipient email address", r.Address);
    }
    return std::nullopt;
}

Message PrefixHoldsControl(const BuildInputs& in) {
    if (HoldsControl(in.SubjectPrefix))
        return ControlCharacterMessage("The subject prefix", in.SubjectPrefix);
    return std::nullopt;
}

// The names as the form offers them, so whitespace a browser folds is no
// refusal.
Message RecipientNameHoldsControl(const BuildInputs& in) {
    if (in.Mode != RecipientMode::Choice)
        return std::nullopt;
    for (const Recipient& r : in.Recipients) {
        const std::string name = NormaliseOptionText(r.Name);
        if (HoldsControl(name))
            return ControlCharacterMessage("The recipient name", name);
    }
    return std::nullopt;
}

Message SenderAddressNotPlain(const BuildInputs& in) {
    const std::string& address = in.Delivery.SenderAddress;
    if (!address.empty() && !IsPlainSenderAddress(address))
        return SenderAddressMessage(address);
    return std::nullopt;
}

Message ThankYouPageUnusable(const BuildInputs& in) {
    const std::string& url = in.Delivery.ThankYouUrl;
    if (!url.empty() && !IsThankYouUrl(url))
        return ThankYouUrlMessage(url);
    return std::nullopt;
}

// One check: its refusal text when the inputs fail it, nothing otherwise,
// and the setting it is about.
struct InputCheck {
    BuildOutcome Outcome;
    InputField Field;
    Message (*Refuse)(const BuildInputs&);
};

// In the order the user is told: a new refusal is one entry here. (At most
// one of the two address checks applies: one mode each.)
constexpr InputCheck kInputChecks[] = {
    {BuildOutcome::RefusedNoRecipients, InputField::RecipientList, RecipientListEmpty},
    {BuildOutcome::RefusedNoValidation, InputField::RequiredFields, NoFieldRequired},
    {BuildOutcome::RefusedEmptyAddress, InputField::SingleAddress, SingleAddressEmpty},
    {BuildOutcome::RefusedControlCharacter, InputField::SingleAddress, SingleAddressHoldsControl},
    {BuildOutcome::RefusedControlCharacter, InputField::RecipientAddress,
     RecipientAddressHoldsControl},
    {BuildOutcome::RefusedControlCharacter, InputField::SubjectPrefix, PrefixHoldsControl},
    {BuildOutcome::RefusedControlCharacter, InputField::RecipientName, RecipientNameHoldsControl},
    {BuildOutcome::RefusedSenderAddress, InputField::SenderAddress, SenderAddressNotPlain},
    {BuildOutcome::RefusedThankYouUrl, InputField::ThankYouUrl, ThankYouPageUnusable},
};

} // namespace

std::optional<Refusal> FirstRefusal(const BuildInputs& inputs) {
    for (const InputCheck& check : kInputChecks) {
        if (Message message = check.Refuse(inputs))
            return Refusal{check.Outcome, std::move(*message), check.Field};
    }
    return std::nullopt;
}

bool IsPlainSenderAddress(const std::string& address) {
    const std::size_t at = address.find('@');
    if (at == std::string::npos || address.find('@', at + 1) != std::string::npos)
        return false;
    StringList words;
    if (!SplitsIntoNonEmpty(address.substr(0, at), '.', words))
        return false;
    std::size_t apostrophes = 0;
    for (const std::string& word : words)
        for (char c : word) {
            if (!IsAsciiLetterOrDigit(c) &&
                std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) == std::string_view::npos)
                return false;
            apostrophes += c == '\'' ? 1 : 0;
        }
    // mail() hands the envelope address to the shell through escapeshellcmd,
    // which leaves a pair of apostrophes unescaped: the shell would then
    // strip them and sendmail would get another address.
    if (apostrophes > 1)
        return false;
    StringList labels;
    if (!SplitsIntoNonEmpty(address.substr(at + 1), '.', labels) || labels.size() < 2)
        return false;
    for (const std::string& label : labels)
        for (char c : label)
            if (!IsAsciiLetterOrDigit(c) && c != '-')
                return false;
    return true;
}

bool IsThankYouUrl(const std::string& url) {
    for (char c : url) {
        if (IsControl(c) || c == ' ' || c == '"' || c == '\'' || c == '<' || c == '>')
            return false;
    }
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.rfind("http://", 0) == 0)
        return url.size() > 7;
    if (lower.rfind("https://", 0) == 0)
        return url.size() > 8;
    return !url.empty() && url[0] == '/';
}

std::string SenderAddressMessage(const std::string& address) {
    return "The sender address '" + WithControlsWritten(address) +
           "' is not a plain address like forms@example.com (letters, digits and "
           "!#$%&'*+-/=?^_`{|}~ before the @, letters, digits, '-' and '.' after it), please "
           "correct it";
}

std::string ThankYouUrlMessage(const std::string& url) {
    return "The thank you page '" + WithControlsWritten(url) +
           "' must be an address starting with http:// or https://, or a path starting with /, "
           "without spaces, quotes or <>, please correct it";
}

std::string ControlCharacterMessage(const std::string& what, const std::string& value) {
    return what + " '" + WithControlsWritten(value) +
           "' holds a control character (a line break, tab or the like), please take it out";
}

} // namespace mailvane
