// SPDX-License-Identifier: MIT
// The owner's own form: field types, the snippet's controls for the
// owner's fields and the consent box, and the script's lines that check
// them on the server and write them into the mail and the pages. The PHP
// functions those lines call are generator/php/fields.php.
#include "generator/FormFields.h"

#include "generated/PhpFragments.h"
#include "generator/HandlerScript.h"
#include "generator/RobotLayers.h"
#include "generator/TextEscaping.h"
#include "generator/Texts.h"

#include <iterator>

namespace mailvane {

namespace {

// The controls carry the limits the script checks, so that a visitor's
// browser stops a long value before the server has to.
struct TypeRow {
    // The type's word, whether it takes choices, and Most, the most characters a value may have. A
    // Most of 0 writes no maxlength into the control.
    FieldType Type;
    // The visitor's line for a value the type can't hold; nullptr where
    // any text will do.
    const char* WrongKey;
};

// FieldTypeWords names the types in this order.
constexpr TypeRow kTypes[] = {
    {{"text", false, 200}, nullptr},
    {{"email", false, 200}, "field_not_email"},
    {{"tel", false, 40}, "field_not_tel"},
    {{"url", false, 2000}, "field_not_url"},
    {{"number", false, 0}, "field_not_number"},
    {{"date", false, 0}, "field_not_date"},
    {{"textarea", false, 10000}, nullptr},
    {{"select", true, 0}, "field_not_choice"},
    {{"radio", true, 0}, "field_not_choice"},
    {{"checkbox", false, 0}, "field_not_box"},
};

// The names the form's own controls use. An owner field may not take one (IsOwnFieldName).
const char* const kOwnNames[] = {"name", "email", "subject", "message", "sendto", "website"};

// An exact, case-sensitive match, so 'Text' finds no row.
const TypeRow* FindRow(const std::string& word) {
    for (const TypeRow& row : kTypes)
        if (word == row.Type.Word)
            return &row;
    return nullptr;
}

// The escaped value inside double quotes, as a PHP string literal.
std::string PhpString(const std::string& value) {
    // Appended in turn: GCC 12 warns falsely on a literal prepended to a
    // temporary string.
    std::string quoted = "\"";
    quoted += EscapeForPhpString(value);
    quoted += "\"";
    return quoted;
}

constexpr const char* kControlStyle =
    "style=\"box-sizing: border-box; max-width: 100%; font: inherit;\"";

// A leading blank so it can follow other attributes.
std::string Required(const FormField& field) {
    return field.Required ? " required" : "";
}

// Opens the paragraph and leaves it open; the caller writes the control and closes it with </p>.
std::string LabelLine(const FormField& field, const std::string& id) {
    return "<p><label for=\"" + id + "\">" + EscapeForHtml(field.Label) + "</label><br>";
}

// The attributes after type, id and name: size where the type takes one,
// the browser's own limit, any number for a number field.
std::string InputAttributes(const FormField& field) {
    // email gives size="26" maxlength="200". number gives only step="any", as its Most is 0.
    // textarea gives maxlength="10000" with no size.
    const std::string type = field.Type;
    const FieldType* kind = FindFieldType(type);
    std::string attributes;
    if (type == "text" || type == "email" || type == "tel" || type == "url")
        attributes += " size=\"26\"";
    if (type == "number")
        attributes += " step=\"any\"";
    if (kind != nullptr && kind->Most > 0)
        attributes += " maxlength=\"" + std::to_string(kind->Most) + "\"";
    return attributes;
}

void AppendChoiceControl(StringList& lines, const FormOptions& form, const FormField& field,
                         const std::string& id) {
    const std::string name = field.Name;
    // A required select starts on the empty first option, so the browser won't send the form until
    // a real choice is picked.
    if (field.Type == "select") {
        lines.push_back(LabelLine(field, id));
        lines.push_back("<select id=\"" + id + "\" name=\"" + name + "\" " + kControlStyle +
                        Required(field) + ">");
        lines.push_back("<option value=\"\">" + HtmlText(form, "choose") + "</option>");
        for (const std::string& choice : field.Choices)
            lines.push_back("<option value=\"" + EscapeForHtml(choice) + "\">" +
                            EscapeForHtml(choice) + "</option>");
        lines.push_back("</select></p>");
        return;
    }
    // The radio buttons share the field's name and carry no id, and the legend labels the group.
    // required on the buttons makes the browser insist on one of them.
    lines.push_back("<fieldset style=\"border: 0; margin: 0 0 1em; padding: 0;\"><legend>" +
                    EscapeForHtml(field.Label) + "</legend>");
    for (const std::string& choice : field.Choices)
        lines.push_back("<label><input type=\"radio\" name=\"" + name + "\" value=\"" +
                        EscapeForHtml(choice) + "\"" + Required(field) + "> " +
                        EscapeForHtml(choice) + "</label><br>");
    lines.push_back("</fieldset>");
}

// A box and its label on one line, the box first, as forms put them.
std::string BoxLine(const std::string& id, const std::string& name, const std::string& label,
                    bool required) {
    // The value "yes" is what the script's consent line compares against. The label arrives
    // already escaped, and the paragraph is left open so a link can follow.
    return "<p><input type=\"checkbox\" id=\"" + id + "\" name=\"" + name + "\" value=\"yes\"" +
           (required ? " required" : "") + "> <label for=\"" + id + "\">" + label + "</label>";
}

// The id is the field's own with the build's part, as every id of the
// snippet carries it.
void AppendControl(StringList& lines, const FormOptions& form, const FormField& field,
                   const std::string& id) {
    // Any type not matched here is written as an input of that type; the checks refuse types
    // outside kTypes.
    const std::string type = field.Type;
    if (type == "select" || type == "radio") {
        AppendChoiceControl(lines, form, field, id);
    } else if (type == "checkbox") {
        lines.push_back(BoxLine(id, field.Name, EscapeForHtml(field.Label), field.Required) +
                        "</p>");
    } else if (type == "textarea") {
        lines.push_back(LabelLine(field, id));
        lines.push_back("<textarea id=\"" + id + "\" name=\"" + field.Name +
                        "\" cols=\"40\" rows=\"5\"" + InputAttributes(field) + " " + kControlStyle +
                        Required(field) + "></textarea></p>");
    } else {
        lines.push_back(LabelLine(field, id));
        lines.push_back("<input type=\"" + type + "\" id=\"" + id + "\" name=\"" + field.Name +
                        "\"" + InputAttributes(field) + " " + kControlStyle + Required(field) +
                        "></p>");
    }
}

// The script's lines for the owner's form are written only when there is a field or a consent box.
bool HasOwnChecks(const FormOptions& form) {
    return !form.Fields.empty() || !form.Consent.empty();
}

// A text of the form with a field's label (and a limit) filled in, as PHP
// string content.
std::string PhpFieldText(const FormOptions& form, const char* key, const std::string& label,
                         std::size_t most = 0) {
    // One pass: a label is the owner's text and may hold "{max}".
    return PhpString(
        WithValues(FormText(form, key), {{"{label}", label}, {"{max}", std::to_string(most)}}));
}

// A web address's own lines, each naming what is wrong with it.
std::string UrlEntries(const FormOptions& form, const FormField& field) {
    // Only url fields get these four messages, one per reason a web address can fail; other types
    // add nothing to the entry.
    if (field.Type != "url")
        return "";
    return ", 'url' => ['no_scheme' => " + PhpFieldText(form, "field_url_no_scheme", field.Label) +
           ", 'scheme' => " + PhpFieldText(form, "field_url_scheme", field.Label) +
           ", 'blank' => " + PhpFieldText(form, "field_url_blank", field.Label) +
           ", 'no_host' => " + PhpFieldText(form, "field_url_no_host", field.Label) + "]";
}

std::string FieldEntry(const FormOptions& form, const FormField& field) {
    // An unknown type gives 0 for most and an empty wrong text.
    const TypeRow* row = FindRow(field.Type);
    const std::size_t most = row != nullptr ? row->Type.Most : 0;
    std::string choices;
    // Choices a and b become "a", "b".
    for (const std::string& choice : field.Choices)
        choices += (choices.empty() ? "" : ", ") + PhpString(choice);
    // One PHP array per field, ending in a comma inside the array AppendOwnFieldChecks opens. Name
    // and type go unescaped between single quotes, which holds only for names passing IsFieldName
    // and types from kTypes. The too-long text gets most for {max}.
    return "  ['name' => '" + field.Name + "', 'type' => '" + field.Type + "', 'label' => " +
           PhpString(field.Label) + ", 'required' => " + (field.Required ? "true" : "false") +
           ", 'choices' => [" + choices + "], 'most' => " + std::to_string(most) + ", 'empty' => " +
           PhpFieldText(form, "field_empty", field.Label) + ", 'wrong' => " +
           (row != nullptr && row->WrongKey != nullptr
                ? PhpFieldText(form, row->WrongKey, field.Label)
                : std::string("\"\"")) +
           ", 'long' => " + PhpFieldText(form, "field_too_long", field.Label, most) +
           ", 'lines' => " + PhpFieldText(form, "field_one_line", field.Label) +
           UrlEntries(form, field) + "],";
}

// Escaped for a PHP string but not for HTML, since it goes into the mail's plain text.
std::string PhpMailText(const FormOptions& form, const char* key) {
    return EscapeForPhpString(FormText(form, key));
}

} // namespace

// The pointer is into the static table, so it lives as long as the program.
const FieldType* FindFieldType(const std::string& word) {
    const TypeRow* row = FindRow(word);
    return row != nullptr ? &row->Type : nullptr;
}

// Gives "text, email, tel, url, number, date, textarea, select, radio, checkbox".
std::string FieldTypeWords() {
    std::string words;
    for (const TypeRow& row : kTypes)
        words += (words.empty() ? "" : ", ") + std::string(row.Type.Word);
    return words;
}

// One to 32 characters: a lower-case letter first, then lower-case letters, digits or '_'.
// order_no passes, while Order, 2nd and any 33-character name fail.
bool IsFieldName(const std::string& name) {
    if (name.empty() || name.size() > 32 || name[0] < 'a' || name[0] > 'z')
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool IsOwnFieldName(const std::string& name) {
    for (const char* own : kOwnNames)
        if (name == own)
            return true;
    return false;
}

std::string OwnFieldNames() {
    std::string names;
    for (const char* own : kOwnNames)
        names += (names.empty() ? "" : ", ") + std::string(own);
    return names;
}

// An unset language or "en" keeps windows-1252; any other code needs UTF-8.
bool FormNeedsUtf8(const FormOptions& form) {
    return !form.Language.empty() && form.Language != "en";
}

std::string HtmlText(const FormOptions& form, const char* key) {
    return EscapeForHtml(FormText(form, key));
}

// Escaped for HTML first and then for PHP, so the PHP string prints text that is already
// HTML-escaped.
std::string PhpHtmlText(const FormOptions& form, const char* key) {
    return EscapeForPhpString(HtmlText(form, key));
}

// The snippet carries lang only when the owner chose a language, while the pages always carry it.
std::string FormLanguageAttributes(const FormOptions& form) {
    return form.Language.empty() ? std::string() : PageLanguageAttributes(form);
}

// The chosen language's code as lang, plus dir="rtl" for a right-to-left language.
std::string PageLanguageAttributes(const FormOptions& form) {
    const Language& language = FormLanguage(form);
    return std::string(" lang=\"") + language.Code + "\"" +
           (language.RightToLeft ? " dir=\"rtl\"" : "");
}

void AppendOwnFieldControls(StringList& lines, const BuildInputs& in) {
    const FormOptions& form = in.Form;
    for (const FormField& field : form.Fields)
        AppendControl(lines, form, field, IdWithSuffix("mailvane-field-" + field.Name, in));
    if (form.Consent.empty())
        return;
    // The consent box is always required and is named kConsentField.
    std::string consent =
        BoxLine(IdWithSuffix(kConsentField, in), kConsentField, EscapeForHtml(form.Consent), true);
    // A page of its own, so the filled-in form stays where it is.
    if (!form.ConsentLink.empty())
        consent += " <a href=\"" + EscapeForHtml(form.ConsentLink) +
                   "\" target=\"_blank\" rel=\"noopener\">" + HtmlText(form, "consent_link") +
                   "</a>";
    lines.push_back(consent + "</p>");
}

void AppendOwnFieldChecks(StringList& s, const BuildInputs& in) {
    const FormOptions& form = in.Form;
    if (!HasOwnChecks(form))
        return;
    // Written even for a consent box without fields, as an empty array, since the lines below and
    // the mail's lines read $mailvane_fields.
    s.push_back("$mailvane_fields = [");
    for (const FormField& field : form.Fields)
        s.push_back(FieldEntry(form, field));
    s.push_back("];");
    s.push_back("$mailvane_values = mailvane_field_values($mailvane_fields);");
    s.push_back(
        "$mailvane_problems = mailvane_field_problems($mailvane_fields, $mailvane_values);");
    if (form.Consent.empty())
        return;
    // True only when the box sent exactly "yes", the value BoxLine gives it.
    s.push_back(std::string("$mailvane_consent = isset($_POST['") + kConsentField +
                "']) && $_POST['" + kConsentField + "'] === \"yes\";");
    // The refusal joins the field problems so it is shown with them; the consent text fills
    // {label}.
    s.push_back("if (!$mailvane_consent) { $mailvane_problems[] = " +
                PhpFieldText(form, "consent_missing", form.Consent) + "; }");
}

std::string OwnLinkValues(const BuildInputs& in) {
    std::string values;
    // Only text and textarea values are added. Each is led by ", " so the string can follow other
    // arguments of a PHP call; it is empty when there are none.
    for (const FormField& field : in.Form.Fields)
        if (field.Type == "text" || field.Type == "textarea")
            values += ", $mailvane_values['" + field.Name + "']";
    return values;
}

std::string OwnFieldsCondition(const BuildInputs& in) {
    // Appended to a PHP condition, where a non-empty $mailvane_problems array counts as true.
    return HasOwnChecks(in.Form) ? " || $mailvane_problems" : "";
}

void AppendOwnFormMessage(StringList& s, const BuildInputs& in) {
    const FormOptions& form = in.Form;
    const bool own = HasOwnChecks(form);
    if (own) {
        // Written before the body so that $mailvane_lines exists when the body's string reads it.
        s.push_back(
            "$mailvane_lines = mailvane_field_lines($mailvane_fields, $mailvane_values, \"" +
            PhpMailText(form, "mail_yes") + "\", \"" + PhpMailText(form, "mail_no") + "\");");
        if (!form.Consent.empty())
            s.push_back("$mailvane_lines .= \"" + PhpMailText(form, "mail_consent") + " " +
                        EscapeForPhpString(form.Consent) + "\\n" +
                        PhpMailText(form, "mail_consent_time") + " \" . date('r') . \"\\n\";");
    }
    // The owner's prefix is PHP-escaped and placed before $subject1 with a blank.
    s.push_back("$subject=\"" + EscapeForPhpString(in.SubjectPrefix) + "\".\" $subject1\";");
    s.push_back("");
    // From here to the line ending in $ts"; the lines form one double-quoted PHP string, so every
    // owner text inside is PHP-escaped.
    s.push_back("$body=\"");
    s.push_back(PhpMailText(form, "mail_from") + " $name");
    s.push_back(PhpMailText(form, "mail_subject") + " $subject1");
    s.push_back(PhpMailText(form, "mail_email") + " $email");
    // An empty line when there are no own checks, so the body keeps the same number of lines
    // either way.
    s.push_back(own ? "{$mailvane_lines}" : "");
    s.push_back(PhpMailText(form, "mail_message") + " ");
    s.push_back("$message");
    s.push_back("");
    s.push_back(PhpMailText(form, "mail_host") + " $host");
    s.push_back(PhpMailText(form, "mail_time") + " $ts\";");
    s.push_back("");
}

void AppendOwnFieldsConfirmation(StringList& s, const BuildInputs& in) {
    const FormOptions& form = in.Form;
    // Only fields show on the confirmation page; a consent box alone adds nothing there.
    if (form.Fields.empty())
        return;
    // The last argument is the Send as UTF-8 setting as a PHP boolean.
    s.push_back("<?php echo mailvane_field_page($mailvane_fields, $mailvane_values, \"" +
                PhpMailText(form, "mail_yes") + "\", \"" + PhpMailText(form, "mail_no") + "\", " +
                (in.Delivery.Utf8 ? "true" : "false") + "); ?>");
}

void AppendOwnFieldProblems(StringList& s, const BuildInputs& in) {
    if (!HasOwnChecks(in.Form))
        return;
    // Each problem is HTML-escaped as it is echoed, since it carries the owner's label text.
    // HtmlEscapeArguments supplies htmlspecialchars' other arguments for the delivery.
    s.push_back("foreach ($mailvane_problems as $mailvane_problem) { echo "
                "htmlspecialchars($mailvane_problem, " +
                HtmlEscapeArguments(in.Delivery) + ") . \"<br>\"; }");
}

void AppendOwnFieldFunctions(StringList& s, const BuildInputs& in) {
    if (!HasOwnChecks(in.Form))
        return;
    s.push_back("");
    // The PHP functions the check and mail lines call, added only when those lines are written,
    // after a blank line.
    s.insert(s.end(), std::begin(php_fragments::kFields), std::end(php_fragments::kFields));
}

} // namespace mailvane
