// SPDX-License-Identifier: MIT
// The contact-form generator: the HTML snippet, the PHP handler script and
// the build operation that ties them to the caller's window or tool, and
// the delivery options that change the form and how its mail is sent.
#include "generator/FormGenerator.h"

#include "platform/Platform.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace mailvane {

namespace {

// Owner-typed values land inside PHP double-quoted strings, where a quote
// would end the string and a dollar sign would start an interpolation.
std::string EscapeForPhpString(const std::string& value) {
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value) {
        if (c == '\\' || c == '"' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

// Names shown in the form must be submitted back byte for byte, so the
// four characters HTML gives meaning to inside text and attributes are
// written as entities; the browser decodes them before posting.
std::string EscapeForHtml(const std::string& value) {
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The flags and charset of every htmlspecialchars call on the answer pages.
// The charset is named so that any 8-bit text passes through unchanged
// (with PHP's default UTF-8 a non-UTF-8 byte would make the whole value
// vanish); a UTF-8 page instead shows such a byte as U+FFFD. ENT_COMPAT
// leaves single quotes alone.
std::string HtmlEscapeArguments(const DeliveryOptions& delivery) {
    return delivery.Utf8 ? "ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'" : "ENT_COMPAT, 'ISO-8859-1'";
}

std::string PhpEchoEscaped(const std::string& expression, const DeliveryOptions& delivery) {
    return "<?php echo htmlspecialchars(" + expression + ", " + HtmlEscapeArguments(delivery) +
           "); ?>";
}

// One posted field read so that it can't warn: a missing field or one sent
// as an array reads as empty, and NUL bytes (which mail() refuses with a
// fatal error) are dropped.
std::string PhpReadField(const std::string& variable, const std::string& field) {
    const std::string post = "$_POST['" + field + "']";
    return "$" + variable + "=isset(" + post + ") && is_string(" + post +
           ") ? str_replace(\"\\0\", \"\", " + post + ") : \"\";";
}

bool IsAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool HoldsControl(const std::string& value) {
    for (char c : value) {
        if (IsControl(c))
            return true;
    }
    return false;
}

char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

// The first owner value the build can't use, checked in a fixed order:
// the address that is in use (the single one, or every recipient's), the
// prefix, then the recipient names as the form offers them.
std::optional<std::pair<BuildOutcome, std::string>> OwnerValueRefusal(const BuildInputs& in) {
    using Refusal = std::pair<BuildOutcome, std::string>;
    if (in.Mode == RecipientMode::Single) {
        if (in.SingleAddress.empty())
            return Refusal{BuildOutcome::RefusedEmptyAddress, kEmptyAddressMessage};
        if (HoldsControl(in.SingleAddress))
            return Refusal{BuildOutcome::RefusedControlCharacter,
                           ControlCharacterMessage("The single address", in.SingleAddress)};
    } else {
        for (const Recipient& r : in.Recipients) {
            if (HoldsControl(r.Address))
                return Refusal{BuildOutcome::RefusedControlCharacter,
                               ControlCharacterMessage("The recipient email address", r.Address)};
        }
    }
    if (HoldsControl(in.SubjectPrefix))
        return Refusal{BuildOutcome::RefusedControlCharacter,
                       ControlCharacterMessage("The subject prefix", in.SubjectPrefix)};
    if (in.Mode == RecipientMode::Choice) {
        for (const Recipient& r : in.Recipients) {
            const std::string name = NormaliseOptionText(r.Name);
            if (HoldsControl(name))
                return Refusal{BuildOutcome::RefusedControlCharacter,
                               ControlCharacterMessage("The recipient name", name)};
        }
    }
    return std::nullopt;
}

// A value as a refusal shows it: control bytes written out (\n, \x01), so
// the message stays on one line and shows what is wrong.
std::string WithControlsWritten(const std::string& value) {
    std::string shown;
    for (char c : value) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (IsControl(c))
            shown += std::string("\\x") + HexDigit(static_cast<unsigned char>(c) >> 4) +
                     HexDigit(static_cast<unsigned char>(c));
        else
            shown += c;
    }
    return shown;
}

constexpr const char* kFieldStyle =
    "style=\"border: 1px solid #cccccc; background-color: #ffffff;\"";

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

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

// One option of the recipient list; the first is preselected.
std::string OptionLine(const Recipient& r, bool first) {
    return (first ? "<option selected>" : "<option>") + EscapeForHtml(NormaliseOptionText(r.Name)) +
           "</option>";
}

// The sender header of the classic script. Line breaks are taken out of
// both parts so a visitor can't start header lines of their own.
constexpr const char* kClassicSenderLine =
    "$email = \"From: \" . str_replace(array(\"\\r\", \"\\n\"), '', $name) . \" <\" . "
    "str_replace(array(\"\\r\", \"\\n\"), '', $email) . \">\";";

// --- delivery options: the snippet ------------------------------------------

// Off-screen rather than display:none, which some robots skip; the wrapper
// keeps it from screen readers, tabindex from the keyboard, autocomplete
// from the browser's own filling-in.
constexpr const char* kHoneypotWrapper =
    "<div aria-hidden=\"true\" style=\"position: absolute; left: -10000px; top: auto; "
    "width: 1px; height: 1px; overflow: hidden;\">";

std::string HoneypotInput(const std::string& idAttribute) {
    return std::string("<input type=\"text\"") + idAttribute + " name=\"" + kHoneypotField +
           "\" value=\"\" tabindex=\"-1\" autocomplete=\"off\">";
}

// Inherits the page's font and colours and never grows wider than the page.
constexpr const char* kModernFieldStyle =
    "style=\"box-sizing: border-box; max-width: 100%; font: inherit;\"";

// A labelled control in two lines: the label, then the control.
void AppendModernField(StringList& lines, const char* tag, const char* type, const char* field,
                       const char* label, const char* sizeAttributes, bool required) {
    const std::string id = std::string("mailvane-") + field;
    std::string control = std::string("<") + tag;
    if (type != nullptr)
        control += std::string(" type=\"") + type + "\"";
    control += " id=\"" + id + "\" name=\"" + field + "\" " + sizeAttributes + " " +
               kModernFieldStyle + (required ? " required" : "") + ">";
    if (std::string(tag) == "textarea")
        control += "</textarea>";
    lines.push_back("<p><label for=\"" + id + "\">" + label + "</label><br>");
    lines.push_back(control + "</p>");
}

// The form as plain HTML5: a label tied to every control, the browser's own
// checks on exactly the fields the script requires, and no markup or style
// that fights the page it is pasted into. Names, option texts and the
// action are the classic form's.
StringList ModernFormSnippet(const BuildInputs& in, const std::string& action) {
    const DeliveryOptions& d = in.Delivery;
    StringList lines;
    lines.push_back("<form method=\"post\" action=\"" + action + "\"" +
                    (d.Utf8 ? " accept-charset=\"UTF-8\"" : "") + ">");
    if (in.Mode == RecipientMode::Choice) {
        lines.push_back("<p><label for=\"mailvane-sendto\">Send to:</label><br>");
        lines.push_back(std::string("<select id=\"mailvane-sendto\" name=\"sendto\" ") +
                        kModernFieldStyle + ">");
        bool first = true;
        for (const Recipient& r : in.Recipients) {
            lines.push_back(OptionLine(r, first));
            first = false;
        }
        lines.push_back("</select></p>");
    }
    const RequireFlags& req = in.Require;
    AppendModernField(lines, "input", "text", "name", "Your Name:", "size=\"26\"", req.Name);
    AppendModernField(lines, "input", "email", "email", "Your E-mail Address:", "size=\"26\"",
                      req.Address);
    AppendModernField(lines, "input", "text", "subject", "Subject:", "size=\"48\"", req.Subject);
    AppendModernField(lines, "textarea", nullptr, "message", "Message:", "cols=\"40\" rows=\"10\"",
                      req.Message);
    if (d.Honeypot)
        lines.push_back(std::string(kHoneypotWrapper) +
                        "<label for=\"mailvane-website\">Website</label> " +
                        HoneypotInput(" id=\"mailvane-website\"") + "</div>");
    lines.push_back("<p><input type=\"submit\" value=\"send\" style=\"font: inherit;\"></p>");
    lines.push_back("</form>");
    return lines;
}

// --- delivery options: the script -------------------------------------------

// Header texts under the UTF-8 option, written with core PHP only (no
// mbstring). Invalid UTF-8 is first made valid (U+FFFD), line breaks are
// dropped; a text that is printable ASCII, short enough for one header line
// and free of "=?" goes as it is (a display name as a quoted string), any
// other as RFC 2047 base64 words of at most 39 bytes cut between
// characters, one word per folded line, so no line passes 76 octets (an
// encoded display name ends in a fold, which puts the address that follows
// on a line of its own).
const char* const kUtf8HeaderFunctions[] = {
    // One script line each; the parentheses keep a line split in two here.
    ("function mailvane_utf8($text) { return "
     "htmlspecialchars_decode(htmlspecialchars($text, ENT_NOQUOTES | ENT_SUBSTITUTE, 'UTF-8'), "
     "ENT_NOQUOTES); }"),
    "function mailvane_header($text, $phrase) {",
    "  $text = mailvane_utf8(str_replace(array(\"\\r\", \"\\n\"), '', $text));",
    ("  if (preg_match('/^[\\x20-\\x7E]{0,900}$/D', $text) === 1 && strpos($text, '=?') === "
     "false) {"),
    "    return $phrase ? '\"' . addcslashes($text, '\"\\\\') . '\"' : $text;",
    "  }",
    "  $words = array();",
    "  for ($at = 0, $length = strlen($text); $at < $length; $at += $size) {",
    "    $size = min(39, $length - $at);",
    "    while ($size > 1 && $at + $size < $length && (ord($text[$at + $size]) & 0xC0) == 0x80) {",
    "      $size--;",
    "    }",
    "    $words[] = '=?UTF-8?B?' . base64_encode(substr($text, $at, $size)) . '?=';",
    "  }",
    "  return implode(\"\\r\\n \", $words) . ($phrase ? \"\\r\\n\" : \"\");",
    "}",
};

// Replaces the classic sender header and mail() call when an option changes
// how the mail is sent.
void AppendSending(StringList& s, const DeliveryOptions& d) {
    if (d.Utf8)
        for (const char* line : kUtf8HeaderFunctions)
            s.push_back(line);
    const std::string sender = EscapeForPhpString(d.SenderAddress);
    if (!d.SenderAddress.empty() || d.Utf8) {
        s.push_back("$fromname = str_replace(array(\"\\r\", \"\\n\"), '', $name);");
        // The display name quoted (or encoded) so that any name reads back
        // as it was typed; no name, no display name.
        s.push_back(std::string("$phrase = $fromname != \"\" ? ") +
                    (d.Utf8 ? "mailvane_header($fromname, true)"
                            : "'\"' . addcslashes($fromname, '\"\\\\') . '\"'") +
                    " . \" \" : \"\";");
    }
    if (!d.SenderAddress.empty()) {
        s.push_back("$replyto = $email;");
        s.push_back("$email = \"From: \" . $phrase . \"<" + sender + ">\";");
        // Only an address that is one gets the replies; FILTER_VALIDATE_EMAIL
        // also refuses line breaks.
        s.push_back("if (filter_var($replyto, FILTER_VALIDATE_EMAIL) !== false) { $email .= "
                    "\"\\r\\nReply-To: \" . $phrase . \"<\" . $replyto . \">\"; }");
    } else if (d.Utf8) {
        s.push_back("$email = \"From: \" . $phrase . \"<\" . str_replace(array(\"\\r\", "
                    "\"\\n\"), '', $email) . \">\";");
    } else {
        s.push_back(kClassicSenderLine);
    }
    if (d.Utf8) {
        s.push_back("$subject = mailvane_header($subject, false);");
        s.push_back("$body = mailvane_utf8($body);");
        // 8bit allows lines of 998 octets at most; a longer paragraph goes
        // quoted-printable instead of being broken by a mail server.
        s.push_back("$encoding = preg_match('/[^\\r\\n]{999}/', $body) === 1 ? "
                    "'quoted-printable' : '8bit';");
        s.push_back("if ($encoding != '8bit') { $body = quoted_printable_encode($body); }");
        s.push_back("$email .= \"\\r\\nMIME-Version: 1.0\\r\\nContent-Type: text/plain; "
                    "charset=UTF-8\\r\\nContent-Transfer-Encoding: \" . $encoding;");
    }
    std::string send = "$sent = ";
    if (d.Honeypot) {
        // A robot that filled the trap is told the mail went out.
        s.push_back(std::string("$trap = isset($_POST['") + kHoneypotField + "']) && $_POST['" +
                    kHoneypotField + "'] !== \"\";");
        send += "$trap ? true : ";
    }
    send += "mail($to, $subject, $body, $email";
    // The envelope sender, so that SPF can align with the From address.
    if (!d.SenderAddress.empty())
        send += ", \"-f" + sender + "\"";
    s.push_back(send + ");");
}

} // namespace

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

std::string NormaliseOptionText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (char c : text) {
        if (IsAsciiWhitespace(c)) {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

std::string PercentEncodeFileName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const bool unreserved =
            IsAsciiLetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += HexDigit(byte >> 4);
            out += HexDigit(byte);
        }
    }
    return out;
}

std::string ScriptFileName(const std::string& path) {
    // The form must post to the very file that was written, so the name is
    // cut by the rules of the system the file lives on: a backslash or a
    // colon is part of a file name where only '/' separates folders.
    return platform::FileNameOf(path);
}

StringList BuildFormSnippet(RecipientMode mode, const std::vector<Recipient>& recipients,
                            const std::string& scriptFileName) {
    const std::string style = kFieldStyle;
    StringList lines;
    lines.push_back("<font face=\"verdana\" size=\"1\">");
    lines.push_back("<form method=\"post\" action=\"" + PercentEncodeFileName(scriptFileName) +
                    "\">");
    if (mode == RecipientMode::Choice) {
        lines.push_back("Send to:<br>");
        lines.push_back("<select size=\"1\" name=\"sendto\" " + style + " size=\"26\">");
        bool first = true;
        for (const Recipient& r : recipients) {
            lines.push_back(OptionLine(r, first));
            first = false;
        }
        lines.push_back("</select>");
        lines.push_back("<p>");
    }
    lines.push_back("Your Name:<br>");
    lines.push_back("<input type=\"text\" name=\"name\" " + style + " size=\"26\"><br><br>");
    lines.push_back("Your E-mail Address:<br>");
    lines.push_back("<input type=\"text\" name=\"email\" " + style + " size=\"26\"><br><br>");
    lines.push_back("Subject:<br>");
    lines.push_back("<input type=\"text\" name=\"subject\" " + style + " size=\"48\"><br><br>");
    lines.push_back("Message:<br>");
    lines.push_back("<textarea name=\"message\" cols=\"40\" rows=\"10\" " + style + "></textarea>");
    lines.push_back("<br><br>");
    lines.push_back("<input type=\"submit\" value=\"send\" " + style + ">");
    lines.push_back("</p>");
    lines.push_back("</form>");
    lines.push_back("</font>");
    return lines;
}

StringList BuildFormSnippet(const BuildInputs& inputs, const std::string& scriptFileName) {
    const DeliveryOptions& d = inputs.Delivery;
    if (d.ModernHtml)
        return ModernFormSnippet(inputs, PercentEncodeFileName(scriptFileName));
    StringList lines = BuildFormSnippet(inputs.Mode, inputs.Recipients, scriptFileName);
    if (d.Utf8) {
        std::string& form = lines.at(1);
        form.insert(form.size() - 1, " accept-charset=\"UTF-8\"");
    }
    if (d.Honeypot) {
        const auto submit = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("<input type=\"submit\"", 0) == 0;
        });
        lines.insert(submit, std::string(kHoneypotWrapper) + HoneypotInput("") + "</div>");
    }
    return lines;
}

