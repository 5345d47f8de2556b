// SPDX-License-Identifier: MIT
// The owner's own form in the snippet and the script: the field types,
// the controls of the fields and the consent box, the texts in the form's
// language, and the script's lines that check the fields again on the
// server and put them into the mail and the pages.
#pragma once

#include "generator/BuildInputs.h"

#include <cstddef>
#include <string>

namespace mailvane {

// What the build knows of a field type: its word, whether it has choices,
// and the most characters a value may have (0: no limit of its own).
struct FieldType {
    const char* Word;
    bool HasChoices;
    std::size_t Most;
};

// The type of a word; nullptr for no known type.
const FieldType* FindFieldType(const std::string& word);
// Every type's word, in the order the help and the window list them,
// separated by ", ".
std::string FieldTypeWords();

// [a-z][a-z0-9_]{0,31}
bool IsFieldName(const std::string& name);
// One of the names the form posts itself (name, email, subject, message,
// sendto, the spam trap's website), which no field of the owner's may take.
bool IsOwnFieldName(const std::string& name);
// The own names, separated by ", ", as a refusal lists them.
std::string OwnFieldNames();
// The posted name and id of the consent box.
inline constexpr const char* kConsentField = "mailvane-consent";

// A non-English form speaks UTF-8, whatever the UTF-8 option says.
bool FormNeedsUtf8(const FormOptions& form);

// A text of the form's language, escaped for HTML.
std::string HtmlText(const FormOptions& form, const char* key);
// A text of the form's language as a PHP double-quoted string's content
// that echoes HTML.
std::string PhpHtmlText(const FormOptions& form, const char* key);
// The lang (and for a right-to-left language, dir) attributes, with a
// leading space: for the snippet's form only when a language was given,
// for the pages always.
std::string FormLanguageAttributes(const FormOptions& form);
std::string PageLanguageAttributes(const FormOptions& form);

// The snippet's lines of the owner's fields and the consent box, in form
// order; they stand after Subject and before Message.
void AppendOwnFieldControls(StringList& lines, const BuildInputs& in);

// The script: right after the standard fields are read, the owner's fields
// read and checked into $mailvane_problems (the visitor's lines).
void AppendOwnFieldChecks(StringList& script, const BuildInputs& in);
// The piece the error page's test gets: " || $mailvane_problems", or
// nothing without fields of the owner's or a consent box.
std::string OwnFieldsCondition(const BuildInputs& in);
// The owner's text and text area values, each after a comma, for the
// link rule's list ("" without such fields).
std::string OwnLinkValues(const BuildInputs& in);
// The subject and the mail's body, the labels in the form's language and
// the owner's fields and the consent after the standard lines.
void AppendOwnFormMessage(StringList& script, const BuildInputs& in);
// The confirmation page's lines for the owner's fields.
void AppendOwnFieldsConfirmation(StringList& script, const BuildInputs& in);
// The error page's lines, inside its PHP block, for the owner's fields.
void AppendOwnFieldProblems(StringList& script, const BuildInputs& in);
// The functions the lines above call, with the script's other functions.
void AppendOwnFieldFunctions(StringList& script, const BuildInputs& in);

} // namespace mailvane
