// SPDX-License-Identifier: MIT
// Tests of the owner's texts put into the form's encoding: windows-1252
// both ways over the whole code page, which forms are UTF-8, every text of
// the inputs converted, and the refusal naming the setting and character.
#include "generator/FormEncoding.h"

#include "generator/Punycode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace mailvane {
namespace {

using ::testing::HasSubstr;

// Each of the 256 single bytes is decoded and then encoded again. A byte counts as defined only if
// it comes back as the same byte.
TEST(Windows1252Test, EveryDefinedByteGoesThereAndBack) {
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        // Decoding never fails. The assert demands exactly one character per byte, including the
        // undefined ones.
        const std::u32string code = DecodeWindows1252(byte);
        ASSERT_EQ(code.size(), 1u);
        const std::optional<std::string> back = EncodeWindows1252(code);
        // The five bytes the code page leaves undefined decode as
        // themselves, and no character encodes to them.
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        // An undefined byte decodes but must not encode back. Every other byte must encode back.
        EXPECT_EQ(back.has_value(), !undefined) << b;
        if (back) {
            EXPECT_EQ(*back, byte) << b;
            ++defined;
        }
    }
    // 256 bytes minus the five undefined ones gives 251 that make the round trip.
    EXPECT_EQ(defined, 251);
    // Characters outside Latin-1 land in the 0x80–0x9F range: € becomes 0x80, „ becomes 0x84, “
    // becomes 0x93 and Œ becomes 0x8C. ß stays 0xDF, and ASCII is unchanged.
    EXPECT_EQ(EncodeWindows1252(U"\u20AC \u201Ezitat\u201C \u0152uvre \u00DF"),
              std::string("\x80 \x84zitat\x93 \x8Cuvre \xDF"));
    // The second argument reports the character that has no byte. Here that is U+0101 rather than
    // the later U+4E2D; ß before it encodes fine.
    char32_t missing = 0;
    EXPECT_FALSE(EncodeWindows1252(U"Stra\u00DFe \u0101 \u4E2D", &missing));
    EXPECT_EQ(missing, U'\u0101');
    // A character above U+FFFF is refused too, and it is reported as its one whole code point.
    EXPECT_FALSE(EncodeWindows1252(U"\U0001F600", &missing));
    EXPECT_EQ(missing, U'\U0001F600');
}

// The smallest inputs, with only the single address set. With no language and Delivery.Utf8 false,
// the form is not UTF-8.
BuildInputs EnglishForm() {
    BuildInputs in;
    in.SingleAddress = "owner@our-site.de";
    return in;
}

// A form that is UTF-8 needs no conversion. TextsInFormEncoding then neither refuses nor changes
// any text, even one with ā, which has no windows-1252 byte.
TEST(FormEncodingTest, UtfEightFormsKeepTheirTexts) {
    BuildInputs in = EnglishForm();
    // An empty language and "en" both leave the form in windows-1252; "de" makes it UTF-8.
    EXPECT_FALSE(FormIsUtf8(in));
    in.Form.Language = "en";
    EXPECT_FALSE(FormIsUtf8(in));
    in.Form.Language = "de";
    EXPECT_TRUE(FormIsUtf8(in));
    in.Form.Consent = "Ich stimme zu, dass meine Daten gespeichert werden: Gr\xC3\xB6\xC3\x9F"
                      "e \xE2\x82\xAC \xC4\x81";
    const BuildInputs before = in;
    // No refusal comes back, and the consent keeps its UTF-8 bytes, ā included.
    EXPECT_FALSE(TextsInFormEncoding(in));
    EXPECT_EQ(in.Form.Consent, before.Form.Consent);

    in = EnglishForm();
    // Delivery.Utf8 alone makes an otherwise English form UTF-8.
    in.Delivery.Utf8 = true;
    in.SubjectPrefix = "[\xC4\x81]";
    EXPECT_TRUE(FormIsUtf8(in));
    EXPECT_FALSE(TextsInFormEncoding(in));
    EXPECT_EQ(in.SubjectPrefix, "[\xC4\x81]");
}

