// SPDX-License-Identifier: MIT
// The refusals of the owner's own form and their texts.
#include "generator/FieldChecks.h"

#include "generator/FormFields.h"
#include "generator/InputChecks.h"
#include "generator/TextEscaping.h"
#include "generator/Texts.h"

#include <set>
#include <utility>

namespace mailvane {

namespace {

using Message = std::optional<std::string>;

// Every refusal names the owner's value in single quotes, so order_no is shown as 'order_no'.
std::string Quoted(const std::string& value) {
    // Appended in turn: GCC 12 warns falsely on a literal prepended to a
    // temporary string.
    std::string quoted = "'";
    quoted += WithControlsWritten(value);
    quoted += "'";
    return quoted;
}

// what begins the sentence, giving for example "The field 'order_no' is part of the modern form
// only, ...".
std::string NeedsModern(const std::string& what) {
    return what + " is part of the modern form only, please turn on the modern form (--modern) "
                  "or leave it out";
}

// The same rule as FormIsUtf8: Send as UTF-8 is set, or a language other than "en" is chosen.
bool DeclaresUtf8(const BuildInputs& in) {
    return in.Delivery.Utf8 || FormNeedsUtf8(in.Form);
}

// An owner text shown to visitors: no control character, UTF-8 where the
// form declares it.
Message OwnerTextUnusable(const BuildInputs& in, const std::string& what,
                          const std::string& value) {
    // Control characters are checked first, so a value with both faults gets the control-character
    // message.
    if (HoldsControl(value))
        return ControlCharacterMessage(what, value);
    if (DeclaresUtf8(in) && !IsValidUtf8(value))
        return NotUtf8Message(what, value);
    return std::nullopt;
}

// Checks the shape first, then the form's own names, then duplicates. Two fields named 'email' are
// thus refused as taking an own name, not as duplicates.
Message FieldNameUnusable(const FormField& field, std::set<std::string>& seen) {
    const std::string name = Quoted(field.Name);
    if (!IsFieldName(field.Name))
        return "The field name " + name +
               " must be a lower-case letter and at most 31 more lower-case letters, digits or "
               "'_' (like order_no), please correct it";
    if (IsOwnFieldName(field.Name))
        return "The field name " + name + " is one of the form's own (" + OwnFieldNames() +
               "), please choose another";
    // insert's second is false when the name is already in seen, so the second of two equal names
    // is refused. A name refused above never joins seen.
    if (!seen.insert(field.Name).second)
        return "Two fields are named " + name + ", please give them different names";
    return std::nullopt;
}

Message ChoicesUnusable(const BuildInputs& in, const FormField& field, const FieldType& type) {
    const std::string name = Quoted(field.Name);
    // In kTypes only select and radio take choices.
    if (type.HasChoices && field.Choices.empty())
        return "The " + field.Type + " field " + name +
               " has no choices, please add at least one choice for the visitor to pick";
    if (!type.HasChoices && !field.Choices.empty())
        return "The " + field.Type + " field " + name + " can't have choices such as " +
               Quoted(field.Choices.front()) +
               ", please leave them out or make it a select or radio field";
    // The first empty or unusable choice is the one reported.
    for (const std::string& choice : field.Choices) {
        if (choice.empty())
            return "A choice of the field " + name + " is empty, please give it a text";
        if (Message refused = OwnerTextUnusable(in, "A choice of the field " + name, choice))
            return refused;
    }
    return std::nullopt;
}

// Without --modern, any field or stray choice refuses the build, and only the first one is named.
Message FieldsWithoutModern(const BuildInputs& in) {
    const FormOptions& form = in.Form;
    if (in.Delivery.ModernHtml)
        return std::nullopt;
    if (!form.Fields.empty())
        return NeedsModern("The field " + Quoted(form.Fields.front().Name));
    if (!form.StrayChoices.empty())
        return NeedsModern("The choice " + Quoted(form.StrayChoices.front().second));
    return std::nullopt;
}

Message ConsentWithoutModern(const BuildInputs& in) {
    const FormOptions& form = in.Form;
    if (in.Delivery.ModernHtml || (form.Consent.empty() && form.ConsentLink.empty()))
        return std::nullopt;
    // Named by its text where there is one and by the link otherwise, since a link can be set
    // without a text.
    return NeedsModern("The consent box " +
                       Quoted(form.Consent.empty() ? form.ConsentLink : form.Consent));
}

Message LanguageWithoutModern(const BuildInputs& in) {
    if (in.Delivery.ModernHtml || in.Form.Language.empty())
        return std::nullopt;
    return NeedsModern("The language " + Quoted(in.Form.Language));
}

Message TextsWithoutModern(const BuildInputs& in) {
    if (in.Delivery.ModernHtml || in.Form.Texts.empty())
        return std::nullopt;
    return NeedsModern("The text " + Quoted(in.Form.Texts.front().first));
}

// One field, after the fields named `seen` (its name joins them).
Message OneFieldUnusable(const BuildInputs& in, const FormField& field,
                         std::set<std::string>& seen) {
    // The name joins seen here even when a later check of this field refuses it.
    if (Message refused = FieldNameUnusable(field, seen))
        return refused;
    // The type is looked up only once the name passes. ChoicesUnusable dereferences the row, so an
    // unknown type must be refused before it is called.
    const FieldType* type = FindFieldType(field.Type);
    const std::string name = Quoted(field.Name);
    if (type == nullptr)
        return "The field " + name + " has the type " + Quoted(field.Type) + ", which is none of " +
               FieldTypeWords() + ", please choose one of them";
    if (field.Label.empty())
        return "The field " + name +
               " has no label, please give it one: the visitor reads it next to the field";
    if (Message refused = OwnerTextUnusable(in, "The label of the field " + name, field.Label))
        return refused;
    return ChoicesUnusable(in, field, *type);
}

// The loop returns on its first pass, so only the first stray choice is named.
Message FieldUnusable(const BuildInputs& in) {
    // First, since a choice given before its field also leaves that field
    // without choices.
    for (const auto& [name, choice] : in.Form.StrayChoices)
        return "The choice " + Quoted(choice) + " is for the field " + Quoted(name) +
               ", but no field has that name, please add the field before its choices";
    // Starts empty, so only names repeated within the form count as duplicates.
    std::set<std::string> seen;
    for (const FormField& field : in.Form.Fields)
        if (Message refused = OneFieldUnusable(in, field, seen))
            return refused;
    return std::nullopt;
}

Message ConsentUnusable(const BuildInputs& in) {
    const FormOptions& form = in.Form;
    if (form.Consent.empty())
        return std::nullopt;
    return OwnerTextUnusable(in, "The consent text", form.Consent);
}

Message ConsentLinkUnusable(const BuildInputs& in) {
    const FormOptions& form = in.Form;
    const std::string link = Quoted(form.ConsentLink);
    if (form.ConsentLink.empty())
        return std::nullopt;
    // AppendOwnFieldControls writes the link only after a consent box, so a link without a text
    // would never be shown.
    if (form.Consent.empty())
        return "The privacy policy link " + link +
               " belongs to a consent box, please give the box's text too";
    // The same address shape the thank-you page must have.
    if (!IsThankYouUrl(form.ConsentLink))
        return "The privacy policy link " + link +
               " must be an http:// or https:// address or a path starting with / (like "
               "/privacy.html), with no blanks or quotes, please correct it";
    return std::nullopt;
}

Message LanguageUnknown(const BuildInputs& in) {
    const std::string& code = in.Form.Language;
    // An empty language leaves the form's default; any other code must be one FindLanguage knows.
    if (code.empty() || FindLanguage(code) != nullptr)
        return std::nullopt;
    std::string codes;
    // The codes are joined by ", " in the order Languages gives them.
    for (const Language& language : Languages())
        codes += (codes.empty() ? "" : ", ") + std::string(language.Code);
    return "The language " + Quoted(code) + " is not one the form speaks, please choose one of " +
           codes;
}

Message TextUnusable(const BuildInputs& in) {
    for (const auto& [key, text] : in.Form.Texts) {
        // Keys are checked in the order of Texts, and the first failing key or value stops the
        // check.
        if (!IsTextKey(key))
            return "There is no text " + Quoted(key) +
                   " to replace, please choose one of the keys that mailvane-gen --list-texts "
                   "prints";
        if (Message refused = OwnerTextUnusable(in, "The text " + Quoted(key), text))
            return refused;
    }
    return std::nullopt;
}

// Pairs a check with the setting its refusal is about, so the refusal can point the owner to that
// setting.
struct FormCheck {
    InputField Field;
    Message (*Refuse)(const BuildInputs&);
};

// In the order the user is told.
constexpr FormCheck kFormChecks[] = {
    {InputField::FormField, FieldsWithoutModern},   {InputField::Consent, ConsentWithoutModern},
    {InputField::Language, LanguageWithoutModern},  {InputField::FormText, TextsWithoutModern},
    {InputField::FormField, FieldUnusable},         {InputField::Consent, ConsentUnusable},
    {InputField::ConsentLink, ConsentLinkUnusable}, {InputField::Language, LanguageUnknown},
    {InputField::FormText, TextUnusable},
};

} // namespace

// Runs the build's one-field checks on blank inputs with the modern form on, so the refusals for a
// form without --modern don't apply. Every name in taken counts as already seen, so taken must
// leave out the field's own name or it is refused as a duplicate.
std::optional<std::string> FieldProblem(const FormField& field,
                                        const std::vector<std::string>& taken) {
    BuildInputs in;
    in.Delivery.ModernHtml = true;
    std::set<std::string> seen(taken.begin(), taken.end());
    return OneFieldUnusable(in, field, seen);
}

// Runs kFormChecks in order and stops at the first message, which moves into the Refusal with the
// check's setting. The modern-form checks come first, so a form without --modern is told that
// before any detail of its values.
std::optional<Refusal> FirstFormRefusal(const BuildInputs& in) {
    for (const FormCheck& check : kFormChecks) {
        if (Message message = check.Refuse(in))
            return Refusal{std::move(*message), check.Field};
    }
    return std::nullopt;
}

} // namespace mailvane
