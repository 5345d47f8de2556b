// SPDX-License-Identifier: MIT
// The form's catalogues: each language has every key, translates the
// English catalogue's current text, and states its plural rule; msgfmt,
// which the build runs on every catalogue, refuses a translation that loses
// a placeholder, and a catalogue that loses a key is found missing.
#include "generator/Catalogue.h"

#include "generator/Texts.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mailvane {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string SourceCatalogue(const std::string& code) {
    return test::ReadFile(std::string(MAILVANE_TEXTS_DIR) + "/" + code + ".po");
}

// msgfmt --check on a catalogue's text: its exit code and its complaints,
// and the compiled bytes when it passed.
struct Compiled {
    int ExitCode = -1;
    std::string Complaints;
    std::string Bytes;
};

Compiled Compile(const test::TempDir& dir, const std::string& text) {
    test::WriteFile(dir.File("in.po"), text);
    const test::RunResult run =
        test::Run({MAILVANE_MSGFMT, "--check", "-o", dir.File("out.mo"), dir.File("in.po")});
    Compiled compiled{run.ExitCode, run.Stderr, {}};
    if (run.ExitCode == 0)
        compiled.Bytes = test::ReadFile(dir.File("out.mo"));
    return compiled;
}

// The text with its first `from` (which must be there) replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(CatalogueTest, EveryLanguageTranslatesTheCurrentEnglishOfEveryKey) {
    const Language& english = *Languages().begin();
    ASSERT_STREQ(english.Code, "en");
    ASSERT_GT(EnglishTexts().Count, 70u);
    for (const Language& language : Languages()) {
        ASSERT_NE(language.Source, nullptr) << language.Code;
        EXPECT_THAT(MissingKeys(*language.Source), IsEmpty()) << language.Code;
        EXPECT_THAT(language.Source->PluralForms, HasSubstr("nplurals=")) << language.Code;
        EXPECT_EQ(language.Source->Entries.size(), english.Source->Entries.size())
            << language.Code << " holds a key the English catalogue lacks";
        for (const CatalogueEntry& entry : language.Source->Entries) {
            const CatalogueEntry* source = english.Source->Find(entry.Key);
            ASSERT_NE(source, nullptr) << language.Code << " " << entry.Key;
            EXPECT_EQ(entry.English, source->English) << language.Code << " " << entry.Key;
            EXPECT_EQ(entry.EnglishPlural, source->EnglishPlural)
                << language.Code << " " << entry.Key;
        }
    }
    // English is the source: its translation is its msgid.
    for (const CatalogueEntry& entry : english.Source->Entries)
        EXPECT_EQ(entry.Forms.front(), entry.English) << entry.Key;
}

TEST(CatalogueTest, AnEmbeddedCatalogueIsTheCompiledSource) {
    test::TempDir dir;
    for (const Language& language : Languages()) {
        const Compiled compiled = Compile(dir, SourceCatalogue(language.Code));
        ASSERT_EQ(compiled.ExitCode, 0) << language.Code << compiled.Complaints;
        const Result<Catalogue> read = ReadCompiledCatalogue(compiled.Bytes);
        ASSERT_TRUE(read) << read.ErrorMessage();
        ASSERT_EQ(read.Value().Entries.size(), language.Source->Entries.size()) << language.Code;
        for (const CatalogueEntry& entry : read.Value().Entries) {
            const CatalogueEntry* embedded = language.Source->Find(entry.Key);
            ASSERT_NE(embedded, nullptr) << language.Code << " " << entry.Key;
            EXPECT_EQ(embedded->Forms, entry.Forms) << language.Code << " " << entry.Key;
        }
    }
}

TEST(CatalogueTest, MsgfmtRefusesATranslationThatLosesAPlaceholder) {
    test::TempDir dir;
    const std::string german = SourceCatalogue("de");
    ASSERT_EQ(Compile(dir, german).ExitCode, 0);
    const struct {
        const char* From;
        const char* To;
        const char* Named;
    } cases[] = {
        {"msgstr \"{label}: Bitte", "msgstr \"Bitte", "label"},
        {"höchstens {size}: {kinds}", "höchstens {size}", "kinds"},
        {"Die Datei „{name}“ hat keinen", "Die Datei hat keinen", "name"},
        // A placeholder the English lacks is as wrong as a lost one.
        {"msgstr \"{label}: Bitte füllen", "msgstr \"{label} {count}: Bitte füllen", "count"},
    };
    for (const auto& c : cases) {
        const Compiled broken = Compile(dir, Replaced(german, c.From, c.To));
        EXPECT_NE(broken.ExitCode, 0) << c.From;
        EXPECT_THAT(broken.Complaints, HasSubstr(std::string("'") + c.Named + "'")) << c.From;
    }
}

TEST(CatalogueTest, ACatalogueThatLosesAKeyIsFoundMissing) {
    test::TempDir dir;
    const std::string french = SourceCatalogue("fr");
    const Compiled whole = Compile(dir, french);
    ASSERT_EQ(whole.ExitCode, 0) << whole.Complaints;
    const Result<Catalogue> complete = ReadCompiledCatalogue(whole.Bytes);
    ASSERT_TRUE(complete);
    EXPECT_THAT(MissingKeys(complete.Value()), IsEmpty());

    // A key removed, and one left untranslated (msgfmt leaves it out).
    const std::size_t start = french.find("msgctxt \"kind_png\"");
    ASSERT_NE(start, std::string::npos);
    std::string cut = french;
    cut.erase(start, french.find("\n\n", start) + 2 - start);
    const std::size_t untranslated =
        cut.find("\"", cut.find("msgstr", cut.find("msgctxt \"mail_host\"")));
    cut.erase(untranslated + 1, cut.find('"', untranslated + 1) - untranslated - 1);
    const Compiled shorter = Compile(dir, cut);
    ASSERT_EQ(shorter.ExitCode, 0) << shorter.Complaints;
    const Result<Catalogue> read = ReadCompiledCatalogue(shorter.Bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(MissingKeys(read.Value()), (std::vector<std::string>{"kind_png", "mail_host"}));
}

TEST(CatalogueTest, BytesThatAreNoCatalogueAreRefused) {
    EXPECT_FALSE(ReadCompiledCatalogue(""));
    EXPECT_FALSE(ReadCompiledCatalogue("not a catalogue at all"));
    // A header whose tables point past the end.
    std::string cut = "\xde\x12\x04\x95";
    cut += std::string("\0\0\0\0\x05\0\0\0\x1c\0\0\0\x44\0\0\0", 16);
    EXPECT_FALSE(ReadCompiledCatalogue(cut));
}

} // namespace
} // namespace mailvane
