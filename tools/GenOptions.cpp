// SPDX-License-Identifier: MIT
// mailvane-gen's options, what each fills in, and the usage text.
#include "tools/GenOptions.h"

#include "core/Version.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace mailvane::tools {

namespace {

// Pairs a group with the heading UsageText prints above that group's options.
struct GroupHeading {
    Group Of;
    const char* Heading;
};

// UsageText scans this list for the group that has just started. Group::General has no entry, so
// its options get the blank line before them but no heading.
const GroupHeading kGroupHeadings[] = {
    {Group::Delivery, "Delivery options (all off unless given):"},
    {Group::Robots, "Robot options (all off unless given):"},
    {Group::Attachments, "Attachment options (with --modern; off unless given):"},
    {Group::Form, "The owner's own form (with --modern; all off unless given):"},
    {Group::Check, "Checking the live form (instead of a build):"},
};

// A choice goes to the field of that name given before it; one for no such
// field is kept for the build to refuse.
std::optional<std::string> AddChoice(CommandLine& c, const Values& v) {
    // v[0] is the field name and v[1] the choice text. Only fields that earlier --field options
    // have already pushed can match, so an --option given before its --field becomes a stray.
    mailvane::FormOptions& form = c.Inputs.Form;
    // Searching from the back picks the latest field of that name: with two fields named "size",
    // each later --option size goes to the second one.
    for (auto field = form.Fields.rbegin(); field != form.Fields.rend(); ++field) {
        if (field->Name == v[0]) {
            field->Choices.push_back(v[1]);
            return std::nullopt;
        }
    }
    // The choice is kept with its name rather than refused here, and it still counts as a success.
    form.StrayChoices.push_back({v[0], v[1]});
    return std::nullopt;
}

// One line per key: the key, a tab, its English text.
std::string TextList() {
    // This is the Reply of --list-texts. Lines come in the order EnglishTexts() lists its entries.
    std::string text;
    for (const mailvane::TextEntry& entry : mailvane::EnglishTexts())
        text += std::string(entry.Key) + "\t" + entry.Text + "\n";
    return text;
}

// Parses "name,email,subject,message" in any order and subset, with the
// names of the owner's fields among them (put into `others`). The whole
// list may be empty; a single empty item is a typo and is refused.
std::optional<mailvane::RequireFlags> ParseRequireList(const std::string& list,
                                                       std::vector<std::string>& others) {
    // An empty list returns these all-false flags, so --require "" means nothing is required. That
    // differs from not giving --require at all.
    mailvane::RequireFlags flags{false, false, false, false};
    if (list.empty())
        return flags;
    // Trace of "email,phone": the comma is at 5, so the item is "email" and sets Address. Then
    // start is 6, find returns npos, and the rest "phone" is added to `others` if IsFieldName
    // accepts it.
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        // When there is no further comma, npos is passed as the length, so the item is everything
        // after `start`.
        const std::string item =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // "email" sets the Address flag. Any item that matches no word here and is no field name
        // refuses the whole list, even if `others` already got names pushed from items before it.
        if (item == "name")
            flags.Name = true;
        else if (item == "email")
            flags.Address = true;
        else if (item == "subject")
            flags.Subject = true;
        else if (item == "message")
            flags.Message = true;
        else if (mailvane::IsFieldName(item))
            others.push_back(item);
        else
            return std::nullopt;
        // Only the last item has no comma after it. A trailing comma, as in "name,", leaves one
        // more empty item that goes through the checks above.
        if (comma == std::string::npos)
            return flags;
        start = comma + 1;
    }
}

// A Fill returns nullopt for success and an error text otherwise; this name makes the success
// returns read as such.
constexpr std::nullopt_t kFine = std::nullopt;

// The fillers most options use: a text from the option's value, or a flag
// the option sets.
template <std::string mailvane::BuildInputs::*Text>
std::optional<std::string> SetText(CommandLine& c, const Values& v) {
    // Each instantiation, such as SetText<&BuildInputs::SingleAddress>, is a plain function that
    // fits Fill. It stores only the first value, and a repeated option overwrites the earlier one.
    c.Inputs.*Text = v[0];
    return kFine;
}

