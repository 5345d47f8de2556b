// SPDX-License-Identifier: MIT
// The texts of the modern form, its pages and the mail's labels, in every
// language the form speaks: one gettext catalogue per language
// (generator/texts/LANG.po, embedded at build time), each text's key its
// msgctxt and its English the msgid; the English catalogue names every key. A text may hold
// placeholders, filled in where it is used: {label} (the field it is about) and {max} (a limit);
// for attachments {count} (a number of files), {size} (the most of one
// file, "5 MB"), {kinds} (the extensions taken, "pdf, png") and, filled by
// the script as it checks the files, {name} (the file's name), {kind}
// (what a kind of file is, the text of its kind_ key), {limit} (the value
// of the host's PHP setting the text names) and {code} (PHP's number of an
// upload error).
#pragma once

#include "generator/FormOptions.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace mailvane {

struct Catalogue;

struct TextEntry {
    const char* Key;
    const char* Text;
};

struct TextTable {
    const TextEntry* Entries;
    std::size_t Count;

    const TextEntry* begin() const { return Entries; }
    const TextEntry* end() const { return Entries + Count; }
};

struct Language {
    // The code of --language and of the pages' lang attribute.
    const char* Code;
    // The language's own name for itself, as a list shows it.
    const char* OwnName;
    bool RightToLeft;
    TextTable Texts;
    // The compiled catalogue the texts come from.
    const Catalogue* Source;
};

struct LanguageList {
    const Language* Entries;
    std::size_t Count;

    const Language* begin() const { return Entries; }
    const Language* end() const { return Entries + Count; }
};

// Every language, English first.
LanguageList Languages();
// The language of a code; nullptr for an unknown one.
const Language* FindLanguage(const std::string& code);
// The language a form speaks: its own, English when none is given (or an
// unknown one, which the build refuses).
const Language& FormLanguage(const FormOptions& form);

// Every key with its English text, in the order --list-texts prints them.
TextTable EnglishTexts();
bool IsTextKey(const std::string& key);
// A language's own text for a key (no owner's wording, no English in its
// place); empty when its catalogue lacks the key.
std::string LanguageText(const Language& language, const std::string& key);
// The keys of the English catalogue that a catalogue lacks (or holds
// untranslated, which msgfmt leaves out).
std::vector<std::string> MissingKeys(const Catalogue& catalogue);

// The text the form shows for a key: the owner's wording, else the
// language's, else the English one. Unescaped.
std::string FormText(const FormOptions& form, const std::string& key);

// A text with each placeholder of the list ("{count}" and its value)
// filled in, in one pass, the longest match first: a value that holds a
// placeholder stays as it is.
using TextValues = std::vector<std::pair<std::string, std::string>>;
std::string WithValues(const std::string& text, const TextValues& values);

} // namespace mailvane
