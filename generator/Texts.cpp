// SPDX-License-Identifier: MIT
// The languages of the form and how a text is looked up: the owner's
// wording, the language's catalogue, the English catalogue.
#include "generator/Texts.h"

#include "generator/Catalogue.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <generated/Catalogues.h>
#include <iterator>

namespace mailvane {

namespace {

// Fixed facts about one language, copied into the Language each catalogue yields.
struct LanguageName {
    const char* Code;
    const char* OwnName;
    bool RightToLeft;
};

// English must stay first: Languages(), EnglishTexts() and the fallback in FormLanguage all take
// the first entry as English.
constexpr LanguageName kLanguageNames[] = {
    {"en", "English", false},   {"de", "Deutsch", false},  {"fr", "Français", false},
    {"es", "Español", false},   {"it", "Italiano", false}, {"nl", "Nederlands", false},
    {"pt", "Português", false}, {"pl", "Polski", false},   {"ru", "Русский", false},
    {"ja", "日本語", false},    {"zh", "中文", false},     {"ar", "العربية", true},
};
constexpr std::size_t kLanguageCount = std::size(kLanguageNames);

// The catalogues, read once; the tables point into them and live as long.
struct Loaded {
    // Indexed like kLanguageNames; the other two arrays point into these catalogues, so a Loaded
    // must stay where it was filled.
    std::array<Catalogue, kLanguageCount> Catalogues;
    std::array<std::vector<TextEntry>, kLanguageCount> Tables;
    std::array<Language, kLanguageCount> Languages;
};

// Reads the embedded catalogue for a code into the caller's slot; when no embedded catalogue has
// that code, the slot is returned as it was.
const Catalogue& Embedded(const char* code, Catalogue& into) {
    for (const catalogues::Compiled& compiled : catalogues::kCatalogues) {
        if (std::string_view(compiled.Code) != code)
            continue;
        Result<Catalogue> read =
            ReadCompiledCatalogue({reinterpret_cast<const char*>(compiled.Bytes), compiled.Size});
        // A broken embedded catalogue stops the program at once instead of leaving a language with
        // no texts.
        if (!read) {
            // The build made these bytes with msgfmt: a failure is the build's fault.
            std::fprintf(stderr, "The embedded catalogue %s.po is broken: %s\n", code,
                         read.ErrorMessage().c_str());
            std::abort();
        }
        into = std::move(read).Value();
        return into;
    }
    return into;
}

// Filled in place: the languages point into the catalogues beside them.
void Fill(Loaded& made) {
    // The catalogues and tables are filled before each Language takes pointers into them, and
    // nothing is added afterwards, so those pointers stay valid.
    for (std::size_t i = 0; i < kLanguageCount; ++i) {
        const Catalogue& catalogue = Embedded(kLanguageNames[i].Code, made.Catalogues[i]);
        // Entries follow the key order of the build, which fixes the order EnglishTexts lists;
        // keys the catalogue lacks, or holds with no form, are left out of the table.
        for (const char* key : catalogues::kKeyOrder)
            if (const CatalogueEntry* entry = catalogue.Find(key);
                entry != nullptr && !entry->Forms.empty())
                made.Tables[i].push_back({entry->Key.c_str(), entry->Forms.front().c_str()});
        made.Languages[i] = {kLanguageNames[i].Code,
                             kLanguageNames[i].OwnName,
                             kLanguageNames[i].RightToLeft,
                             {made.Tables[i].data(), made.Tables[i].size()},
                             &made.Catalogues[i]};
    }
}

const Loaded& Load() {
    // A function-local static is set up once, on first use, and C++ makes that start thread-safe;
    // the comma expression ties Fill to that one start.
    static Loaded loaded;
    static const bool filled = (Fill(loaded), true);
    (void)filled;
    return loaded;
}

// A linear search that returns the first entry with the key, or nullptr.
const char* Lookup(const TextTable& table, const std::string& key) {
    for (const TextEntry& entry : table)
        if (key == entry.Key)
            return entry.Text;
    return nullptr;
}

} // namespace

LanguageList Languages() {
    return {Load().Languages.data(), kLanguageCount};
}

const Language* FindLanguage(const std::string& code) {
    for (const Language& language : Languages())
        if (code == language.Code)
            return &language;
    return nullptr;
}

// An unknown or empty code falls back to the first language, English.
const Language& FormLanguage(const FormOptions& form) {
    const Language* language = FindLanguage(form.Language);
    return language != nullptr ? *language : *Languages().begin();
}

TextTable EnglishTexts() {
    return Languages().begin()->Texts;
}

bool IsTextKey(const std::string& key) {
    return Lookup(EnglishTexts(), key) != nullptr;
}

// Looks only in the language's own table, so an English text never stands in for a missing one.
std::string LanguageText(const Language& language, const std::string& key) {
    const char* text = Lookup(language.Texts, key);
    return text != nullptr ? text : "";
}

// A key counts as missing when it is absent, has no form, or its first form is empty.
std::vector<std::string> MissingKeys(const Catalogue& catalogue) {
    std::vector<std::string> missing;
    for (const TextEntry& entry : EnglishTexts())
        if (const CatalogueEntry* found = catalogue.Find(entry.Key);
            found == nullptr || found->Forms.empty() || found->Forms.front().empty())
            missing.emplace_back(entry.Key);
    return missing;
}

// The owner's list is searched from the end, so when a key is given twice the later wording wins.
std::string FormText(const FormOptions& form, const std::string& key) {
    for (auto owner = form.Texts.rbegin(); owner != form.Texts.rend(); ++owner)
        if (owner->first == key)
            return owner->second;
    if (const char* text = Lookup(FormLanguage(form).Texts, key))
        return text;
    const char* english = Lookup(EnglishTexts(), key);
    return english != nullptr ? english : "";
}

// Walks the text once; at each position it takes the longest placeholder that starts there, and on
// a tie the earlier one, since only a strictly longer match replaces it. A value is appended and
// skipped over, never scanned again, so with {name} as "{size}.pdf" the result keeps "{size}" as
// written.
std::string WithValues(const std::string& text, const TextValues& values) {
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        const TextValues::value_type* found = nullptr;
        // The longest that matches, as PHP's strtr takes it.
        for (const auto& value : values)
            if (text.compare(at, value.first.size(), value.first) == 0 &&
                (found == nullptr || value.first.size() > found->first.size()))
                found = &value;
        if (found != nullptr) {
            filled += found->second;
            at += found->first.size();
        } else {
            filled += text[at++];
        }
    }
    return filled;
}

} // namespace mailvane
