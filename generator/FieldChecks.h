// SPDX-License-Identifier: MIT
// The build's refusals of the owner's own form: fields, their choices,
// the consent box, the language and the owner's texts. Each check gives
// the refusal's text, naming the value, or nothing; the ordered list of
// generator/InputChecks runs them.
#pragma once

#include "generator/BuildInputs.h"

#include <optional>
#include <string>

namespace mailvane {

// The owner's form given without the modern form.
std::optional<std::string> FieldsWithoutModern(const BuildInputs& in);
std::optional<std::string> ConsentWithoutModern(const BuildInputs& in);
std::optional<std::string> LanguageWithoutModern(const BuildInputs& in);
std::optional<std::string> TextsWithoutModern(const BuildInputs& in);
// A field: its name (the pattern, one of the form's own, twice), its
// type, its label, its choices (missing, stray, on a field without
// choices, empty or with a control character), UTF-8 where the form
// declares it.
std::optional<std::string> FieldUnusable(const BuildInputs& in);
// The consent text and its link.
std::optional<std::string> ConsentUnusable(const BuildInputs& in);
std::optional<std::string> ConsentLinkUnusable(const BuildInputs& in);
std::optional<std::string> LanguageUnknown(const BuildInputs& in);
// A --text key that isn't one, or a text with a control character or,
// where the form declares UTF-8, invalid UTF-8.
std::optional<std::string> TextUnusable(const BuildInputs& in);

} // namespace mailvane
