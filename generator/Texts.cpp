// SPDX-License-Identifier: MIT
// The languages of the form and how a text is looked up: the owner's
// wording, the language's table, the English table.
#include "generator/Texts.h"

#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane {

namespace {

const char* Lookup(const TextTable& table, const std::string& key) {
    for (const TextEntry& entry : table)
        if (key == entry.Key)
            return entry.Text;
    return nullptr;
}

} // namespace

LanguageList Languages() {
    static const Language kLanguages[] = {
        {"en", "English", false, texts::EnglishTexts()},
        {"de", "Deutsch", false, texts::GermanTexts()},
        {"fr", "Français", false, texts::FrenchTexts()},
        {"es", "Español", false, texts::SpanishTexts()},
        {"it", "Italiano", false, texts::ItalianTexts()},
        {"nl", "Nederlands", false, texts::DutchTexts()},
        {"pt", "Português", false, texts::PortugueseTexts()},
        {"pl", "Polski", false, texts::PolishTexts()},
        {"ru", "Русский", false, texts::RussianTexts()},
        {"ja", "日本語", false, texts::JapaneseTexts()},
        {"zh", "中文", false, texts::ChineseTexts()},
        {"ar", "العربية", true, texts::ArabicTexts()},
    };
    return {kLanguages, std::size(kLanguages)};
}

const Language* FindLanguage(const std::string& code) {
    for (const Language& language : Languages())
        if (code == language.Code)
            return &language;
    return nullptr;
}

const Language& FormLanguage(const FormOptions& form) {
    const Language* language = FindLanguage(form.Language);
    return language != nullptr ? *language : *Languages().begin();
}

TextTable EnglishTexts() {
    return texts::EnglishTexts();
}

bool IsTextKey(const std::string& key) {
    return Lookup(EnglishTexts(), key) != nullptr;
}

std::string FormText(const FormOptions& form, const std::string& key) {
    for (auto owner = form.Texts.rbegin(); owner != form.Texts.rend(); ++owner)
        if (owner->first == key)
            return owner->second;
    if (const char* text = Lookup(FormLanguage(form).Texts, key))
        return text;
    const char* english = Lookup(EnglishTexts(), key);
    return english != nullptr ? english : "";
}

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
