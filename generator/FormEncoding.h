// SPDX-License-Identifier: MIT
// The one text rule of the owner's values: a form is UTF-8 when it says so
// (Send as UTF-8, or any language but English), else windows-1252, and
// every text the build is given is in that encoding. The window holds its
// texts as Unicode and hands them over in UTF-8; this turns them into the
// form's encoding, once, before the build reads them.
#pragma once

#include "generator/InputChecks.h"

#include <optional>

namespace mailvane {

// Whether the form the inputs make is UTF-8.
bool FormIsUtf8(const BuildInputs& inputs);

// `inputs`, whose texts are UTF-8, with every text the owner gives in the
// form's encoding. For a windows-1252 form, a character that code page
// can't hold is refused, naming the setting and the character; the inputs
// are then left as they were.
std::optional<Refusal> TextsInFormEncoding(BuildInputs& inputs);

} // namespace mailvane
