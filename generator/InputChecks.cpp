// SPDX-License-Identifier: MIT
// The input checks of a build, their refusal texts and validators.
#include "generator/InputChecks.h"

#include "generator/AddressRules.h"
#include "generator/Attachments.h"
#include "generator/FieldChecks.h"
#include "generator/Punycode.h"
#include "generator/RobotLayers.h"
#include "generator/RobotLists.h"
#include "generator/TextEscaping.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

namespace mailvane {

namespace {

using Message = std::optional<std::string>;

// Checked only in choice mode. It sits first in kInputChecks, so an empty list is reported before
// any other refusal.
Message RecipientListEmpty(const BuildInputs& in) {
    if (in.Mode == RecipientMode::Choice && in.Recipients.empty())
        return kNoRecipientsMessage;
    return std::nullopt;
}

// Refuses only when all four require flags are off. Any one flag set is enough to pass.
Message NoFieldRequired(const BuildInputs& in) {
    const RequireFlags& req = in.Require;
    if (!req.Name && !req.Address && !req.Subject && !req.Message)
        return kNoValidationMessage;
    return std::nullopt;
}

// An empty single address matters only in single mode. In choice mode the recipients' addresses
// are checked instead.
Message SingleAddressEmpty(const BuildInputs& in) {
    if (in.Mode == RecipientMode::Single && in.SingleAddress.empty())
        return kEmptyAddressMessage;
    return std::nullopt;
}

// The address in use: the single one, or every recipient's.
Message SingleAddressHoldsControl(const BuildInputs& in) {
    // The mode test keeps this check to single mode. RecipientAddressHoldsControl covers choice
    // mode, so at most one of the two can refuse.
    if (in.Mode == RecipientMode::Single && HoldsControl(in.SingleAddress))
        return ControlCharacterMessage("The single address", in.SingleAddress);
    return std::nullopt;
}

// Stops at the first recipient whose address holds a control character, so the message names only
// that one. RefusedRecipient later finds its index by matching this same message.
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
    // The prefix is checked in both modes, since it is used whichever mode is chosen.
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
        // The message shows the normalised name, which is the text the form would offer, not the
        // raw input.
        const std::string name = NormaliseOptionText(r.Name);
        if (HoldsControl(name))
            return ControlCharacterMessage("The recipient name", name);
    }
    return std::nullopt;
}

Message ThankYouPageUnusable(const BuildInputs& in) {
    const std::string& url = in.Delivery.ThankYouUrl;
    // An empty URL means no thank-you page and passes. Only a non-empty URL has to satisfy
    // IsThankYouUrl.
    if (!url.empty() && !IsThankYouUrl(url))
        return ThankYouUrlMessage(url);
    return std::nullopt;
}

// A name the form would offer as an empty option, or an address the script
// would mail nothing to.
Message RecipientNameBlank(const BuildInputs& in) {
    if (in.Mode != RecipientMode::Choice)
        return std::nullopt;
    for (const Recipient& r : in.Recipients) {
        // Blankness is judged on the normalised name, but the message quotes the raw name so the
        // user sees what they typed.
        if (NormaliseOptionText(r.Name).empty())
            return BlankRecipientNameMessage(r.Name);
    }
    return std::nullopt;
}

Message RecipientAddressEmpty(const BuildInputs& in) {
    if (in.Mode != RecipientMode::Choice)
        return std::nullopt;
    for (const Recipient& r : in.Recipients) {
        // Only an exactly empty address is refused here. Address syntax is left to
        // RecipientAddressRefusal, which comes later in kInputChecks.
        if (r.Address.empty())
            return EmptyRecipientAddressMessage(NormaliseOptionText(r.Name));
    }
    return std::nullopt;
}

// The browser posts the same text for both, so the script can only ever
// pick the first.
Message RecipientNamesEqual(const BuildInputs& in) {
    if (in.Mode != RecipientMode::Choice)
        return std::nullopt;
    // Holds the normalised names seen so far. insert().second is false on a repeat, so two names
    // that normalise to the same text refuse at the second one.
    std::set<std::string> seen;
    for (const Recipient& r : in.Recipients) {
        const std::string name = NormaliseOptionText(r.Name);
        if (!seen.insert(name).second)
            return DuplicateRecipientMessage(name);
    }
    return std::nullopt;
}

