// SPDX-License-Identifier: MIT
// The HTML form snippet: classic and modern markup, the spam trap, the
// action.
#include "generator/FormSnippet.h"

#include "generator/Attachments.h"
#include "generator/FormFields.h"
#include "generator/PageScript.h"
#include "generator/RobotLayers.h"
#include "generator/TextEscaping.h"
#include "platform/Platform.h"

#include <algorithm>

namespace mailvane {

namespace {

constexpr const char* kFieldStyle =
    "style=\"border: 1px solid #cccccc; background-color: #ffffff;\"";

// One option of the recipient list; the first is preselected.
std::string OptionLine(const Recipient& r, bool first) {
    return (first ? "<option selected>" : "<option>") + EscapeForHtml(NormaliseOptionText(r.Name)) +
           "</option>";
}

void AppendOptions(StringList& lines, const std::vector<Recipient>& recipients) {
    bool first = true;
    for (const Recipient& r : recipients) {
        lines.push_back(OptionLine(r, first));
        first = false;
    }
}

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
void AppendModernField(StringList& lines, const BuildInputs& in, const char* tag, const char* type,
                       const char* field, const std::string& label, const char* sizeAttributes,
                       bool required) {
    const std::string id = IdWithSuffix(std::string("mailvane-") + field, in);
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
    const FormOptions& form = in.Form;
    StringList lines;
    lines.push_back("<form method=\"post\" action=\"" + action + "\"" +
                    (d.Utf8 ? " accept-charset=\"UTF-8\"" : "") + AttachmentFormAttributes(in) +
                    FormLanguageAttributes(form) + ">");
    if (in.Mode == RecipientMode::Choice) {
        const std::string id = IdWithSuffix("mailvane-sendto", in);
        lines.push_back("<p><label for=\"" + id + "\">" + HtmlText(form, "label_sendto") +
                        "</label><br>");
        lines.push_back("<select id=\"" + id + "\" name=\"sendto\" " + kModernFieldStyle + ">");
        AppendOptions(lines, in.Recipients);
        lines.push_back("</select></p>");
    }
    const RequireFlags& req = in.Require;
    AppendModernField(lines, in, "input", "text", "name", HtmlText(form, "label_name"),
                      "size=\"26\"", req.Name);
    AppendModernField(lines, in, "input", "email", "email", HtmlText(form, "label_email"),
                      "size=\"26\"", req.Address);
    AppendModernField(lines, in, "input", "text", "subject", HtmlText(form, "label_subject"),
                      "size=\"48\"", req.Subject);
    AppendOwnFieldControls(lines, in);
    AppendModernField(lines, in, "textarea", nullptr, "message", HtmlText(form, "label_message"),
                      "cols=\"40\" rows=\"10\"", req.Message);
    AppendAttachmentInput(lines, in);
    if (d.Honeypot) {
        const std::string id = IdWithSuffix("mailvane-website", in);
        lines.push_back(std::string(kHoneypotWrapper) + "<label for=\"" + id +
                        "\">Website</label> " + HoneypotInput(" id=\"" + id + "\"") + "</div>");
    }
    lines.push_back("<p><input type=\"submit\" value=\"" + HtmlText(form, "button_send") +
                    "\" style=\"font: inherit;\"></p>");
    lines.push_back("</form>");
    return lines;
}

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
    lines.push_back("<form method=\"post\" action=\"" + PercentEncodeFileName(scriptFileName) +
                    "\">");
    if (mode == RecipientMode::Choice) {
        lines.push_back("Send to:<br>");
        lines.push_back("<select size=\"1\" name=\"sendto\" " + style + " size=\"26\">");
        AppendOptions(lines, recipients);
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
    StringList lines = d.ModernHtml
                           ? ModernFormSnippet(inputs, PercentEncodeFileName(scriptFileName))
                           : BuildFormSnippet(inputs.Mode, inputs.Recipients, scriptFileName);
    if (!d.ModernHtml && d.Utf8) {
        std::string& form = lines.at(1);
        form.insert(form.size() - 1, " accept-charset=\"UTF-8\"");
    }
    if (!d.ModernHtml && d.Honeypot) {
        const auto submit = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("<input type=\"submit\"", 0) == 0;
        });
        lines.insert(submit, std::string(kHoneypotWrapper) + HoneypotInput("") + "</div>");
    }
    if (!inputs.Robots.MinSeconds.empty())
        AddTokenToSnippet(lines, inputs, PercentEncodeFileName(scriptFileName));
    return lines;
}

} // namespace mailvane
