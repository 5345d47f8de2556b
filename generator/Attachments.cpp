// SPDX-License-Identifier: MIT
// Files a visitor sends with the modern form: the kinds the script checks,
// the refusals of the settings, the file input and the script's lines.
#include "generator/Attachments.h"

#include "generated/PhpFragments.h"
#include "generator/InputChecks.h"
#include "generator/RobotLayers.h"
#include "generator/TextEscaping.h"
#include "generator/Texts.h"

#include <iterator>

namespace mailvane {

namespace {

// Every kind the script can tell by its content. The office formats of
// both families are ZIP archives.
constexpr const char* kZip = "PK\\x03\\x04";
constexpr AttachmentKind kKinds[] = {
    {"pdf", "application/pdf", {"%PDF-", nullptr}, "kind_pdf"},
    {"jpg", "image/jpeg", {"\\xFF\\xD8\\xFF", nullptr}, "kind_jpeg"},
    {"jpeg", "image/jpeg", {"\\xFF\\xD8\\xFF", nullptr}, "kind_jpeg"},
    {"png", "image/png", {"\\x89PNG\\r\\n\\x1A\\n", nullptr}, "kind_png"},
    {"gif", "image/gif", {"GIF87a", "GIF89a"}, "kind_gif"},
    {"txt", "text/plain; charset=UTF-8", {nullptr, nullptr}, "kind_txt"},
    {"docx",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     {kZip, nullptr},
     "kind_docx"},
    {"xlsx",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
     {kZip, nullptr},
     "kind_xlsx"},
    {"odt", "application/vnd.oasis.opendocument.text", {kZip, nullptr}, "kind_odt"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet", {kZip, nullptr}, "kind_ods"},
};

// The texts of the script's lines about refused files, in the build's
// language.
constexpr const char* kRefusalTextKeys[] = {
    "file_no_name",        "files_host_post",      "files_host_count",  "files_malformed",
    "file_not_uploaded",   "file_host_size",       "file_form_size",    "file_partial",
    "file_host_no_folder", "file_host_unwritable", "file_host_stopped", "file_upload_error",
    "file_too_many_one",   "file_too_many",        "file_wrong_kind",   "file_too_large",
    "file_not_kind",       "files_malformed_body", "files_host_off",    "files_host_dropped",
};

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The items of the comma list as typed, blanks around them cut.
StringList TypeItems(const AttachmentOptions& options) {
    const std::string list = options.Types.empty() ? kDefaultAttachmentTypes : options.Types;
    StringList items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        items.push_back(TrimBlanks(list.substr(start, comma - start)));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

unsigned long Number(const std::string& digits) {
    unsigned long value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<unsigned long>(c - '0');
    return value;
}

// "5 MB" for whole megabytes, else "300 kB".
std::string SizeText(unsigned long kb) {
    return kb % 1024 == 0 ? std::to_string(kb / 1024) + " MB" : std::to_string(kb) + " kB";
}

std::string JoinedExtensions(const StringList& extensions, const char* separator,
                             const char* before) {
    std::string text;
    for (const std::string& extension : extensions)
        text += (text.empty() ? "" : separator) + std::string(before) + extension;
    return text;
}

// Built up in place: "\"" + text + "\"" trips GCC 12's -Wrestrict.
std::string PhpString(const std::string& value) {
    std::string quoted(1, '"');
    quoted += EscapeForPhpString(value);
    quoted += '"';
    return quoted;
}

} // namespace

const AttachmentKind* FindAttachmentKind(const std::string& extension) {
    for (const AttachmentKind& kind : kKinds)
        if (extension == kind.Extension)
            return &kind;
    return nullptr;
}

bool AttachmentsOn(const BuildInputs& inputs) {
    return inputs.Delivery.ModernHtml && inputs.Attachments.Enabled();
}

unsigned long AttachmentCount(const AttachmentOptions& options) {
    return Number(options.Count);
}

unsigned long AttachmentKb(const AttachmentOptions& options) {
    return options.SizeKb.empty() ? kDefaultAttachmentKb : Number(options.SizeKb);
}

StringList AttachmentExtensions(const AttachmentOptions& options) {
    StringList extensions;
    for (const std::string& item : TypeItems(options)) {
        const std::string extension = Lower(item);
        bool seen = false;
        for (const std::string& earlier : extensions)
            seen = seen || earlier == extension;
        if (!seen)
            extensions.push_back(extension);
    }
    return extensions;
}

std::string AttachmentsNeedModernMessage(const std::string& count) {
    return "Attachments ('" + WithControlsWritten(count) +
           "' files) need the modern form, since the classic one can't send files, please "
           "choose the modern form or take the attachments off";
}

std::string AttachmentCountMessage(const std::string& value) {
    return "The most files a visitor may attach '" + WithControlsWritten(value) +
           "' must be a whole number from 1 to 10, please correct it";
}

std::string AttachmentSizeMessage(const std::string& value) {
    return "The most kB of one attached file '" + WithControlsWritten(value) +
           "' must be a whole number from 1 to 20480 (20 MB), please correct it";
}

std::string AttachmentTypeMessage(const std::string& value) {
    std::string known;
    for (const AttachmentKind& kind : kKinds)
        known += (known.empty() ? "" : ", ") + std::string(kind.Extension);
    return "The attachment type '" + WithControlsWritten(value) +
           "' is not one the script can check, please give a comma list of " + known;
}

std::optional<std::string> AttachmentsUnusable(const BuildInputs& in) {
    const AttachmentOptions& a = in.Attachments;
    if (a.Enabled() && !in.Delivery.ModernHtml)
        return AttachmentsNeedModernMessage(a.Count);
    if (a.Enabled() && !IsCountUpTo(a.Count, kMostAttachments))
        return AttachmentCountMessage(a.Count);
    return std::nullopt;
}

std::optional<std::string> AttachmentSizeUnusable(const BuildInputs& in) {
    const AttachmentOptions& a = in.Attachments;
    if (a.Enabled() && !a.SizeKb.empty() && !IsCountUpTo(a.SizeKb, kMostAttachmentKb))
        return AttachmentSizeMessage(a.SizeKb);
    return std::nullopt;
}

std::optional<std::string> AttachmentTypesUnusable(const BuildInputs& in) {
    if (!in.Attachments.Enabled())
        return std::nullopt;
    for (const std::string& item : TypeItems(in.Attachments))
        if (FindAttachmentKind(Lower(item)) == nullptr)
            return AttachmentTypeMessage(item);
    return std::nullopt;
}

std::string AttachmentFormAttributes(const BuildInputs& in) {
    return AttachmentsOn(in) ? " enctype=\"multipart/form-data\"" : "";
}

// The file input with its label, and a line under it, tied to it for
// screen readers, saying how many files of what size and kind it takes.
// One file at most: the browser lets pick only one.
void AppendAttachmentInput(StringList& lines, const BuildInputs& in) {
    if (!AttachmentsOn(in))
        return;
    const AttachmentOptions& a = in.Attachments;
    const unsigned long count = AttachmentCount(a);
    const StringList extensions = AttachmentExtensions(a);
    const std::string size = SizeText(AttachmentKb(a));
    const std::string kinds = JoinedExtensions(extensions, ", ", "");
    const std::string note =
        WithValues(FormText(in.Form, count == 1 ? "files_note_one" : "files_note_many"),
                   {{"{count}", std::to_string(count)}, {"{size}", size}, {"{kinds}", kinds}});
    const std::string label =
        FormText(in.Form, count == 1 ? "files_label_one" : "files_label_many");
    // The ids carry the build's own part, as the form's other ids do.
    const std::string id = IdWithSuffix("mailvane-attachments", in);
    const std::string noteId = IdWithSuffix("mailvane-attachments-note", in);
    lines.push_back("<p><label for=\"" + id + "\">" + EscapeForHtml(label) + "</label><br>");
    lines.push_back("<input type=\"file\" id=\"" + id + "\" name=\"" + kAttachmentField + "[]\"" +
                    (count == 1 ? "" : " multiple") + " accept=\"" +
                    JoinedExtensions(extensions, ",", ".") + "\" aria-describedby=\"" + noteId +
                    "\" style=\"box-sizing: border-box; max-width: 100%; font: inherit;\"><br>");
    lines.push_back("<span id=\"" + noteId + "\">" + EscapeForHtml(note) + "</span></p>");
}

// The rules as one PHP array: the most files, the most bytes of one (and
// that size as the visitor is told it), for each extension its type, the
// starts its content may have (none: UTF-8 text) and what it is, and the
// texts of the lines about refused files.
void AppendAttachmentChecks(StringList& s, const BuildInputs& in) {
    if (!AttachmentsOn(in))
        return;
    const AttachmentOptions& a = in.Attachments;
    s.push_back("$attachment_rules = [");
    s.push_back("  'count' => " + std::to_string(AttachmentCount(a)) + ",");
    s.push_back("  'bytes' => " + std::to_string(AttachmentKb(a) * 1024) + ",");
    s.push_back("  'size' => " + PhpString(SizeText(AttachmentKb(a))) + ",");
    s.push_back("  'types' => [");
    for (const std::string& extension : AttachmentExtensions(a)) {
        const AttachmentKind* kind = FindAttachmentKind(extension);
        std::string starts;
        for (const char* signature : kind->Signatures)
            if (signature != nullptr)
                starts += (starts.empty() ? "\"" : ", \"") + std::string(signature) + "\"";
        s.push_back("    '" + extension + "' => [" + PhpString(kind->MimeType) + ", [" + starts +
                    "], " + PhpString(FormText(in.Form, kind->DescriptionKey)) + "],");
    }
    s.push_back("  ],");
    s.push_back("  'texts' => [");
    for (const char* key : kRefusalTextKeys)
        s.push_back(std::string("    '") + key + "' => " + PhpString(FormText(in.Form, key)) + ",");
    s.push_back("  ],");
    s.push_back("];");
    s.push_back(std::string("$attachments = mailvane_files_checked($attachment_rules, '") +
                kAttachmentField + "');");
}

std::string AttachmentErrorCondition(const BuildInputs& in) {
    return AttachmentsOn(in) ? " || $attachments['errors'] !== []" : "";
}

// The lines about refused files, then, unless the robot layers' line
// already did, what the visitor wrote, to copy before going back.
void AppendAttachmentErrors(StringList& s, const BuildInputs& in,
                            const std::string& escapeArguments) {
    if (!AttachmentsOn(in))
        return;
    s.push_back("foreach ($attachments['errors'] as $refused) { echo htmlspecialchars("
                "$refused, " +
                escapeArguments + ") . \"<br>\\n\"; }");
    s.push_back("if ($attachments['errors'] !== [] && (!isset($refusal) || $refusal === \"\")) {");
    s.push_back("  echo \"" +
                EscapeForPhpString(EscapeForHtml(FormText(in.Form, "files_text_again"))) +
                "<br>\";");
    s.push_back("  echo \"<b>" +
                EscapeForPhpString(EscapeForHtml(FormText(in.Form, "page_subject"))) +
                "</b> \" . htmlspecialchars($subject1, " + escapeArguments + ") . \"<br>\";");
    s.push_back(
        "  echo \"<span style=\\\"white-space: pre-wrap;\\\">\" . htmlspecialchars($message, " +
        escapeArguments + ") . \"</span><br>\";");
    s.push_back("}");
}

// The files that went with the mail, each by its name and size, on the
// confirmation page.
void AppendAttachmentConfirmation(StringList& s, const BuildInputs& in,
                                  const std::string& escapeArguments) {
    if (!AttachmentsOn(in))
        return;
    s.push_back("<?php if ($attachments['files'] !== []) { echo \"<p><b>" +
                EscapeForPhpString(EscapeForHtml(FormText(in.Form, "page_files"))) +
                "</b><br>\\n\"; foreach ($attachments['files'] as $file) { echo "
                "htmlspecialchars($file['name'], " +
                escapeArguments +
                ") . \" (\" . mailvane_file_size_shown($file['bytes']) . \")<br>\\n\"; } echo "
                "\"</p>\\n\"; } ?>");
}

void AppendAttachmentFunctions(StringList& s, const BuildInputs& in) {
    if (!AttachmentsOn(in))
        return;
    s.push_back("");
    s.insert(s.end(), std::begin(php_fragments::kAttachments),
             std::end(php_fragments::kAttachments));
}

} // namespace mailvane
