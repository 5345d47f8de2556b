// SPDX-License-Identifier: MIT
// The PHP handler script, one section after another: the posted fields,
// the test of the required ones, the robot layers, the visitor's details,
// the recipient, the message, the sending, and the two answer pages, in
// the classic markup or as HTML5.
#include "generator/HandlerScript.h"

#include "generator/Attachments.h"
#include "generator/FormFields.h"
#include "generator/LiveCheckSection.h"
#include "generator/MailSending.h"
#include "generator/RobotLayers.h"
#include "generator/TextEscaping.h"

#include <iterator>

namespace mailvane {

// The charset is named so that any 8-bit text passes through unchanged
// (with PHP's default UTF-8 a non-UTF-8 byte would make the whole value
// vanish); a UTF-8 page instead shows such a byte as U+FFFD. ENT_COMPAT
// leaves single quotes alone.
std::string HtmlEscapeArguments(const DeliveryOptions& delivery) {
    return delivery.Utf8 ? "ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'" : "ENT_COMPAT, 'ISO-8859-1'";
}

namespace {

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

// A UTF-8 page names its charset in the header itself: a host's
// default_charset (ISO-8859-1 on some) would otherwise win over the page's
// <meta charset>. Where PHP already printed something (a start-up
// warning), the headers are gone and header() would only warn.
void AppendOpening(StringList& s, const BuildInputs& in) {
    s.push_back("<?php");
    if (in.Delivery.Utf8)
        s.push_back("if (!headers_sent()) { header('Content-Type: text/html; charset=UTF-8'); }");
}

// The posted fields are read before the test so that the error page can
// tell which of them were empty; so are the files, checked. A field over
// 64 kB is refused before any other work on the post, so a huge post
// costs little; the error page names it. A line break counts once, as the
// browser counted it, though it comes as CR LF.
void AppendFieldReads(StringList& s, const BuildInputs& in) {
    s.push_back("$oversize = \"\"; foreach ($_POST as $field => $value) { if (is_string($value) && "
                "strlen($value) - substr_count($value, \"\\r\\n\") > 65536) { $oversize = (string) "
                "$field; break; } }");
    s.push_back(PhpReadField("name", "name"));
    s.push_back(PhpReadField("email", "email"));
    s.push_back(PhpReadField("subject1", "subject"));
    s.push_back(PhpReadField("message", "message"));
    AppendAttachmentChecks(s, in);
}

// The four fields the owner may require, in the order the script tests
// them, with the error page's lines for one that came empty (their odd
// spacing is the page's as it has always been written).
struct RequiredField {
    bool RequireFlags::*Required;
    const char* Variable;
    const char* EmptyTest;
    const char* EmptyReport;
    const char* After;   // the line after the report; nullptr: none
    const char* TextKey; // the modern page's text for it
};

constexpr RequiredField kRequiredFields[] = {
    {&RequireFlags::Name, "name", "\t\t\t\tIf ($name == \"\")",
     "\t\t\t\t\techo \"Name feild is empty<br>\";", "\t", "empty_name"},
    {&RequireFlags::Address, "email", "\t\t\t\tIf ($email == \"\") ",
     "\t\t\t\t\techo \"Email feild is empty<br>\";", "", "empty_email"},
    {&RequireFlags::Subject, "subject1", "\t\t\t\tif ($subject1 == \"\") ",
     "\t\t\t\t\techo \"Subject feild is empty<br>\";", "\t\t", "empty_subject"},
    {&RequireFlags::Message, "message", "\t\t\t\tif ($message == \"\") ",
     "\t\t\t\t\techo \"Message feild is empty<br>\";\t", nullptr, "empty_message"},
};

// Compares with "" so that a field holding "0" counts as filled.
std::string FilledTest(const BuildInputs& in) {
    std::string test;
    for (const RequiredField& field : kRequiredFields) {
        if (!(in.Require.*field.Required))
            continue;
        if (!test.empty())
            test += " && ";
        test += std::string("$") + field.Variable + " != \"\"";
    }
    return test;
}

void AppendRobotSection(StringList& s, const BuildInputs& in, const RobotNumbers& numbers) {
    AppendRobotChecks(s, in, numbers, FilledTest(in));
}

void AppendErrorPageMarkup(StringList& s, const BuildInputs& in);

// A post with a field over 64 kB, refused by the time layer, with a value
// an owner's field refuses or with a refused file gets the error page whatever its fields hold, and
// the script stops there; any other post meets the test of the required fields, which opens the
// branch that sends.
void AppendRequiredTest(StringList& s, const BuildInputs& in) {
    s.push_back("if ($oversize !== \"\"" + RobotRefusalCondition(in) + OwnFieldsCondition(in) +
                AttachmentErrorCondition(in) + ") {");
    AppendErrorPageMarkup(s, in);
    s.push_back("exit;");
    s.push_back("}");
    s.push_back("if (" + FilledTest(in) + ") {");
}

// The reverse lookup only for an address: behind some proxies REMOTE_ADDR
// holds a list ("203.0.113.9, 198.51.100.7"), on which gethostbyaddr()
// warns; the host part is then that text itself. It waits on the DNS, so
// it runs only for a post that is mailed or kept.
void AppendVisitorDetails(StringList& s, const BuildInputs& in) {
    s.push_back("$ip=$_SERVER[\"REMOTE_ADDR\"];");
    s.push_back("$host = " + HostLookupCondition(in) +
                "filter_var($_SERVER['REMOTE_ADDR'], FILTER_VALIDATE_IP) !== false ? "
                "gethostbyaddr($_SERVER['REMOTE_ADDR']) : $_SERVER['REMOTE_ADDR'];");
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
}

void AppendRecipient(StringList& s, const BuildInputs& in) {
    s.push_back("");
    if (in.Mode == RecipientMode::Single) {
        s.push_back("$to=\"" + EscapeForPhpString(in.SingleAddress) + "\";");
        return;
    }
    // Matched with === against the name: switch's loose comparison would
    // take "1e1" for "10" and "00" for "0".
    s.push_back("$sendto=isset($_POST['sendto']) && is_string($_POST['sendto']) ? "
                "$_POST['sendto'] : \"\";");
    s.push_back("switch (true)");
    s.push_back("{");
    // With the address hidden the confirmation page names the recipient
    // instead, so each case also sets the name.
    const bool named = in.Robots.HideAddress;
    for (const Recipient& r : in.Recipients) {
        const std::string name = EscapeForPhpString(NormaliseOptionText(r.Name));
        s.push_back("case $sendto === \"" + name + "\":");
        s.push_back("  $to=\"" + EscapeForPhpString(r.Address) + "\";");
        if (named)
            s.push_back("  $toname=\"" + name + "\";");
        s.push_back("  break;");
    }
    s.push_back("default:");
    const std::string fallback =
        in.Recipients.empty() ? std::string() : in.Recipients.front().Address;
    s.push_back("  $to=\"" + EscapeForPhpString(fallback) + "\";");
    if (named)
        s.push_back("  $toname=\"" +
                    EscapeForPhpString(in.Recipients.empty()
                                           ? std::string()
                                           : NormaliseOptionText(in.Recipients.front().Name)) +
                    "\";");
    s.push_back("}");
    s.push_back(" ");
}

void AppendMessage(StringList& s, const BuildInputs& in) {
    if (in.Form.Any()) {
        AppendOwnFormMessage(s, in);
        return;
    }
    s.push_back("$subject=\"" + EscapeForPhpString(in.SubjectPrefix) + "\".\" $subject1\";");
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
}

// Where the script decides on robots, the honeypot is one of its layers
// rather than a trap of the sending lines. A robot's post kept in the
// archive needs the delivery choices before the decision.
void AppendMailSending(StringList& s, const BuildInputs& in) {
    DeliveryOptions delivery = in.Delivery;
    if (RobotVerdictOn(in))
        delivery.Honeypot = false;
    const bool optionsFirst = RobotVerdictOn(in) && !delivery.ArchiveDir.empty();
    if (optionsFirst)
        AppendDeliveryOptions(s, delivery);
    AppendRobotGateOpening(s, in);
    const bool files = AttachmentsOn(in);
    if (optionsFirst)
        AppendSendCall(s, delivery, files);
    else
        AppendSending(s, delivery, files);
    AppendRobotGateClosing(s, in);
}

// The script prints nothing before this point, so the header goes out
// even where PHP buffers no output. PHP itself may have printed first (a
// start-up warning where display_errors is on), and those bytes took the
// headers with them: the visitor then gets a page that refreshes to the
// thank-you page, with a link to it.
void AppendThankYouRedirect(StringList& s, const BuildInputs& in) {
    const std::string& url = in.Delivery.ThankYouUrl;
    if (url.empty())
        return;
    const std::string html = EscapeForHtml(url);
    // The modern build's page is HTML5, as its other pages are.
    const std::string opening = in.Delivery.ModernHtml
                                    ? std::string("<!DOCTYPE html><html lang=\"en\"><head>") +
                                          (in.Delivery.Utf8 ? "<meta charset=\"utf-8\">" : "")
                                    : std::string("<html><head>");
    const std::string page = opening + "<meta http-equiv=\"refresh\" content=\"0; url=" + html +
                             "\"><title>Email Sent</title></head><body><p><a href=\"" + html +
                             "\">" + html + "</a></p></body></html>";
    s.push_back("if ($sent && !headers_sent()) { header(\"Location: " + EscapeForPhpString(url) +
                "\", true, 303); exit; }");
    s.push_back("if ($sent) { echo \"" + EscapeForPhpString(page) + "\"; exit; }");
}

// The first line of the confirmation page, as PHP. With the address
// hidden it names the recipient in choice mode and stops after "sent" in
// single mode.
std::string ConfirmationLine(const BuildInputs& in) {
    const std::string sentTo = "echo \"" + PhpHtmlText(in.Form, "sent_to") + "\" . ";
    std::string sent = sentTo + "htmlspecialchars($to, " + HtmlEscapeArguments(in.Delivery) + ");";
    if (in.Robots.HideAddress)
        sent = in.Mode == RecipientMode::Choice
                   ? sentTo + "htmlspecialchars($toname, " + HtmlEscapeArguments(in.Delivery) + ");"
                   : "echo \"" + PhpHtmlText(in.Form, "sent") + "\";";
    return "<?php if ($sent) { " + sent + " } else { echo \"" + PhpHtmlText(in.Form, "not_sent") +
           "\"; } ?>";
}

// The look of the modern pages: the classic page's colours and box, in
// CSS. Text on the box is #666666 on #e6e6e6 (4.6:1) and the error colour
// #c00000 (5.2:1), both above the 4.5:1 that small text needs.
const char* const kModernPageStyle[] = {
    "<style>",
    "body { background-color: #ffffff; color: #666666; }",
    ("main { box-sizing: border-box; max-width: 400px; margin: 1em auto; padding: 3px; border: "
     "1px solid #919191; background-color: #e6e6e6; }"),
    "h1 { margin: 0 0 1em; font-size: 1em; text-align: center; color: #000000; }",
    ".mailvane-error { color: #c00000; }",
    "</style>",
};

// The head of a modern page; the title is the text of titleKey, or, with
// a notSentKey, that text only when $sent holds and the other otherwise.
void AppendModernHead(StringList& s, const BuildInputs& in, const char* titleKey,
                      const char* notSentKey = nullptr) {
    s.push_back("<!DOCTYPE html>");
    s.push_back("<html" + PageLanguageAttributes(in.Form) + ">");
    s.push_back("<head>");
    if (in.Delivery.Utf8)
        s.push_back("<meta charset=\"utf-8\">");
    s.push_back("<title>" +
                (notSentKey == nullptr
                     ? HtmlText(in.Form, titleKey)
                     : "<?php echo $sent ? \"" + PhpHtmlText(in.Form, titleKey) + "\" : \"" +
                           PhpHtmlText(in.Form, notSentKey) + "\"; ?>") +
                "</title>");
    s.insert(s.end(), std::begin(kModernPageStyle), std::end(kModernPageStyle));
    s.push_back("</head>");
    s.push_back("<body>");
    s.push_back("<main>");
}

void AppendModernFoot(StringList& s) {
    s.push_back("</main>");
    s.push_back("</body>");
    s.push_back("</html>");
}

// The posted address read again, as safely as the fields were: the page
// shows it as it came, whatever the mail made of it.
const char* const kPostedAddress =
    "isset($_POST['email']) && is_string($_POST['email']) ? $_POST['email'] : \"\"";

void AppendConfirmationPage(StringList& s, const BuildInputs& in) {
    const DeliveryOptions& delivery = in.Delivery;
    s.push_back("?>");
    s.push_back("");
    if (delivery.ModernHtml) {
        const FormOptions& form = in.Form;
        AppendModernHead(s, in, "sent_title", "not_sent");
        s.push_back("<h1>" + ConfirmationLine(in) + "</h1>");
        s.push_back("<p><b>" + HtmlText(form, "page_subject") + "</b> " +
                    PhpEchoEscaped("$subject1", delivery) + "<br>");
        s.push_back("<b>" + HtmlText(form, "page_from") + "</b> " +
                    PhpEchoEscaped(kPostedAddress, delivery) + " <br>");
        AppendOwnFieldsConfirmation(s, in);
        s.push_back("<b>" + HtmlText(form, "page_message") + "</b> <br>");
        s.push_back(PhpEchoEscaped("$message", delivery) + "</p>");
        AppendAttachmentConfirmation(s, in, HtmlEscapeArguments(delivery));
        AppendModernFoot(s);
        s.push_back("");
        return;
    }
    s.push_back("<html>");
    s.push_back("<head>");
    if (delivery.Utf8)
        s.push_back("<meta charset=\"utf-8\">");
    s.push_back("<title><?php echo $sent ? \"Email Sent\" : \"Email message wasn't sent\"; "
                "?></title>");
    s.push_back("</head>");
    s.push_back("<body bgcolor=\"#ffffff\" text=\"#666666\">");
    s.push_back("");
    s.push_back("<p>&nbsp;</p>");
    s.push_back("<center>");
    s.push_back("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"400\" "
                "bordercolor=\"#919191\" bgcolor=\"#E6E6E6\">");
    s.push_back("  <tr>");
    s.push_back("    <td width=\"100%\">");
    s.push_back("      <p><center><b><font color=\"#000000\">" + ConfirmationLine(in) +
                "</font></b></center><p>");
    s.push_back("      <b>Subject:</b> " + PhpEchoEscaped("$subject1", delivery) + "<br>");
    s.push_back("      <b>From:</b> " + PhpEchoEscaped(kPostedAddress, delivery) + " <br>");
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
}

// A line of the error list without the classic page's tabs around it.
std::string Untabbed(const char* text) {
    std::string line = text;
    line.erase(0, line.find_first_not_of('\t'));
    while (!line.empty() && (line.back() == '\t' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The error page's line for a field over 64 kB, naming it.
std::string TooLongReport(const BuildInputs& in) {
    return "if ($oversize !== \"\") { echo \"The field \" . htmlspecialchars($oversize, " +
           HtmlEscapeArguments(in.Delivery) +
           ") . \" is longer than 65536 bytes, the most one field may hold<br>\"; }";
}

// The error page, from leaving PHP to entering it again: one line for each
// thing that is wrong with the post, among them each required field that
// came empty.
void AppendErrorPageMarkup(StringList& s, const BuildInputs& in) {
    s.push_back("?>");
    s.push_back("");
    if (in.Delivery.ModernHtml) {
        const FormOptions& form = in.Form;
        AppendModernHead(s, in, "error_title");
        s.push_back("<h1>" + HtmlText(form, "error_heading") + "</h1>");
        s.push_back("<p><span class=\"mailvane-error\">" + HtmlText(form, "errors_were") +
                    "</span><br>");
        s.push_back("<?php");
        s.push_back(TooLongReport(in));
        AppendRefusalReport(s, in, "", HtmlEscapeArguments(in.Delivery));
        AppendAttachmentErrors(s, in, HtmlEscapeArguments(in.Delivery));
        for (const RequiredField& field : kRequiredFields) {
            if (in.Require.*field.Required)
                s.push_back(Untabbed(field.EmptyTest) + " echo \"" +
                            PhpHtmlText(form, field.TextKey) + "<br>\";");
        }
        AppendOwnFieldProblems(s, in);
        s.push_back("?></p>");
        s.push_back("<p>" + HtmlText(form, "not_sent") + "</p>");
        AppendModernFoot(s);
        s.push_back("");
        s.push_back("<?php");
        return;
    }
    s.push_back("<html>");
    s.push_back("<head>");
    if (in.Delivery.Utf8)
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
    s.push_back("\t\t\t\t" + TooLongReport(in));
    AppendRefusalReport(s, in, "\t\t\t\t", HtmlEscapeArguments(in.Delivery));
    for (const RequiredField& field : kRequiredFields) {
        if (!(in.Require.*field.Required))
            continue;
        s.push_back(field.EmptyTest);
        s.push_back(field.EmptyReport);
        if (field.After != nullptr)
            s.push_back(field.After);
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
}

// The other branch of the required-fields test.
void AppendErrorPage(StringList& s, const BuildInputs& in) {
    s.push_back("<?php");
    s.push_back("} else {");
    AppendErrorPageMarkup(s, in);
    s.push_back("}");
}

// After the pages: the functions the sending lines call. PHP declares a
// file's top-level functions before it runs any of it.
void AppendMailFunctionSection(StringList& s, const BuildInputs& in) {
    AppendMailFunctions(s, in.Delivery);
    AppendOwnFieldFunctions(s, in);
    AppendAttachmentFunctions(s, in);
    s.push_back("?>");
}

using ScriptSection = void (*)(StringList&, const BuildInputs&, const RobotNumbers&);

// A section that writes no robot number.
template <void (*Append)(StringList&, const BuildInputs&)>
void Section(StringList& s, const BuildInputs& in, const RobotNumbers&) {
    Append(s, in);
}

// The script in the order it runs; a new part of it is one entry here.
constexpr ScriptSection kScriptSections[] = {
    Section<AppendOpening>,
    Section<AppendLiveCheck>,
    Section<AppendRobotPreamble>,
    Section<AppendFieldReads>,
    Section<AppendOwnFieldChecks>,
    AppendRobotSection,
    Section<AppendRequiredTest>,
    Section<AppendVisitorDetails>,
    Section<AppendRecipient>,
    Section<AppendMessage>,
    Section<AppendMailSending>,
    Section<AppendThankYouRedirect>,
    Section<AppendConfirmationPage>,
    Section<AppendErrorPage>,
    Section<AppendLiveCheckFunctions>,
    Section<AppendMailFunctionSection>,
};

} // namespace

StringList BuildHandlerScript(const BuildInputs& inputs, const RobotNumbers& numbers) {
    StringList s;
    s.reserve(100 + 3 * inputs.Recipients.size());
    for (const ScriptSection section : kScriptSections)
        section(s, inputs, numbers);
    return s;
}

StringList BuildHandlerScript(const BuildInputs& inputs) {
    return BuildHandlerScript(inputs, ReadRobotNumbers(inputs.Robots));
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

} // namespace mailvane