// A UTF-8 form shows a stray byte as U+FFFD and posts that, which no case
// label matches, so the mail would go to the first recipient.
Message OwnerValueNotUtf8(const BuildInputs& in) {
    // Without UTF-8 delivery none of these values is checked for encoding.
    if (!in.Delivery.Utf8)
        return std::nullopt;
    // Single mode checks only the single address. Choice mode checks each recipient's name and
    // then its address. The subject prefix is checked in both modes.
    if (in.Mode == RecipientMode::Single) {
        if (!IsValidUtf8(in.SingleAddress))
            return NotUtf8Message("The single address", in.SingleAddress);
    } else {
        for (const Recipient& r : in.Recipients) {
            if (!IsValidUtf8(r.Name))
                return NotUtf8Message("The recipient name", NormaliseOptionText(r.Name));
            if (!IsValidUtf8(r.Address))
                return NotUtf8Message("The recipient email address", r.Address);
        }
    }
    if (!IsValidUtf8(in.SubjectPrefix))
        return NotUtf8Message("The subject prefix", in.SubjectPrefix);
    return std::nullopt;
}

// "//host/x" is another host's path, and browsers read a backslash as a
// slash, so "/\host/x" and "https://host\@site/" leave the site too.
Message ThankYouLeavesSite(const BuildInputs& in) {
    const std::string& url = in.Delivery.ThankYouUrl;
    // rfind("//", 0) == 0 is a starts-with test. IsThankYouUrl accepts "//host/x" because it
    // starts with '/', and it accepts backslashes, so this check catches what it lets through. An
    // empty URL matches neither test and passes.
    if (url.rfind("//", 0) == 0 || url.find('\\') != std::string::npos)
        return ThankYouLeavesSiteMessage(url);
    return std::nullopt;
}

Message MinSecondsUnusable(const BuildInputs& in) {
    // A token is good for a day, so a day or more would refuse every post.
    const std::string& value = in.Robots.MinSeconds;
    // IsCountUpTo already refuses 0, non-digits and more than nine digits. An empty value means
    // the setting is off.
    if (!value.empty() && !IsCountUpTo(value, 86399))
        return MinSecondsMessage(value);
    return std::nullopt;
}

Message MaxLinksUnusable(const BuildInputs& in) {
    // 0 allows no link at all.
    const std::string& value = in.Robots.MaxLinks;
    // "0" is let through by name because IsCountUpTo requires at least 1. "00" still refuses: it
    // is not "0", and IsCountUpTo reads it as 0 and rejects it.
    if (!value.empty() && value != "0" && !IsCountUpTo(value, 1000000))
        return MaxLinksMessage(value);
    return std::nullopt;
}

Message RateLimitUnusable(const BuildInputs& in) {
    const std::string& value = in.Robots.RateLimit;
    // Unlike MaxLinks, 0 is not allowed here; an empty value turns the limit off.
    if (!value.empty() && !IsCountUpTo(value, 1000000))
        return RateLimitMessage(value);
    return std::nullopt;
}

Message StateDirUnusable(const BuildInputs& in) {
    const std::string& value = in.Robots.StateDir;
    // The folder must be absolute on the server and free of control characters. Empty means no
    // folder is set.
    if (!value.empty() && (!IsAbsoluteServerPath(value) || HoldsControl(value)))
        return StateDirMessage(value);
    return std::nullopt;
}

Message SiteUnusable(const BuildInputs& in) {
    for (const std::string& site : in.Robots.Sites) {
        // Reports the first entry NormaliseSite cannot read. The later entries are not looked at.
        if (!NormaliseSite(site))
            return SiteMessage(site);
    }
    return std::nullopt;
}

Message TrustedProxyUnusable(const BuildInputs& in) {
    // Each proxy entry is parsed first, so a malformed entry is named before the rule about the
    // missing rate limit.
    for (const std::string& proxy : in.Robots.TrustedProxies) {
        if (!ReadProxyNetwork(proxy))
            return TrustedProxyMessage(proxy);
    }
    // Trusted proxies need a rate limit: a non-empty proxy list with an empty RateLimit is
    // refused.
    if (!in.Robots.TrustedProxies.empty() && in.Robots.RateLimit.empty())
        return std::string(kProxyWithoutLimitMessage);
    return std::nullopt;
}