// Same pattern as SetText, for a text inside Inputs.Delivery.
template <std::string mailvane::DeliveryOptions::*Text>
std::optional<std::string> SetDeliveryText(CommandLine& c, const Values& v) {
    c.Inputs.Delivery.*Text = v[0];
    return kFine;
}

// A flag takes no values and only ever sets true, so giving it twice changes nothing.
template <bool mailvane::DeliveryOptions::*Flag>
std::optional<std::string> SetDeliveryFlag(CommandLine& c, const Values&) {
    c.Inputs.Delivery.*Flag = true;
    return kFine;
}

// "HOST" or "HOST:PORT"; an IPv6 address goes in brackets when a port
// follows ("[2001:db8::1]:587"). The port is kept as typed: the build's
// checks refuse one that isn't a port.
std::optional<std::string> SetSmtpServer(CommandLine& c, const Values& v) {
    // Traces: "mail.example.com:587" has one colon, so it splits into host and port. "2001:db8::1"
    // has its last colon not first, so it stays whole with no port. "[2001:db8::1]:587" splits
    // after the ']' and keeps the brackets in the host. "[2001:db8::1]" alone is not split, since
    // its last colon follows '1'.
    const std::string& server = v[0];
    std::string host = server;
    std::string port;
    const std::size_t colon = server.rfind(':');
    // An empty server string gives no colon and an empty host, so it falls to the "needs a server"
    // error below.
    const bool bracketed = !server.empty() && server[0] == '[';
    if (colon != std::string::npos &&
        (bracketed ? colon > 0 && server[colon - 1] == ']' : server.find(':') == colon)) {
        host = server.substr(0, colon);
        port = server.substr(colon + 1);
        // "host:" is refused rather than read as the host with no port.
        if (port.empty())
            return "--smtp needs a port after the colon: HOST:PORT";
    }
    // Catches "" and ":25".
    if (host.empty())
        return "--smtp needs a server: HOST or HOST:PORT";
    // An empty Port means none was typed.
    c.Inputs.Delivery.Smtp.Host = host;
    c.Inputs.Delivery.Smtp.Port = port;
    return kFine;
}

std::optional<std::string> SetSmtpSecurity(CommandLine& c, const Values& v) {
    // The value must equal one of the three names SmtpSecurityName gives, matched as exact
    // strings.
    for (mailvane::SmtpSecurity security :
         {mailvane::SmtpSecurity::StartTls, mailvane::SmtpSecurity::Tls,
          mailvane::SmtpSecurity::None}) {
        if (v[0] == mailvane::SmtpSecurityName(security)) {
            c.Inputs.Delivery.Smtp.Security = security;
            return kFine;
        }
    }
    return "--smtp-security takes starttls, tls or none";
}

// Same pattern for texts of the SMTP settings inside Inputs.Delivery.Smtp.
template <std::string mailvane::SmtpOptions::*Text>
std::optional<std::string> SetSmtpText(CommandLine& c, const Values& v) {
    c.Inputs.Delivery.Smtp.*Text = v[0];
    return kFine;
}

// Same pattern for texts of Inputs.Robots. The numbers are stored as typed and not parsed here.
template <std::string mailvane::RobotOptions::*Text>
std::optional<std::string> SetRobotText(CommandLine& c, const Values& v) {
    c.Inputs.Robots.*Text = v[0];
    return kFine;
}

// Same pattern for texts of Inputs.Attachments, also stored unparsed.
template <std::string mailvane::AttachmentOptions::*Text>
std::optional<std::string> SetAttachmentText(CommandLine& c, const Values& v) {
    c.Inputs.Attachments.*Text = v[0];
    return kFine;
}