// Each text the owner gives, as UTF-8, becomes windows-1252 in an English
// form; a character outside the code page is refused, the setting named.
TEST(FormEncodingTest, EnglishFormTextsBecomeWindows1252) {
    // Text returns a pointer into whichever inputs it is given. That lets one case write and read
    // the same setting on each fresh copy made by filled.
    struct Case {
        const char* Label;
        std::string* (*Text)(BuildInputs&);
        InputField Field;
        const char* Called;
    };
    // Both the field label and the field choice name InputField::FormField, so only the message
    // tells them apart.
    const Case cases[] = {
        {"single address", [](BuildInputs& in) { return &in.SingleAddress; },
         InputField::SingleAddress, "The single address"},
        {"prefix", [](BuildInputs& in) { return &in.SubjectPrefix; }, InputField::SubjectPrefix,
         "The subject prefix"},
        {"recipient name", [](BuildInputs& in) { return &in.Recipients[0].Name; },
         InputField::RecipientName, "The recipient name"},
        {"recipient address", [](BuildInputs& in) { return &in.Recipients[0].Address; },
         InputField::RecipientAddress, "The recipient email address"},
        {"thank-you page", [](BuildInputs& in) { return &in.Delivery.ThankYouUrl; },
         InputField::ThankYouUrl, "The thank-you page"},
        {"archive", [](BuildInputs& in) { return &in.Delivery.ArchiveDir; },
         InputField::ArchiveFolder, "The archive folder"},
        {"allowed site", [](BuildInputs& in) { return &in.Robots.Sites[0]; },
         InputField::AllowedSites, "The allowed site"},
        {"field label", [](BuildInputs& in) { return &in.Form.Fields[0].Label; },
         InputField::FormField, "The field label"},
        {"field choice", [](BuildInputs& in) { return &in.Form.Fields[0].Choices[1]; },
         InputField::FormField, "The field choice"},
        {"consent", [](BuildInputs& in) { return &in.Form.Consent; }, InputField::Consent,
         "The consent text"},
        {"own wording", [](BuildInputs& in) { return &in.Form.Texts[0].second; },
         InputField::FormText, "The text"},
    };
    // Every text a case points at must exist: Recipients[0], Sites[0], Fields[0].Choices[1] and
    // Texts[0]. Otherwise the accessors would index past the end.
    const auto filled = [] {
        BuildInputs in = EnglishForm();
        in.Recipients = {{"Sales", "sales@our-site.de"}};
        in.Robots.Sites = {"https://our-site.de"};
        in.Form.Fields = {{"select", "size", "Size", {"S", "M"}, false}};
        in.Form.Consent = "I agree";
        in.Form.Texts = {{"button", "Send"}};
        return in;
    };
    // Each case is tried twice on fresh inputs: first with text that converts, then with text that
    // must be refused.
    for (const Case& c : cases) {
        BuildInputs in = filled();
        *c.Text(in) = "Gr\xC3\xB6\xC3\x9F"
                      "e \xE2\x82\xAC";
        // ö and ß become 0xF6 and 0xDF, and € becomes 0x80. So the 9 UTF-8 bytes shrink to 6.
        EXPECT_FALSE(TextsInFormEncoding(in)) << c.Label;
        EXPECT_EQ(*c.Text(in), "Gr\xF6\xDF"
                               "e \x80")
            << c.Label;
        // ASCII is the same in both.
        EXPECT_EQ(in.Form.Fields[0].Name, "size") << c.Label;

        in = filled();
        *c.Text(in) = "Gr\xC3\xB6\xC3\x9F"
                      "e \xC4\x81";
        // A copy kept to show that a refusal converts nothing.
        BuildInputs before = in;
        const std::optional<Refusal> refusal = TextsInFormEncoding(in);
        ASSERT_TRUE(refusal) << c.Label;
        EXPECT_EQ(refusal->Field, c.Field) << c.Label;
        EXPECT_THAT(refusal->Message, HasSubstr(c.Called)) << c.Label;
        // The message quotes the character as UTF-8 and gives its code point.
        EXPECT_THAT(refusal->Message, HasSubstr("\"\xC4\x81\" (U+0101)")) << c.Label;
        // The message points to sending as UTF-8 as the way out.
        EXPECT_THAT(refusal->Message, HasSubstr("Send as UTF-8")) << c.Label;
        // Refused: nothing was converted.
        EXPECT_EQ(*c.Text(in), *c.Text(before)) << c.Label;
        EXPECT_EQ(in.Form.Consent, before.Form.Consent) << c.Label;
    }
}

} // namespace
} // namespace mailvane
