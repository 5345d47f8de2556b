// The contact-form generator: the HTML snippet, the PHP handler script and
// the build operation that ties them to the caller's window or tool.
#include "generator/FormGenerator.h"

#include "platform/Platform.h"

#include <optional>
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

// Prints a visitor-supplied value on the confirmation page. The charset is
// named so that any 8-bit text passes through unchanged (with the default
// UTF-8 a non-UTF-8 byte would make the whole value vanish); ENT_COMPAT
// leaves single quotes alone.
std::string PhpEchoEscaped(const std::string& expression) {
    return "<?php echo htmlspecialchars(" + expression + ", ENT_COMPAT, 'ISO-8859-1'); ?>";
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

constexpr const char* kFieldStyle =
    "style=\"border: 1px solid #cccccc; background-color: #ffffff;\"";

} // namespace

std::string ControlCharacterMessage(const std::string& what, const std::string& value) {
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
    return what + " '" + shown +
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
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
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
            lines.push_back((first ? "<option selected>" : "<option>") +
                            EscapeForHtml(NormaliseOptionText(r.Name)) + "</option>");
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

StringList BuildHandlerScript(const BuildInputs& inputs) {
    const RequireFlags& req = inputs.Require;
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
    // Line breaks are taken out of both parts so a visitor can't start
    // header lines of their own.
    s.push_back("$email = \"From: \" . str_replace(array(\"\\r\", \"\\n\"), '', $name) . \" <\" . "
                "str_replace(array(\"\\r\", \"\\n\"), '', $email) . \">\";");
    s.push_back("$sent = mail($to, $subject, $body, $email);");
    s.push_back("?>");
    s.push_back("");

    // Confirmation page.
    s.push_back("<html>");
    s.push_back("<head>");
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
                "sucesfully sent to: \" . htmlspecialchars($to, ENT_COMPAT, 'ISO-8859-1'); } else "
                "{ echo \"Email message wasn't sent\"; } "
                "?></font></b></center><p>");
    s.push_back("      <b>Subject:</b> " + PhpEchoEscaped("$subject1") + "<br>");
    // $email holds the mail header by now, so the posted address is read
    // again, as safely as above.
    s.push_back("      <b>From:</b> " +
                PhpEchoEscaped("isset($_POST['email']) && is_string($_POST['email']) ? "
                               "$_POST['email'] : \"\"") +
                " <br>");
    s.push_back("      <b>Message:</b> <br>");
    s.push_back("      " + PhpEchoEscaped("$message"));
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

    const std::optional<std::string> path = host.AskScriptPath();
    if (!path) {
        host.ShowFormCodePage();
        result.Outcome = BuildOutcome::Cancelled;
        return result;
    }
    result.ScriptPath = *path;

    for (const std::string& line :
         BuildFormSnippet(inputs.Mode, inputs.Recipients, ScriptFileName(*path)))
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