// The order here is the order of the usage line and the option list. Fields left out take Option's
// defaults: Group::General, Shown::Optional and no Requires. A group's options must stay next to
// each other, because UsageText prints a heading at every change of group, so a split group would
// print its heading twice.
const Option kOptionTable[] = {
    {.Name = "--script",
     .Usage = Shown::Required,
     .Arguments = "FILE",
     .Needs = "a file name",
     .Help = "where the PHP handler script is written (required)",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // An empty argument such as --script "" is refused here instead of being stored as a
         // path.
         if (v[0].empty())
             return "--script needs a file name";
         c.ScriptPath = v[0];
         return kFine;
     }},
    {.Name = "--to",
     .Arguments = "ADDRESS",
     .Needs = "an address",
     .Help = "the address mails go to in single mode (default empty)",
     .Apply = SetText<&mailvane::BuildInputs::SingleAddress>},
    {.Name = "--choice",
     .Help = "let the visitor pick one of the recipients",
     .Apply = [](CommandLine& c, const Values&) -> std::optional<std::string> {
         // This only switches the mode. The recipients come from --recipient, which may come
         // before or after it.
         c.Inputs.Mode = mailvane::RecipientMode::Choice;
         return kFine;
     }},
    {.Name = "--recipient",
     .Usage = Shown::Repeatable,
     .NewUsageLine = true,
     .Arguments = "NAME ADDRESS",
     .Needs = "a name and an address",
     .Help = "add a recipient for --choice (repeatable, in order)",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // Each recipient is appended in command-line order, and duplicates are kept.
         c.Inputs.Recipients.push_back({v[0], v[1]});
         return kFine;
     }},
    {.Name = "--require",
     .Arguments = "LIST",
     .Needs = "a list",
     .Help = "comma list of name,email,subject,message (and names of\n"
             "--field) that must be filled (default the four; an empty\n"
             "list means none)",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // Clearing makes the last --require replace earlier ones entirely. With --require name
         // followed by --require email,phone, only email and phone remain.
         c.RequiredFields.clear();
         const std::optional<mailvane::RequireFlags> flags =
             ParseRequireList(v[0], c.RequiredFields);
         // A refused list leaves Inputs.Require as it was.
         if (!flags)
             return kRequireUsage;
         c.Inputs.Require = *flags;
         return kFine;
     }},
    {.Name = "--prefix",
     .Arguments = "TEXT",
     .Needs = "a text",
     .Help = "put before the mail subject (default \"[webform]\")",
     .Apply = SetText<&mailvane::BuildInputs::SubjectPrefix>},
    {.Name = "--help",
     .Usage = Shown::Answering,
     .Help = "show this text and exit",
     .Reply = UsageText},
    {.Name = "--version",
     .Usage = Shown::Answering,
     .Help = "show the version and exit",
     .Reply = [] { return std::string("mailvane-gen ") + mailvane::kVersion + "\n"; }},
    {.Name = "--sender",
     .In = Group::Delivery,
     .Arguments = "ADDRESS",
     .Needs = "an address",
     .Help = "send the mail from this address of your site (header\n"
             "and envelope); the visitor's address goes into Reply-To",
     .Apply = SetDeliveryText<&mailvane::DeliveryOptions::SenderAddress>},
    {.Name = "--utf8",
     .In = Group::Delivery,
     .Help = "the mail, the form and the pages in UTF-8, so any\n"
             "language arrives readable",
     .Apply = SetDeliveryFlag<&mailvane::DeliveryOptions::Utf8>},
    {.Name = "--honeypot",
     .In = Group::Delivery,
     .Help = "add a hidden field robots fill in; their posts send nothing",
     .Apply = SetDeliveryFlag<&mailvane::DeliveryOptions::Honeypot>},
    {.Name = "--modern",
     .In = Group::Delivery,
     .Help = "write the form as plain HTML5 with labels and the\n"
             "browser's own check of the required fields, and the\n"
             "confirmation and error pages as HTML5 too",
     .Apply = SetDeliveryFlag<&mailvane::DeliveryOptions::ModernHtml>},
    {.Name = "--thank-you",
     .In = Group::Delivery,
     .Arguments = "URL",
     .Needs = "a URL",
     .Help = "after sending, go to this page (http://, https:// or /path)",
     .Apply = SetDeliveryText<&mailvane::DeliveryOptions::ThankYouUrl>},
    {.Name = "--smtp",
     .In = Group::Delivery,
     .NewUsageLine = true,
     .Arguments = "HOST[:PORT]",
     .Needs = "a server",
     .Help = "send through this SMTP server instead of mail(); needs\n"
             "--sender (port 587, 465 with tls, 25 with none)",
     .Apply = SetSmtpServer},
    {.Name = "--smtp-security",
     .In = Group::Delivery,
     .Arguments = "MODE",
     .Needs = "starttls, tls or none",
     .Help = "starttls (the default), tls (TLS from the first byte)\n"
             "or none (no TLS: only for a server on the same machine)",
     .Apply = SetSmtpSecurity,
     .Requires = "--smtp"},
    {.Name = "--smtp-user",
     .In = Group::Delivery,
     .Arguments = "LOGIN",
     .Needs = "a login",
     .Help = "log in to the SMTP server with this name",
     .Apply = SetSmtpText<&mailvane::SmtpOptions::User>,
     .Requires = "--smtp"},
    {.Name = "--smtp-password-file",
     .In = Group::Delivery,
     .Arguments = "PATH",
     .Needs = "a path",
     .Help = "the login's password is the first line of this file on\n"
             "the server (absolute, outside the web root), unless the\n"
             "server sets MAILVANE_SMTP_PASSWORD",
     .Apply = SetSmtpText<&mailvane::SmtpOptions::PasswordFile>,
     .Requires = "--smtp"},
    {.Name = "--archive",
     .In = Group::Delivery,
     .Arguments = "DIR",
     .Needs = "a folder",
     .Help = "keep every mail as an .eml file in this folder on the\n"
             "server (absolute, outside the web root)",
     .Apply = SetDeliveryText<&mailvane::DeliveryOptions::ArchiveDir>},
    {.Name = "--min-seconds",
     .In = Group::Robots,
     .Arguments = "N",
     .Needs = "a number of seconds",
     .Help = "a post sent less than N seconds after the page loaded is\n"
             "a robot's; the page's script fetches a signed token, so a\n"
             "page without JavaScript can't send",
     .Apply = SetRobotText<&mailvane::RobotOptions::MinSeconds>},
    {.Name = "--max-links",
     .In = Group::Robots,
     .Arguments = "N",
     .Needs = "a number",
     .Help = "a post whose fields hold more than N links is a robot's\n"
             "(0: none allowed)",
     .Apply = SetRobotText<&mailvane::RobotOptions::MaxLinks>},
    {.Name = "--rate-limit",
     .In = Group::Robots,
     .Arguments = "N",
     .Needs = "a number",
     .Help = "at most N mails an hour from one visitor address (an\n"
             "IPv6 visitor is its /64, and one /48 sends at most 8 x N);\n"
             "more get \"Email message wasn't sent\" (status 429)",
     .Apply = SetRobotText<&mailvane::RobotOptions::RateLimit>},
    {.Name = "--state-dir",
     .In = Group::Robots,
     .Arguments = "DIR",
     .Needs = "a folder",
     .Help = "keep the hourly counters in this absolute folder on the\n"
             "server, outside the document root (default: one in PHP's\n"
             "temporary folder)",
     .Apply = SetRobotText<&mailvane::RobotOptions::StateDir>},
    {.Name = "--site",
     .In = Group::Robots,
     .Usage = Shown::Repeatable,
     .Arguments = "ORIGIN",
     .Needs = "a site like https://www.example.com",
     .Help = "a post from a page of another site is refused, naming\n"
             "this one; http and https, the bare name and www. count\n"
             "as this site (repeatable for each further name, such as\n"
             "a CDN's or a staging host's; scheme://host[:port])",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // Each --site appends one more origin, stored as typed.
         c.Inputs.Robots.Sites.push_back(v[0]);
         return kFine;
     }},
    {.Name = "--trusted-proxy",
     .In = Group::Robots,
     .Usage = Shown::Repeatable,
     .Arguments = "ADDRESS[/PREFIX]",
     .Needs = "an address like 192.0.2.10 or 2001:db8::/32",
     .Help = "behind this proxy (a CDN, a load balancer, the host's\n"
             "own) the visitor of the hourly limit is the right-most\n"
             "address of X-Forwarded-For (or Forwarded: for=) that isn't\n"
             "a trusted proxy; without it those headers are ignored\n"
             "(repeatable)",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // Each --trusted-proxy appends one more address, unparsed.
         c.Inputs.Robots.TrustedProxies.push_back(v[0]);
         return kFine;
     },
     .Requires = "--rate-limit"},
    {.Name = "--script-file",
     .In = Group::Robots,
     .Arguments = "NAME",
     .Needs = "a file name",
     .Help = "write the page's script to the file NAME beside FILE, and\n"
             "load it with <script src>, for a page whose\n"
             "Content-Security-Policy allows only script-src 'self'",
     .Apply = SetRobotText<&mailvane::RobotOptions::ScriptFile>,
     .Requires = "--min-seconds"},
    {.Name = "--new-secret",
     .In = Group::Robots,
     .Help = "sign the tokens with a new secret, where the script FILE\n"
             "replaces holds one (pages open until then can't send)",
     .Apply = [](CommandLine& c, const Values&) -> std::optional<std::string> {
         // A flag, so repeats have no further effect.
         c.Inputs.Robots.NewSecret = true;
         return kFine;
     }},
    {.Name = "--hide-address",
     .In = Group::Robots,
     .Help = "the confirmation page shows no address (the recipient's\n"
             "name in choice mode)",
     .Apply = [](CommandLine& c, const Values&) -> std::optional<std::string> {
         // A flag, so repeats have no further effect.
         c.Inputs.Robots.HideAddress = true;
         return kFine;
     }},
    {.Name = "--attachments",
     .In = Group::Attachments,
     .Arguments = "N",
     .Needs = "a number of files",
     .Help = "the visitor may attach up to N files (1 to 10), checked\n"
             "on the server and mailed with the message",
     .Apply = SetAttachmentText<&mailvane::AttachmentOptions::Count>},
    {.Name = "--attachment-kb",
     .In = Group::Attachments,
     .Arguments = "KB",
     .Needs = "a size in kB",
     .Help = "each file at most KB kB (default 5120, at most 20480)",
     .Apply = SetAttachmentText<&mailvane::AttachmentOptions::SizeKb>,
     .Requires = "--attachments"},
    {.Name = "--attachment-types",
     .In = Group::Attachments,
     .Arguments = "LIST",
     .Needs = "a list of extensions",
     .Help = "comma list of the kinds taken (default\n"
             "pdf,jpg,jpeg,png,gif,txt,docx,xlsx,odt,ods, also the\n"
             "only ones the script can check)",
     .Apply = SetAttachmentText<&mailvane::AttachmentOptions::Types>,
     .Requires = "--attachments"},
    {.Name = "--field",
     .In = Group::Form,
     .Usage = Shown::Repeatable,
     .NewUsageLine = true,
     .Arguments = "TYPE NAME LABEL",
     .Needs = "a type, a name and a label",
     .Help = "a field of your own after Subject (repeatable, in order);\n"
             "TYPE is text, email, tel, url, number, date, textarea,\n"
             "select, radio or checkbox; NAME is [a-z][a-z0-9_]*",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // The field starts with no choices; later --option NAME lines add them through AddChoice.
         // Type, name and label are stored unchecked here.
         c.Inputs.Form.Fields.push_back({v[0], v[1], v[2], {}, false});
         return kFine;
     }},
    {.Name = "--option",
     .In = Group::Form,
     .Usage = Shown::Repeatable,
     .Arguments = "NAME TEXT",
     .Needs = "a field name and a text",
     .Help = "a choice of the select or radio field NAME (repeatable,\n"
             "in order)",
     .Apply = AddChoice},
    {.Name = "--consent",
     .In = Group::Form,
     .NewUsageLine = true,
     .Arguments = "TEXT",
     .Needs = "a text",
     .Help = "a box the visitor must tick, with this text; the mail\n"
             "records it and the time",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // A repeated --consent keeps only the last text.
         c.Inputs.Form.Consent = v[0];
         return kFine;
     }},
    {.Name = "--consent-link",
     .In = Group::Form,
     .Arguments = "URL",
     .Needs = "a URL",
     .Help = "the privacy policy the consent box links to",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // A repeated --consent-link keeps only the last link.
         c.Inputs.Form.ConsentLink = v[0];
         return kFine;
     },
     .Requires = "--consent"},
    {.Name = "--language",
     .In = Group::Form,
     .Arguments = "CODE",
     .Needs = "a language code",
     .Help = "the form, its pages and the mail's labels in this\n"
             "language: en (default), de, fr, es, it, nl, pt, pl, ru,\n"
             "ja, zh, ar (not English: the form speaks UTF-8)",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // The code is stored as typed; a repeated --language keeps the last one.
         c.Inputs.Form.Language = v[0];
         return kFine;
     }},
    {.Name = "--text",
     .In = Group::Form,
     .Usage = Shown::Repeatable,
     .Arguments = "KEY VALUE",
     .Needs = "a key and a text",
     .Help = "your own wording of one text (repeatable; the keys:\n"
             "--list-texts)",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // The key/text pairs are appended in order, and the key is not checked here.
         c.Inputs.Form.Texts.push_back({v[0], v[1]});
         return kFine;
     }},
    {.Name = "--list-texts",
     .In = Group::Form,
     .Usage = Shown::Answering,
     .Help = "print the keys of --text with their English texts and exit",
     .Reply = TextList},
    {.Name = "--check",
     .In = Group::Check,
     .Arguments = "URL",
     .Needs = "the URL of the form's script",
     .Help = "ask the script at URL, built as --script FILE (your own\n"
             "copy), what is wrong with its host: one line per item,\n"
             "ok, warning or problem, and what to do",
     .Apply = [](CommandLine& c, const Values& v) -> std::optional<std::string> {
         // A repeated --check keeps only the last URL.
         c.CheckUrl = v[0];
         return kFine;
     }},
    {.Name = "--send-test",
     .In = Group::Check,
     .Help = "with --check: the script also sends one test mail to the\n"
             "owner, as it sends the form's mail",
     .Apply = [](CommandLine& c, const Values&) -> std::optional<std::string> {
         // A flag, so repeats have no further effect.
         c.SendTest = true;
         return kFine;
     },
     .Requires = "--check"},
};

