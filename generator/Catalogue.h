// SPDX-License-Identifier: MIT
// A gettext catalogue as msgfmt compiles it (the .mo form), read from the
// bytes the build embeds. Each text's key is its msgctxt, the English its
// msgid; a text with plural forms has an msgid_plural and one msgstr per
// form of its language.
#pragma once

#include "core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace mailvane {

struct CatalogueEntry {
    std::string Key;
    std::string English;
    // Empty for a text without plural forms.
    std::string EnglishPlural;
    // The translation; for a plural text msgstr[0], msgstr[1], ...
    std::vector<std::string> Forms;
};

struct Catalogue {
    // The header's Plural-Forms value: "nplurals=2; plural=(n != 1);".
    std::string PluralForms;
    // In the order of their keys.
    std::vector<CatalogueEntry> Entries;

    const CatalogueEntry* Find(std::string_view key) const;
};

Result<Catalogue> ReadCompiledCatalogue(std::string_view bytes);

} // namespace mailvane
