// SPDX-License-Identifier: MIT
// The build of a contact form: the HTML snippet, the PHP handler script,
// and the build operation that checks the settings, asks for the script's
// path and writes both outputs. Free of any user interface: the caller
// supplies what the build needs through BuildHost.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mailvane {

using StringList = std::vector<std::string>;

enum class RecipientMode { Single, Choice };

struct Recipient {
    std::string Name;
    std::string Address;
};

// Which form fields must be filled before a mail goes out; always taken in
// the order name, address, subject, message.
struct RequireFlags {
    bool Name = true;
    bool Address = true;
    bool Subject = true;
    bool Message = true;
};

// What helps the mail arrive and read well. Everything is off by default
// (empty texts, cleared flags), and with everything off the snippet and the
// script are exactly what they are without these options.
struct DeliveryOptions {
    // The site's own address the mail is sent from (header and envelope);
    // the visitor's address then goes into Reply-To.
    std::string SenderAddress;
    // The mail declares UTF-8 and encodes non-ASCII headers; the pages and
    // the form declare UTF-8 too.
    bool Utf8 = false;
    // A hidden field only robots fill in; a post with it filled sends nothing.
    bool Honeypot = false;
    // The snippet as plain HTML5 with labels and the browser's own checks.
    bool ModernHtml = false;
    // Where the visitor is sent (303 See Other) after a mail went out.
    std::string ThankYouUrl;

    bool AnyMailOption() const { return !SenderAddress.empty() || Utf8 || Honeypot; }
};

struct BuildInputs {
    RecipientMode Mode = RecipientMode::Single;
    std::string SingleAddress;
    std::vector<Recipient> Recipients;
    RequireFlags Require;
    std::string SubjectPrefix = "[webform]";
    DeliveryOptions Delivery;
};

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

// A recipient name the way a browser submits an option's text: ASCII
// whitespace (space, tab, CR, LF, FF) cut from both ends and every inner
// run of it made one space.
std::string NormaliseOptionText(const std::string& text);

// A file name as a URL path segment: every byte outside A-Z a-z 0-9 - . _ ~
// written as %XX (upper-case hex), so '#', '?' and the like stay part of it.
std::string PercentEncodeFileName(const std::string& name);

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

// The name of the hidden field robots fill in.
inline constexpr const char* kHoneypotField = "website";

// The file-name part of a path: the text after its last folder separator.
std::string ScriptFileName(const std::string& path);

StringList BuildFormSnippet(RecipientMode mode, const std::vector<Recipient>& recipients,
                            const std::string& scriptFileName);
// The snippet the build shows: the one above, or with the delivery options
// that change the form applied (UTF-8, spam trap, modern HTML).
StringList BuildFormSnippet(const BuildInputs& inputs, const std::string& scriptFileName);
StringList BuildHandlerScript(const BuildInputs& inputs);

// Script lines as saved: CR LF after every line, no byte-order mark.
std::string JoinScriptLines(const StringList& lines);

// What the window (or the command-line tool) provides to a build.
class BuildHost {
public:
    virtual ~BuildHost() = default;
    virtual BuildInputs CurrentInputs() = 0;
    // A refusal the user can fix (modal error box in the program).
    virtual void ShowError(const std::string& message) = 0;
    // The script path, or nothing when the user cancels.
    virtual std::optional<std::string> AskScriptPath() = 0;
    virtual void ClearSnippetView() = 0;
    virtual void AppendSnippetLine(const std::string& line) = 0;
    virtual void ShowFormCodePage() = 0;
};

enum class BuildOutcome {
    Built,
    RefusedNoRecipients,
    RefusedNoValidation,
    RefusedEmptyAddress,
    RefusedControlCharacter,
    RefusedSenderAddress,
    RefusedThankYouUrl,
    Cancelled,
    FileError
};

struct BuildResult {
    BuildOutcome Outcome = BuildOutcome::Built;
    // For FileError: the message, naming the file. The caller shows it.
    std::string ErrorMessage;
    std::string ScriptPath;
};

BuildResult Build(BuildHost& host);

} // namespace mailvane