// Another spelling of an option, not shown in the usage text.
struct Alias {
    // FindOption replaces a matching Spelling with Name before it searches the table. Aliases are
    // not in Options(), so the usage text never lists them.
    const char* Spelling;
    const char* Name;
};

// Maps "-h" to "--help".
const Alias kAliases[] = {{"-h", "--help"}};

// Printed after the option list, set off by a blank line.
const char* const kUsageFooter = "The form snippet is printed on standard output.\n"
                                 "Exit codes: 0 built, 1 file error, 2 refused, 64 usage error.\n"
                                 "With --check: 0 no problem, 1 a problem, 2 could not check.\n";

// The usage lines wrap before this column; the option list's help text
// starts at the other.
constexpr std::size_t kUsageWidth = 90;
// OptionLines pads each "  --name ARGS" lead to this column. Joined usage lines stay under
// kUsageWidth: with the current line N long, adding " item" breaks once N+1+len reaches 90, so a
// joined line is at most 89 characters.
constexpr std::size_t kHelpColumn = 30;

} // namespace

// Counts the space-separated words of Arguments: "NAME ADDRESS" gives 2, "TYPE NAME LABEL" gives
// 3, "HOST[:PORT]" gives 1 and "" gives 0.
std::size_t ValueCount(const Option& o) {
    std::size_t count = 0;
    bool inWord = false;
    for (const char* c = o.Arguments; *c != '\0'; ++c) {
        // A word is counted at its first non-space character, which is one at the start or after a
        // space. Repeated spaces therefore don't add words.
        count += (*c != ' ' && !inWord) ? 1 : 0;
        inWord = *c != ' ';
    }
    return count;
}