StringList BuildHandlerScript(const BuildInputs& inputs) {
    const RequireFlags& req = inputs.Require;
    const DeliveryOptions& delivery = inputs.Delivery;
    StringList s;
    s.reserve(100 + 3 * inputs.Recipients.size());

    // Opening. The posted fields are read before the test so that the
    // error page below can tell which of them were empty; the test compares
    // with "" so that a field holding "0" counts as filled.
    s.push_back("<?php");
    s.push_back(PhpReadField("name", "name"));
    s.push_back(PhpReadField("email", "email"));
    s.push_back(PhpReadField("subject1", "subject"));
    s.push_back(PhpReadField("message", "message"));

    std::string test = "if (";
    bool first = true;
    auto piece = [&](bool set, const char* variable) {
        if (!set)
            return;
        if (!first)
            test += " && ";
        test += std::string("$") + variable + " != \"\"";
        first = false;
    };
    piece(req.Name, "name");
    piece(req.Address, "email");
    piece(req.Subject, "subject1");
    piece(req.Message, "message");
    test += ") {";
    s.push_back(test);

    s.push_back("$ip=$_SERVER[\"REMOTE_ADDR\"];");
    s.push_back("$host = gethostbyaddr($_SERVER['REMOTE_ADDR']);");
    s.push_back("$host = $ip.\".\".$host;");
    s.push_back("$mon=date('m');");
    s.push_back("$day=date('j');");
    s.push_back("$year=date('y');");
    s.push_back("$hour=date('g');");
    s.push_back("$min=date('i');");
    s.push_back("$sec=date('s');");
    s.push_back("$hour=$hour-2;");
    s.push_back("if($hour<=0) { $hour+=12; }");
    s.push_back("$ts = \"$hour:$min:$sec on $day/$mon/$year\";");
    s.push_back("");

    // Recipient.
    s.push_back("");
    if (inputs.Mode == RecipientMode::Single) {
        s.push_back("$to=\"" + EscapeForPhpString(inputs.SingleAddress) + "\";");
    } else {
        // Matched with === against the name: switch's loose comparison
        // would take "1e1" for "10" and "00" for "0".
        s.push_back("$sendto=isset($_POST['sendto']) && is_string($_POST['sendto']) ? "
                    "$_POST['sendto'] : \"\";");
        s.push_back("switch (true)");
        s.push_back("{");
        for (const Recipient& r : inputs.Recipients) {
            s.push_back("case $sendto === \"" + EscapeForPhpString(NormaliseOptionText(r.Name)) +
                        "\":");
            s.push_back("  $to=\"" + EscapeForPhpString(r.Address) + "\";");
            s.push_back("  break;");
        }
        s.push_back("default:");
        const std::string fallback =
            inputs.Recipients.empty() ? std::string() : inputs.Recipients.front().Address;
        s.push_back("  $to=\"" + EscapeForPhpString(fallback) + "\";");
        s.push_back("}");
        s.push_back(" ");
    }

    // Subject, body and sending.
    s.push_back("$subject=\"" + EscapeForPhpString(inputs.SubjectPrefix) + "\".\" $subject1\";");
    s.push_back("");
    s.push_back("$body=\"");
    s.push_back("Message from: $name");
    s.push_back("Subject: $subject1");
    s.push_back("E-mail: $email");
    s.push_back("");
    s.push_back("Message: ");
    s.push_back("$message");
    s.push_back("");
    s.push_back("Host: $host");
    s.push_back("Time: $ts\";");
    s.push_back("");
    if (delivery.AnyMailOption()) {
        AppendSending(s, delivery);
    } else {
        s.push_back(kClassicSenderLine);
        s.push_back("$sent = mail($to, $subject, $body, $email);");
    }
    // Nothing is printed before this point, so the header goes out even
    // where PHP buffers no output.
    if (!delivery.ThankYouUrl.empty())
        s.push_back("if ($sent) { header(\"Location: " + EscapeForPhpString(delivery.ThankYouUrl) +
                    "\", true, 303); exit; }");
    s.push_back("?>");
    s.push_back("");

    // Confirmation page.
    s.push_back("<html>");
    s.push_back("<head>");
    if (delivery.Utf8)
        s.push_back("<meta charset=\"utf-8\">");
    s.push_back("<title>Email Sent</title>");
    s.push_back("</head>");
    s.push_back("<body bgcolor=\"#ffffff\" text=\"#666666\">");
    s.push_back("");
    s.push_back("<p>&nbsp;</p>");
    s.push_back("<center>");
    s.push_back("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"400\" "
                "bordercolor=\"#919191\" bgcolor=\"#E6E6E6\">");
    s.push_back("  <tr>");
    s.push_back("    <td width=\"100%\">");
    s.push_back("      <p><center><b><font color=\"#000000\"><?php if ($sent) { echo \"Email was "
                "sucesfully sent to: \" . htmlspecialchars($to, " +
                HtmlEscapeArguments(delivery) +
                "); } else "
                "{ echo \"Email message wasn't sent\"; } "
                "?></font></b></center><p>");
    s.push_back("      <b>Subject:</b> " + PhpEchoEscaped("$subject1", delivery) + "<br>");
    // $email holds the mail header by now, so the posted address is read
    // again, as safely as above.
    s.push_back("      <b>From:</b> " +
                PhpEchoEscaped("isset($_POST['email']) && is_string($_POST['email']) ? "
                               "$_POST['email'] : \"\"",
                               delivery) +
                " <br>");
    s.push_back("      <b>Message:</b> <br>");
    s.push_back("      " + PhpEchoEscaped("$message", delivery));
    s.push_back("      ");
    s.push_back("    </td>");
    s.push_back("  </tr>");
    s.push_back("</table>");
    s.push_back("");
    s.push_back("</body>");
    s.push_back("</html>");
    s.push_back("");

    // Error page.
    s.push_back("<?php");
    s.push_back("} else {");
    s.push_back("?>");
    s.push_back("");
    s.push_back("<html>");
    s.push_back("<head>");
    if (delivery.Utf8)
        s.push_back("\t<meta charset=\"utf-8\">");
    s.push_back("\t<title>Contact email error</title>");
    s.push_back("</head>");
    s.push_back("");
    s.push_back("<body bgcolor=\"#ffffff\" text=\"#666666\">");
    s.push_back("<p>");
    s.push_back("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"400\" "
                "bordercolor=\"#919191\" bgcolor=\"#E6E6E6\">");
    s.push_back("  <tr>");
    s.push_back("    <td width=\"100%\">");
    s.push_back("\t\t\t<center>");
    s.push_back("\t\t\t<b>There was an error with processing the email.</b><br>");
    s.push_back("\t\t\t<p>");
    s.push_back("\t\t\t<font color=\"#FF0000\">Errors where:</font><br>");
    s.push_back("\t\t\t<?php");
    if (req.Name) {
        s.push_back("\t\t\t\tIf ($name == \"\")");
        s.push_back("\t\t\t\t\techo \"Name feild is empty<br>\";");
        s.push_back("\t");
    }
    if (req.Address) {
        s.push_back("\t\t\t\tIf ($email == \"\") ");
        s.push_back("\t\t\t\t\techo \"Email feild is empty<br>\";");
        s.push_back("");
    }
    if (req.Subject) {
        s.push_back("\t\t\t\tif ($subject1 == \"\") ");
        s.push_back("\t\t\t\t\techo \"Subject feild is empty<br>\";");
        s.push_back("\t\t");
    }
    if (req.Message) {
        s.push_back("\t\t\t\tif ($message == \"\") ");
        s.push_back("\t\t\t\t\techo \"Message feild is empty<br>\";\t");
    }
    s.push_back("\t\t\t?>");
    s.push_back("\t\t<p>");
    s.push_back("\t\tEmail message wasn't sent");
    s.push_back("      ");
    s.push_back("    </td>");
    s.push_back("  </tr>");
    s.push_back("</table>");
    s.push_back("</body>");
    s.push_back("</html>");
    s.push_back("");
    s.push_back("<?php");
    s.push_back("}");
    s.push_back("?>");
    return s;
}

