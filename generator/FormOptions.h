// SPDX-License-Identifier: MIT
// The owner's own form: fields of their choosing, a consent box and the
// language of every text the visitor reads. All of it empty by default, and
// only for the modern form.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mailvane {

// One field of the owner's, standing after Subject and before Message.
struct FormField {
    // As given: text, email, tel, url, number, date, textarea, select, radio
    // or checkbox (the build refuses any other word).
    std::string Type;
    // The posted name, [a-z][a-z0-9_]{0,31}.
    std::string Name;
    // What the visitor reads next to it, and the mail's name for it.
    std::string Label;
    // The choices of a select or radio field, in order.
    std::vector<std::string> Choices;
    bool Required = false;
};

struct FormOptions {
    std::vector<FormField> Fields;
    // Choices given for a name no field had (the build refuses them):
    // the name and the choice.
    std::vector<std::pair<std::string, std::string>> StrayChoices;
    // The consent box's text; empty: no box.
    std::string Consent;
    // The privacy policy the box links to; empty: no link.
    std::string ConsentLink;
    // en, de, fr, es, it, nl, pt, pl, ru, ja, zh or ar; empty: en, and no
    // lang attribute of the form's own.
    std::string Language;
    // The owner's own wording of single texts: key and text, the later one
    // winning.
    std::vector<std::pair<std::string, std::string>> Texts;

    bool Any() const {
        return !Fields.empty() || !StrayChoices.empty() || !Consent.empty() ||
               !ConsentLink.empty() || !Language.empty() || !Texts.empty();
    }
};

} // namespace mailvane
