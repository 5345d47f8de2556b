// SPDX-License-Identifier: MIT
// The owner's texts in the form's encoding.
#include "generator/FormEncoding.h"

#include "generator/FormFields.h"
#include "generator/Punycode.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mailvane {

namespace {

// One text of the inputs, what the owner calls it and the setting it is.
struct OwnerText {
    // Points into the BuildInputs that OwnerTexts was given. It stays valid only while that object
    // lives and its vectors are not resized.
    std::string* Text;
    const char* Called;
    InputField Field;
};

// Lists the fixed settings, then each recipient's name and address, each allowed site, each
// field's type, name, label and choices, both parts of each stray choice, and each form text's
// value. The keys of Texts are not listed, so they stay as given.
std::vector<OwnerText> OwnerTexts(BuildInputs& in) {
    std::vector<OwnerText> texts = {
        {&in.SingleAddress, "The single address", InputField::SingleAddress},
        {&in.SubjectPrefix, "The subject prefix", InputField::SubjectPrefix},
        {&in.Delivery.SenderAddress, "The sender address", InputField::SenderAddress},
        {&in.Delivery.ThankYouUrl, "The thank-you page", InputField::ThankYouUrl},
        {&in.Delivery.Smtp.Host, "The SMTP server", InputField::SmtpServer},
        {&in.Delivery.Smtp.Port, "The SMTP port", InputField::SmtpPort},
        {&in.Delivery.Smtp.User, "The SMTP login", InputField::SmtpUser},
        {&in.Delivery.Smtp.PasswordFile, "The password file", InputField::SmtpPasswordFile},
        {&in.Delivery.ArchiveDir, "The archive folder", InputField::ArchiveFolder},
        {&in.Robots.MinSeconds, "The least seconds on the page", InputField::MinSeconds},
        {&in.Robots.MaxLinks, "The most links", InputField::MaxLinks},
        {&in.Robots.RateLimit, "The most emails an hour", InputField::RateLimit},
        {&in.Robots.StateDir, "The counters folder", InputField::StateFolder},
        {&in.Form.Consent, "The consent text", InputField::Consent},
        {&in.Form.ConsentLink, "The consent link", InputField::ConsentLink},
        {&in.Form.Language, "The language", InputField::Language},
        {&in.Attachments.Count, "The number of files", InputField::Attachments},
        {&in.Attachments.SizeKb, "The file size", InputField::AttachmentSize},
        {&in.Attachments.Types, "The file types", InputField::AttachmentTypes},
    };
    // Pushed after the fixed list, so these pointers are into the vectors' elements as they stand
    // now.
    for (Recipient& r : in.Recipients) {
        texts.push_back({&r.Name, "The recipient name", InputField::RecipientName});
        texts.push_back({&r.Address, "The recipient email address", InputField::RecipientAddress});
    }
    for (std::string& site : in.Robots.Sites)
        texts.push_back({&site, "The allowed site", InputField::AllowedSites});
    for (FormField& field : in.Form.Fields) {
        texts.push_back({&field.Type, "The field type", InputField::FormField});
        texts.push_back({&field.Name, "The field name", InputField::FormField});
        texts.push_back({&field.Label, "The field label", InputField::FormField});
        for (std::string& choice : field.Choices)
            texts.push_back({&choice, "The field choice", InputField::FormField});
    }
    for (auto& [key, value] : in.Form.StrayChoices) {
        texts.push_back({&key, "The field name", InputField::FormField});
        texts.push_back({&value, "The field choice", InputField::FormField});
    }
    for (auto& [key, value] : in.Form.Texts)
        texts.push_back({&value, "The text", InputField::FormText});
    return texts;
}

// Encodes one code point as UTF-8 so the refused character can be shown. U+00E9 gives C3 A9,
// U+20AC gives E2 82 AC, and anything above U+FFFF takes four bytes.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

// A form is UTF-8 when Send as UTF-8 is set or a language other than "en" is chosen, the same rule
// the checks use.
bool FormIsUtf8(const BuildInputs& inputs) {
    return inputs.Delivery.Utf8 || FormNeedsUtf8(inputs.Form);
}

// A UTF-8 form keeps its texts as given.
std::optional<Refusal> TextsInFormEncoding(BuildInputs& inputs) {
    if (FormIsUtf8(inputs))
        return std::nullopt;
    // Converting a copy means a refusal part way through leaves inputs untouched. The pointers
    // from OwnerTexts point into this copy, not into inputs.
    BuildInputs converted = inputs;
    for (const OwnerText& t : OwnerTexts(converted)) {
        const std::optional<std::u32string> code = DecodeUtf8(*t.Text);
        // The window hands over UTF-8 only; anything else is kept as
        // bytes, as the build takes a text from the command line.
        if (!code)
            continue;
        // Read only when the encoding fails, to name the character it could not hold.
        char32_t missing = 0;
        // The first text with a character windows-1252 lacks stops the loop, so only that one
        // setting is reported.
        std::optional<std::string> bytes = EncodeWindows1252(*code, &missing);
        if (!bytes) {
            // The value itself can't be shown in the form's encoding
            // either; the character is named in UTF-8, as the window shows
            // it.
            return Refusal{std::string(t.Called) + " holds the character \"" + Utf8Of(missing) +
                               "\" (" + HexCodePoint(missing) +
                               "), which a form in English without \"Send as UTF-8\" can't hold "
                               "(it is windows-1252): tick \"Send as UTF-8\" on the Delivery "
                               "page, or leave the character out",
                           t.Field};
        }
        *t.Text = std::move(*bytes);
    }
    // Reached only when every text has converted, so the inputs change all at once.
    inputs = std::move(converted);
    return std::nullopt;
}

} // namespace mailvane