// A plain file name of letters, digits, '.', '_' and '-' ending in ".js",
// so it is served as a script and lands beside the handler script.
Message ScriptFileUnusable(const BuildInputs& in) {
    const std::string& name = in.Robots.ScriptFile;
    if (name.empty())
        return std::nullopt;
    // Every byte must be an ASCII letter, digit, '.', '_' or '-'. This rules out any path
    // separator.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return IsAsciiLetterOrDigit(c) || c == '.' || c == '_' || c == '-';
    });
    // The size test runs before compare, so compare never starts before the first byte. "a.js"
    // (four bytes) passes. ".js" fails both the size and leading-dot tests. "x.JS" fails the
    // case-sensitive compare.
    if (!plain || name.front() == '.' || name.size() < 4 ||
        name.compare(name.size() - 3, 3, ".js") != 0)
        return ScriptFileMessage(name);
    // A script file is refused unless MinSeconds is also set, even when its name is well formed.
    if (in.Robots.MinSeconds.empty())
        return std::string(kScriptFileWithoutTokenMessage);
    return std::nullopt;
}

bool HoldsBlankOrControl(const std::string& value) {
    // Only the space byte counts as a blank here. Anything else unusable is left to HoldsControl.
    return HoldsControl(value) || value.find(' ') != std::string::npos;
}

Message SmtpWithoutSender(const BuildInputs& in) {
    const DeliveryOptions& d = in.Delivery;
    // This refusal comes before the host checks, so a missing sender is reported first.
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
    // SmtpPort returns 0 for any port text it cannot use. An empty port takes the default for the
    // chosen security.
    if (smtp.Enabled() && SmtpPort(smtp) == 0)
        return SmtpPortMessage(smtp.Port);
    return std::nullopt;
}

// Only a login needs a password; without a file the server's environment
// must hold it.
Message SmtpPasswordFileNotAbsolute(const BuildInputs& in) {
    const SmtpOptions& smtp = in.Delivery.Smtp;
    // An empty password file passes. A non-empty one must hold no control character and be an
    // absolute server path.
    if (smtp.Enabled() && !smtp.PasswordFile.empty() &&
        (HoldsControl(smtp.PasswordFile) || !IsAbsoluteServerPath(smtp.PasswordFile)))
        return SmtpPasswordFileMessage(smtp.PasswordFile);
    return std::nullopt;
}

Message SmtpLoginInTheClear(const BuildInputs& in) {
    const SmtpOptions& smtp = in.Delivery.Smtp;
    // Refuses only when all of these hold: SMTP is on, security is None, a login user is set, and
    // the host is not loopback.
    if (smtp.Enabled() && smtp.Security == SmtpSecurity::None && !smtp.User.empty() &&
        !IsLoopbackHost(smtp.Host))
        return SmtpLoginInTheClearMessage(smtp.Host);
    return std::nullopt;
}

Message ArchiveFolderNotAbsolute(const BuildInputs& in) {
    const std::string& folder = in.Delivery.ArchiveDir;
    // Empty means no archiving. Otherwise the same rules apply as for the password file.
    if (!folder.empty() && (HoldsControl(folder) || !IsAbsoluteServerPath(folder)))
        return ArchiveFolderMessage(folder);
    return std::nullopt;
}

// One check: its refusal text when the inputs fail it, nothing otherwise,
// and the setting it is about.
struct InputCheck {
    // The setting this check's refusal is reported against. RefusedRecipient compares it along
    // with the message text.
    InputField Field;
    // A plain function pointer, so the table of checks can be constexpr.
    Message (*Refuse)(const BuildInputs&);
};

// In the order the user is told: a new refusal is one entry here. (At most
// one of the two address checks applies: one mode each.)
constexpr InputCheck kInputChecks[] = {
    {InputField::RecipientList, RecipientListEmpty},
    {InputField::RequiredFields, NoFieldRequired},
    {InputField::SingleAddress, SingleAddressEmpty},
    {InputField::SingleAddress, SingleAddressHoldsControl},
    {InputField::RecipientAddress, RecipientAddressHoldsControl},
    {InputField::SubjectPrefix, PrefixHoldsControl},
    {InputField::RecipientName, RecipientNameHoldsControl},
    {InputField::RecipientName, RecipientNameBlank},
    {InputField::RecipientAddress, RecipientAddressEmpty},
    {InputField::RecipientName, RecipientNamesEqual},
    {InputField::None, OwnerValueNotUtf8},
    {InputField::ThankYouUrl, ThankYouLeavesSite},
    {InputField::SingleAddress, SingleAddressRefusal},
    {InputField::RecipientAddress, RecipientAddressRefusal},
    {InputField::SenderAddress, SenderRefusal},
    {InputField::ThankYouUrl, ThankYouPageUnusable},
    {InputField::MinSeconds, MinSecondsUnusable},
    {InputField::MaxLinks, MaxLinksUnusable},
    {InputField::RateLimit, RateLimitUnusable},
    {InputField::StateFolder, StateDirUnusable},
    {InputField::AllowedSites, SiteUnusable},
    {InputField::TrustedProxies, TrustedProxyUnusable},
    {InputField::ScriptFile, ScriptFileUnusable},
    {InputField::SmtpServer, SmtpWithoutSender},
    {InputField::SmtpServer, SmtpHostUnusable},
    {InputField::SmtpUser, SmtpUserUnusable},
    {InputField::SmtpPort, SmtpPortOutOfRange},
    {InputField::SmtpPasswordFile, SmtpPasswordFileNotAbsolute},
    {InputField::SmtpSecurity, SmtpLoginInTheClear},
    {InputField::ArchiveFolder, ArchiveFolderNotAbsolute},
    {InputField::Attachments, AttachmentsUnusable},
    {InputField::AttachmentSize, AttachmentSizeUnusable},
    {InputField::AttachmentTypes, AttachmentTypesUnusable},
};

} // namespace