std::string NameAndArguments(const Option& o) {
    // "--to ADDRESS" for an option with values, and "--utf8" with no trailing space for a flag.
    return std::string(o.Name) + (*o.Arguments != '\0' ? " " : "") + o.Arguments;
}

namespace {

std::string UsageLines() {
    // The first line starts with "usage: mailvane-gen ", and continuation lines are indented by
    // its width, 20 spaces, so options line up.
    const std::string program = "mailvane-gen ";
    const std::string indent(std::string("usage: ").size() + program.size(), ' ');
    std::string text;
    std::string line = "usage: " + program;
    bool lineEmpty = true;
    // This is the group of the last option placed on a line. Answering options are skipped before
    // it is set, so they never cause a group break.
    std::optional<Group> group;
    std::string answering;
    for (const Option& o : Options()) {
        // Answering options are gathered in table order onto one last line, such as "--help |
        // --version | --list-texts".
        if (o.Usage == Shown::Answering) {
            answering += (answering.empty() ? "" : " | ") + std::string(o.Name);
            continue;
        }
        std::string item = NameAndArguments(o);
        // For example "[--recipient NAME ADDRESS]..." for a repeatable option and "[--to ADDRESS]"
        // for an optional one. Required options stay bare.
        if (o.Usage != Shown::Required)
            item = "[" + item + "]" + (o.Usage == Shown::Repeatable ? "..." : "");
        // A line breaks when the option asks for it, when the group differs from the previous
        // option's, or when the line would get too wide. `group` starts empty, so the first option
        // never breaks on a group change.
        const bool breakHere = o.NewUsageLine || (group && *group != o.In) ||
                               line.size() + 1 + item.size() >= kUsageWidth;
        // The lineEmpty test keeps a break from emitting an empty line. An item too wide for a
        // fresh indented line still goes on that line alone and exceeds the width.
        if (!lineEmpty && breakHere) {
            text += line + "\n";
            line = indent;
            lineEmpty = true;
        }
        line += (lineEmpty ? "" : " ") + item;
        lineEmpty = false;
        group = o.In;
    }
    // The last line is pending until here, since lines are only emitted when the next item breaks.
    text += line + "\n";
    // The seven spaces match the width of "usage: ".
    return text + "       " + program + answering + "\n";
}

// Builds the option's block in the list: the name and placeholders, then Help's lines starting at
// kHelpColumn.
std::string OptionLines(const Option& o) {
    std::string lead = "  " + NameAndArguments(o);
    std::string text;
    // A name too long for its column stands on a line of its own.
    if (lead.size() >= kHelpColumn) {
        text = lead + "\n";
        lead.clear();
    }
    // This pads with spaces. After clear() it gives 30 spaces for the first help line.
    lead.resize(kHelpColumn, ' ');
    const std::string help = o.Help;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = help.find('\n', start);
        // When no '\n' is left, npos as the length takes the rest. An empty Help still yields one
        // line holding just the lead.
        text += lead + help.substr(start, end == std::string::npos ? end : end - start) + "\n";
        if (end == std::string::npos)
            return text;
        // Later help lines start at the same column with no name.
        lead = std::string(kHelpColumn, ' ');
        start = end + 1;
    }
}

} // namespace

