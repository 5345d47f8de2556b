// SPDX-License-Identifier: MIT
// The build's refusals of the owner's own form: fields, their choices,
// the consent box, the language and the owner's texts, each naming the
// value it refuses and the setting it is about.
#pragma once

#include "generator/BuildInputs.h"
#include "generator/InputChecks.h"

#include <optional>
#include <string>
#include <vector>

namespace mailvane {

// The first of the owner's form's checks the inputs fail, in a fixed
// order: any of it without the modern form, the fields, the consent box
// and its link, the language, the owner's texts. They run after the
// build's other checks (FirstRefusal).
std::optional<Refusal> FirstFormRefusal(const BuildInputs& in);

// What the build would say of `field` in a form whose other fields are
// named `taken`; none when it would take it. The field dialog says it
// before the owner leaves the dialog.
std::optional<std::string> FieldProblem(const FormField& field,
                                        const std::vector<std::string>& taken);

} // namespace mailvane