std::optional<Refusal> FirstRefusal(const BuildInputs& inputs) {
    // Runs the checks in table order and returns the first refusal. FirstFormRefusal is reached
    // only when every check in the table passes.
    for (const InputCheck& check : kInputChecks) {
        // The optional converts to true only when the check produced a message.
        if (Message message = check.Refuse(inputs))
            return Refusal{std::move(*message), check.Field};
    }
    return FirstFormRefusal(inputs);
}

std::optional<std::size_t> RefusedRecipient(const BuildInputs& inputs, const Refusal& refusal) {
    // Only recipient name and address refusals point at a single recipient.
    if (refusal.Field != InputField::RecipientName && refusal.Field != InputField::RecipientAddress)
        return std::nullopt;
    // Copies the inputs, then re-adds recipients one at a time and reruns every check on each
    // growing list. The first list whose first refusal has the same field and message ends at the
    // culprit. For example, with recipients A, B, C where B's name is blank, [A] passes and [A, B]
    // gives the blank-name refusal, so the result is 1. Each step reruns every check, so the cost
    // grows with the square of the list length.
    BuildInputs start = inputs;
    start.Recipients.clear();
    for (std::size_t i = 0; i < inputs.Recipients.size(); ++i) {
        start.Recipients.push_back(inputs.Recipients[i]);
        const std::optional<Refusal> refused = FirstRefusal(start);
        // For a duplicate name this matches at the second of the pair, the one that could never be
        // chosen.
        if (refused && refused->Field == refusal.Field && refused->Message == refusal.Message)
            return i;
    }
    // Reached when no list reproduces the refusal exactly.
    return std::nullopt;
}

bool IsThankYouUrl(const std::string& url) {
    for (char c : url) {
        // Control characters, spaces, quotes and angle brackets are refused before the scheme is
        // looked at.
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
    // Any other URL must be a path starting with '/'. That includes "//host", which
    // ThankYouLeavesSite refuses earlier in the table.
    return !url.empty() && url[0] == '/';
}

std::string SenderAddressMessage(const std::string& address) {
    // Returns an empty string when the address is accepted.
    return SenderAddressRefusal(address).value_or("");
}

bool IsPlainSenderAddress(const std::string& address) {
    return !SenderAddressRefusal(address);
}

std::string ThankYouUrlMessage(const std::string& url) {
    return "The thank you page '" + WithControlsWritten(url) +
           "' must be an address starting with http:// or https://, or a path starting with /, "
           "without spaces, quotes or <>, please correct it";
}

std::string ControlCharacterMessage(const std::string& what, const std::string& value) {
    // WithControlsWritten makes the offending character visible in the quoted value.
    return what + " '" + WithControlsWritten(value) +
           "' holds a control character (a line break, tab or the like), please take it out";
}

namespace {

// A value with every byte that is not part of a valid UTF-8 sequence, and
// every control byte, written out as \xHH.
std::string WithStrayBytesWritten(const std::string& value) {
    std::string shown;
    // Walks the value one character at a time: one byte for ASCII, or the shortest valid UTF-8
    // sequence of two to four bytes for a lead byte of 0x80 or above.
    std::size_t i = 0;
    while (i < value.size()) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(value[i]);
        if (lead >= 0x80) {
            length = 0;
            // Stops at the end of the value, so a sequence cut short there finds no valid length.
            for (std::size_t n = 2; n <= 4 && i + n <= value.size(); ++n)
                if (IsValidUtf8(value.substr(i, n))) {
                    length = n;
                    break;
                }
        }
        // A byte that starts no valid sequence is written in hex, and the walk moves on by one
        // byte. For example, 0xE9 gives digits[0xE] = 'E' and digits[0x9] = '9', so it is written
        // as \xE9.
        if (length == 0) {
            const char* digits = "0123456789ABCDEF";
            shown += std::string("\\x") + digits[lead >> 4] + digits[lead & 0xF];
            ++i;
            continue;
        }
        // A valid sequence or ASCII byte goes through WithControlsWritten, so control bytes are
        // written out too.
        shown += WithControlsWritten(value.substr(i, length));
        i += length;
    }
    return shown;
}

} // namespace