std::string JoinScriptLines(const StringList& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string out;
    out.reserve(size);
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

BuildResult Build(BuildHost& host) {
    BuildResult result;
    host.ClearSnippetView();
    const BuildInputs inputs = host.CurrentInputs();

    if (inputs.Mode == RecipientMode::Choice && inputs.Recipients.empty()) {
        host.ShowError(kNoRecipientsMessage);
        result.Outcome = BuildOutcome::RefusedNoRecipients;
        return result;
    }
    const RequireFlags& req = inputs.Require;
    if (!req.Name && !req.Address && !req.Subject && !req.Message) {
        host.ShowError(kNoValidationMessage);
        result.Outcome = BuildOutcome::RefusedNoValidation;
        return result;
    }
    if (const auto refusal = OwnerValueRefusal(inputs)) {
        host.ShowError(refusal->second);
        result.Outcome = refusal->first;
        return result;
    }

    const DeliveryOptions& delivery = inputs.Delivery;
    if (!delivery.SenderAddress.empty() && !IsPlainSenderAddress(delivery.SenderAddress)) {
        host.ShowError(SenderAddressMessage(delivery.SenderAddress));
        result.Outcome = BuildOutcome::RefusedSenderAddress;
        return result;
    }
    if (!delivery.ThankYouUrl.empty() && !IsThankYouUrl(delivery.ThankYouUrl)) {
        host.ShowError(ThankYouUrlMessage(delivery.ThankYouUrl));
        result.Outcome = BuildOutcome::RefusedThankYouUrl;
        return result;
    }

    const std::optional<std::string> path = host.AskScriptPath();
    if (!path) {
        host.ShowFormCodePage();
        result.Outcome = BuildOutcome::Cancelled;
        return result;
    }
    result.ScriptPath = *path;

    for (const std::string& line : BuildFormSnippet(inputs, ScriptFileName(*path)))
        host.AppendSnippetLine(line);

    StringList scratch = BuildHandlerScript(inputs);
    const Status written = platform::WriteFileAtomically(*path, JoinScriptLines(scratch));
    if (!written) {
        // The snippet stays in the view and the page stays where it was,
        // so the user sees the error against the settings that caused it.
        result.Outcome = BuildOutcome::FileError;
        result.ErrorMessage = written.ErrorMessage();
        return result;
    }
    scratch.clear();
    host.ShowFormCodePage();
    result.Outcome = BuildOutcome::Built;
    return result;
}

} // namespace mailvane
