// SPDX-License-Identifier: MIT
// Files a visitor sends with the modern form: the kinds of file the script
// can check, the build's refusals of the attachment settings, the form's
// file input, and the script's lines that check the files and mail them.
#pragma once

#include "generator/BuildInputs.h"

#include <optional>
#include <string>

namespace mailvane {

// A kind of file the script takes: its extension, the type the mail gives
// it, and how its content must start (any one of the signatures, written
// as PHP string text; none for text, which must be UTF-8 without NUL).
struct AttachmentKind {
    const char* Extension;
    const char* MimeType;
    const char* Signatures[2];
    // The text key of what the visitor is told the file is not ("a PDF
    // file").
    const char* DescriptionKey;
};

inline constexpr const char* kDefaultAttachmentTypes = "pdf,jpg,jpeg,png,gif,txt,docx,xlsx,odt,ods";
inline constexpr unsigned long kDefaultAttachmentKb = 5120;
inline constexpr unsigned long kMostAttachmentKb = 20480;
inline constexpr unsigned long kMostAttachments = 10;
// The name of the form's file input (PHP sees a list under "attachments").
inline constexpr const char* kAttachmentField = "attachments";

// The kind of an extension (lower case), or nullptr for one the script
// can't check.
const AttachmentKind* FindAttachmentKind(const std::string& extension);

// The settings as the script uses them, once the build's checks passed.
bool AttachmentsOn(const BuildInputs& inputs);
unsigned long AttachmentCount(const AttachmentOptions& options);
unsigned long AttachmentKb(const AttachmentOptions& options);
// The extensions in the order given, lower case, each once.
StringList AttachmentExtensions(const AttachmentOptions& options);

// The refusals of the settings, each naming the value.
std::string AttachmentsNeedModernMessage(const std::string& count);
std::string AttachmentCountMessage(const std::string& value);
std::string AttachmentSizeMessage(const std::string& value);
std::string AttachmentTypeMessage(const std::string& value);

// The checks behind those refusals, in the build's list of checks; the
// first refuses attachments on the classic form, then a count outside 1
// to 10.
std::optional<std::string> AttachmentsUnusable(const BuildInputs& inputs);
std::optional<std::string> AttachmentSizeUnusable(const BuildInputs& inputs);
std::optional<std::string> AttachmentTypesUnusable(const BuildInputs& inputs);

// The snippet: the form's extra attributes (the multipart encoding), and
// the labelled file input with the line under it that says what it takes.
std::string AttachmentFormAttributes(const BuildInputs& inputs);
void AppendAttachmentInput(StringList& lines, const BuildInputs& inputs);

// The script: the lines after the posted fields are read that check the
// files ($attachments), what sends a post with a refused file straight to
// the error page (" || ..." or ""), the error page's line for each file refused
// (escaped with the page's htmlspecialchars arguments), and the PHP
// functions that check the files and mail them.
void AppendAttachmentChecks(StringList& script, const BuildInputs& inputs);
std::string AttachmentErrorCondition(const BuildInputs& inputs);
void AppendAttachmentErrors(StringList& script, const BuildInputs& inputs,
                            const std::string& escapeArguments);
void AppendAttachmentFunctions(StringList& script, const BuildInputs& inputs);
// The confirmation page's list of the files mailed, names escaped.
void AppendAttachmentConfirmation(StringList& script, const BuildInputs& inputs,
                                  const std::string& escapeArguments);

} // namespace mailvane
