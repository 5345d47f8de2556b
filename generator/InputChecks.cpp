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
Message AddressHoldsControl(const BuildInputs& in) {
    if (in.Mode == RecipientMode::Single) {
        if (HoldsControl(in.SingleAddress))
            return ControlCharacterMessage("The single address", in.SingleAddress);
        return std::nullopt;
    }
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

bool HoldsBlankOrControl(const std::string& value) {
    return HoldsControl(value) || value.find(' ') != std::string::npos;
}

Message SmtpWithoutSender(const BuildInputs& in) {
    const DeliveryOptions& d = in.Delivery;
    if (d.Smtp.Enabled() && d.SenderAddress.empty())
        return SmtpWithoutSenderMessage(d.Smtp.Host);
    return std::nullopt;
}

Message SmtpHostUnusable(const BuildInputs& in) {
    const SmtpOptions& smtp = in.Delivery.Smtp;
    if (smtp.Enabled() && HoldsBlankOrControl(smtp.Host))
        return SmtpHostMessage(smtp.Host);
    return std::nullopt;
}

Message SmtpUserUnusable(const BuildInputs& in) {
    const SmtpOptions& smtp = in.Delivery.Smtp;
    if (smtp.Enabled() && HoldsBlankOrControl(smtp.User))
        return SmtpUserMessage(smtp.User);
    return std::nullopt;
}

Message SmtpPortOutOfRange(const BuildInputs& in) {
    const SmtpOptions& smtp = in.Delivery.Smtp;
    if (smtp.Enabled() && SmtpPort(smtp) == 0)
        return SmtpPortMessage(smtp.Port);
    return std::nullopt;
}

// Only a login needs a password; without a file the server's environment
// must hold it.
Message SmtpPasswordFileNotAbsolute(const BuildInputs& in) {
    const SmtpOptions& smtp = in.Delivery.Smtp;
    if (smtp.Enabled() && !smtp.PasswordFile.empty() &&
        (HoldsControl(smtp.PasswordFile) || !IsAbsoluteServerPath(smtp.PasswordFile)))
        return SmtpPasswordFileMessage(smtp.PasswordFile);
    return std::nullopt;
}

Message SmtpLoginInTheClear(const BuildInputs& in) {
    const SmtpOptions& smtp = in.Delivery.Smtp;
    if (smtp.Enabled() && smtp.Security == SmtpSecurity::None && !smtp.User.empty() &&
        !IsLoopbackHost(smtp.Host))
        return SmtpLoginInTheClearMessage(smtp.Host);
    return std::nullopt;
}

Message ArchiveFolderNotAbsolute(const BuildInputs& in) {
    const std::string& folder = in.Delivery.ArchiveDir;
    if (!folder.empty() && (HoldsControl(folder) || !IsAbsoluteServerPath(folder)))
        return ArchiveFolderMessage(folder);
    return std::nullopt;
}

// One check: its refusal text when the inputs fail it, nothing otherwise.
struct InputCheck {
    BuildOutcome Outcome;
    Message (*Refuse)(const BuildInputs&);
};

// In the order the user is told: a new refusal is one entry here.
constexpr InputCheck kInputChecks[] = {
    {BuildOutcome::RefusedNoRecipients, RecipientListEmpty},
    {BuildOutcome::RefusedNoValidation, NoFieldRequired},
    {BuildOutcome::RefusedEmptyAddress, SingleAddressEmpty},
    {BuildOutcome::RefusedControlCharacter, AddressHoldsControl},
    {BuildOutcome::RefusedControlCharacter, PrefixHoldsControl},
    {BuildOutcome::RefusedControlCharacter, RecipientNameHoldsControl},
    {BuildOutcome::RefusedSenderAddress, SenderAddressNotPlain},
    {BuildOutcome::RefusedThankYouUrl, ThankYouPageUnusable},
    {BuildOutcome::RefusedSmtpSetting, SmtpWithoutSender},
    {BuildOutcome::RefusedSmtpSetting, SmtpHostUnusable},
    {BuildOutcome::RefusedSmtpSetting, SmtpUserUnusable},
    {BuildOutcome::RefusedSmtpSetting, SmtpPortOutOfRange},
    {BuildOutcome::RefusedSmtpSetting, SmtpPasswordFileNotAbsolute},
    {BuildOutcome::RefusedSmtpSetting, SmtpLoginInTheClear},
    {BuildOutcome::RefusedArchiveFolder, ArchiveFolderNotAbsolute},
};

} // namespace

std::optional<Refusal> FirstRefusal(const BuildInputs& inputs) {
    for (const InputCheck& check : kInputChecks) {
        if (Message message = check.Refuse(inputs))
            return Refusal{check.Outcome, std::move(*message)};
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

int SmtpPort(const SmtpOptions& smtp) {
    if (smtp.Port.empty())
        return DefaultSmtpPort(smtp.Security);
    if (smtp.Port.size() > 5)
        return 0;
    int port = 0;
    for (char c : smtp.Port) {
        if (c < '0' || c > '9')
            return 0;
        port = port * 10 + (c - '0');
    }
    return port >= 1 && port <= 65535 ? port : 0;
}

bool IsLoopbackHost(const std::string& host) {
    std::string name = host;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    std::string lower;
    for (char c : name)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "localhost" || lower == "::1")
        return true;
    // 127.a.b.c, each part a number of at most three digits up to 255.
    StringList parts;
    if (!SplitsIntoNonEmpty(lower, '.', parts) || parts.size() != 4 || parts[0] != "127")
        return false;
    for (const std::string& part : parts) {
        if (part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
    }
    return true;
}

bool IsAbsoluteServerPath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return true;
    if (path.size() >= 3 &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
        return true;
    return path.rfind("\\\\", 0) == 0 && path.size() > 2;
}

std::string SmtpWithoutSenderMessage(const std::string& host) {
    return "Sending through the SMTP server '" + WithControlsWritten(host) +
           "' needs a sender address: the server sends only from an address of your own, "
           "please fill in the sender address";
}

std::string SmtpHostMessage(const std::string& host) {
    return "The SMTP server '" + WithControlsWritten(host) +
           "' holds a blank or a control character, please give a host name such as "
           "smtp.example.com";
}

std::string SmtpUserMessage(const std::string& user) {
    return "The SMTP login '" + WithControlsWritten(user) +
           "' holds a blank or a control character, please correct it";
}

std::string SmtpPortMessage(const std::string& port) {
    return "The SMTP port '" + WithControlsWritten(port) +
           "' is not a number from 1 to 65535, please correct it (or leave it empty for the "
           "usual port: 587, 465 for tls, 25 for none)";
}

std::string SmtpPasswordFileMessage(const std::string& path) {
    return "The SMTP password file '" + WithControlsWritten(path) +
           "' is not an absolute path on the server, please give one such as "
           "/home/site/smtp-password, outside the web root";
}

std::string SmtpLoginInTheClearMessage(const std::string& host) {
    return "With SMTP security 'none' the password would cross the network to '" +
           WithControlsWritten(host) +
           "' in the clear, please choose starttls or tls (none is only for a server on the "
           "same machine, such as localhost)";
}

std::string ArchiveFolderMessage(const std::string& path) {
    return "The archive folder '" + WithControlsWritten(path) +
           "' is not an absolute path on the server, please give one such as "
           "/home/site/mail-archive, outside the web root";
}

} // namespace mailvane
