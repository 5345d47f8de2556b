// The contact-form generator: the HTML snippet, the PHP handler script and
// the build operation that ties them to the caller's window or tool.
#include "generator/FormGenerator.h"

#include "platform/Platform.h"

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

constexpr const char* kFieldStyle =
    "style=\"border: 1px solid #cccccc; background-color: #ffffff;\"";

} // namespace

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
    lines.push_back("<form method=\"post\" action=\"" + EscapeForHtml(scriptFileName) + "\">");
    if (mode == RecipientMode::Choice) {
        lines.push_back("Send to:<br>");
        lines.push_back("<select size=\"1\" name=\"sendto\" " + style + " size=\"26\">");
        bool first = true;
        for (const Recipient& r : recipients) {
            lines.push_back((first ? "<option selected>" : "<option>") + EscapeForHtml(r.Name) +
                            "</option>");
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
    // error page below can tell which of them were empty.
    s.push_back("<?php");
    s.push_back("$name=$_POST['name'];");
    s.push_back("$email=$_POST['email'];");
    s.push_back("$subject1=$_POST['subject'];");
    s.push_back("$message=$_POST['message'];");

    std::string test = "if (";
    bool first = true;
    auto piece = [&](bool set, const char* field) {
        if (!set)
            return;
        if (first)
            test += std::string("$_POST['") + field + "'] != \"\"";
        else
            test += std::string(" && $_POST['") + field + "']";
        first = false;
    };
    piece(req.Name, "name");
    piece(req.Address, "email");
    piece(req.Subject, "subject");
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
        s.push_back("switch ($_POST['sendto'])");
        s.push_back("{");
        for (const Recipient& r : inputs.Recipients) {
            s.push_back("case \"" + EscapeForPhpString(r.Name) + "\":");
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
                "sucesfully sent to: \" . $to; } else { echo \"Email message wasn't sent\"; } "
                "?></font></b></center><p>");
    s.push_back("      <b>Subject:</b> " + PhpEchoEscaped("$subject1") + "<br>");
    s.push_back("      <b>From:</b> " + PhpEchoEscaped("$_POST['email']") + " <br>");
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