// Options are listed in table order, each group after a blank line and its heading. Answering
// options are included here, such as --list-texts under the form heading, though the usage lines
// show them apart.
std::string UsageText() {
    std::string text = UsageLines();
    std::optional<Group> group;
    for (const Option& o : Options()) {
        // An empty optional differs from every Group, so the first option always starts with a
        // blank line. Group::General has no heading, so only that blank line is printed.
        if (group != o.In) {
            text += "\n";
            for (const GroupHeading& heading : kGroupHeadings)
                if (heading.Of == o.In)
                    text += std::string(heading.Heading) + "\n";
        }
        text += OptionLines(o);
        group = o.In;
    }
    return text + "\n" + kUsageFooter;
}

// The table is static, so the span and the pointers FindOption returns stay valid for the whole
// run.
std::span<const Option> Options() {
    return kOptionTable;
}

// The spelling is taken by value so that an alias can be swapped in locally. Matching is exact and
// case-sensitive, so "--Help" finds nothing and returns nullptr.
const Option* FindOption(std::string spelling) {
    for (const Alias& alias : kAliases)
        if (spelling == alias.Spelling)
            spelling = alias.Name;
    for (const Option& o : Options())
        if (spelling == o.Name)
            return &o;
    return nullptr;
}

} // namespace mailvane::tools