bool IsValidUtf8(const std::string& text) {
    // A value is valid exactly when DecodeUtf8 returns a decoded result.
    return DecodeUtf8(text).has_value();
}

bool IsCountUpTo(const std::string& text, unsigned long most) {
    // At most nine digits means the largest value is 999,999,999, which fits even a 32-bit
    // unsigned long, so the loop cannot overflow.
    if (text.empty() || text.size() > 9)
        return false;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Leading zeros are accepted: "007" reads as 7.
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    // Zero is never a count. Callers that allow 0 have to test for it themselves.
    return value >= 1 && value <= most;
}

std::string BlankRecipientNameMessage(const std::string& name) {
    return "The recipient name '" + WithControlsWritten(name) +
           "' is empty once its spaces are taken out, so the form would offer an empty choice, "
           "please give the recipient a name";
}

std::string EmptyRecipientAddressMessage(const std::string& name) {
    return "The recipient '" + WithControlsWritten(name) +
           "' has an empty email address (''), please type one in";
}

std::string DuplicateRecipientMessage(const std::string& name) {
    return "Two recipients are named '" + WithControlsWritten(name) +
           "' as the browser sends them, so the second could never be chosen, please give them "
           "different names";
}

std::string NotUtf8Message(const std::string& what, const std::string& value) {
    // Stray bytes are written in hex, since they could not be shown as text.
    return what + " '" + WithStrayBytesWritten(value) +
           "' is not valid UTF-8, which the form and the mail declare, please type it again";
}

std::string ThankYouLeavesSiteMessage(const std::string& url) {
    return "The thank you page '" + WithControlsWritten(url) +
           "' would take visitors to another site (a browser reads a path starting with // or "
           "any backslash that way), please correct it";
}

std::string MinSecondsMessage(const std::string& value) {
    return "The least time on the page '" + WithControlsWritten(value) +
           "' must be a whole number of seconds from 1 to 86399, please correct it";
}

std::string MaxLinksMessage(const std::string& value) {
    return "The most links in a message '" + WithControlsWritten(value) +
           "' must be a whole number from 0 to 1000000, please correct it";
}

std::string RateLimitMessage(const std::string& value) {
    return "The most emails an hour from one visitor '" + WithControlsWritten(value) +
           "' must be a whole number from 1 to 1000000, please correct it";
}

std::string StateDirMessage(const std::string& value) {
    return "The counters folder '" + WithControlsWritten(value) +
           "' must be an absolute path on the server (like /var/lib/mailvane or C:\\mailvane), "
           "please correct it";
}

std::string SiteMessage(const std::string& value) {
    return "The site '" + WithControlsWritten(value) +
           "' must be written as http:// or https:// and a host, with a port if need be and "
           "nothing after it (like https://www.example.com), please correct it";
}

std::string TrustedProxyMessage(const std::string& value) {
    return "The trusted proxy '" + WithControlsWritten(value) +
           "' must be an IPv4 or IPv6 address, with /PREFIX for a network if need be (like "
           "192.0.2.10 or 2001:db8::/32), please correct it";
}

std::string ScriptFileMessage(const std::string& value) {
    return "The page script file '" + WithControlsWritten(value) +
           "' must be a file name of letters, digits, '.', '_' and '-' ending in .js (like "
           "contact-form.js), please correct it";
}

int SmtpPort(const SmtpOptions& smtp) {
    // An empty port is not an error; it takes the default for the chosen security.
    if (smtp.Port.empty())
        return DefaultSmtpPort(smtp.Security);
    // Refusing more than five digits caps the value at 99999 before the loop, so the int cannot
    // overflow.
    if (smtp.Port.size() > 5)
        return 0;
    int port = 0;
    for (char c : smtp.Port) {
        if (c < '0' || c > '9')
            return 0;
        port = port * 10 + (c - '0');
    }
    // 0 stands for unusable. "0587" gives 587, while "70000" and "0" both give 0.
    return port >= 1 && port <= 65535 ? port : 0;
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
