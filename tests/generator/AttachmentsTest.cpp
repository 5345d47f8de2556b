// SPDX-License-Identifier: MIT
// Attachments in the generated texts: the build's refusals of the three
// settings, the file input of the modern form, the rules and texts the
// script is given in the form's language, nothing of it without the
// settings, and php -l over the builds that carry it. (What the script
// does with files is tested under PHP in tests/e2e/attachments.py.)
#include "generator/Attachments.h"

#include "generator/FormGenerator.h"
#include "generator/Texts.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace mailvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Puts a newline after every line, the last one included, so an empty list gives an empty string
// and the substring checks below can span line ends.
std::string Joined(const StringList& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Builds inputs that pass every other check: one owner address and the modern form, since
// attachments on a classic form are refused. An empty kb or types falls back to 5 MB and the ten
// default extensions, as the tests below show.
BuildInputs WithFiles(const char* count, const char* kb = "", const char* types = "") {
    BuildInputs in;
    in.SingleAddress = "owner@example.com";
    in.Delivery.ModernHtml = true;
    in.Attachments = {count, kb, types};
    return in;
}

// Each case holds inputs with exactly one bad attachment setting, the field the refusal must name
// and its full message, so a wrong message and a wrong field fail separately.
TEST(AttachmentRefusalTest, EachBadValueIsRefusedNamingIt) {
    struct Case {
        BuildInputs In;
        InputField Field;
        std::string Message;
    };
    // The count of 3 is valid here, so the only reason for this refusal is the classic form.
    BuildInputs classic = WithFiles("3");
    classic.Delivery.ModernHtml = false;
    const std::vector<Case> cases = {
        {classic, InputField::Attachments, AttachmentsNeedModernMessage("3")},
        {WithFiles("0"), InputField::Attachments, AttachmentCountMessage("0")},
        {WithFiles("11"), InputField::Attachments, AttachmentCountMessage("11")},
        {WithFiles("2 "), InputField::Attachments, AttachmentCountMessage("2 ")},
        {WithFiles("-1"), InputField::Attachments, AttachmentCountMessage("-1")},
        {WithFiles("2", "0"), InputField::AttachmentSize, AttachmentSizeMessage("0")},
        {WithFiles("2", "20481"), InputField::AttachmentSize, AttachmentSizeMessage("20481")},
        {WithFiles("2", "5M"), InputField::AttachmentSize, AttachmentSizeMessage("5M")},
        {WithFiles("2", "", "pdf,exe"), InputField::AttachmentTypes, AttachmentTypeMessage("exe")},
        {WithFiles("2", "", "pdf,,png"), InputField::AttachmentTypes, AttachmentTypeMessage("")},
        {WithFiles("2", "", ".pdf"), InputField::AttachmentTypes, AttachmentTypeMessage(".pdf")},
        {WithFiles("2", "", "php"), InputField::AttachmentTypes, AttachmentTypeMessage("php")},
    };
    // ASSERT ends the test at the first case with no refusal, so the dereferences below never
    // touch an empty optional; the streamed message tells which case it was.
    for (const Case& c : cases) {
        const std::optional<Refusal> refusal = FirstRefusal(c.In);
        ASSERT_TRUE(refusal.has_value()) << c.Message;
        EXPECT_EQ(refusal->Message, c.Message);
        EXPECT_EQ(refusal->Field, c.Field) << c.Message;
    }
    // The messages quote the value in single quotes, and a control character such as the line feed
    // in "5\n" shows up escaped as backslash-n rather than raw.
    EXPECT_THAT(AttachmentCountMessage("0"), HasSubstr("'0'"));
    EXPECT_THAT(AttachmentSizeMessage("5\n"), HasSubstr("'5\\n'"));
    EXPECT_THAT(AttachmentTypeMessage("exe"), HasSubstr("'exe'"));
}

// The accepted edges are a count of 1 and of 10 and a size of 1 and of 20480 kB; a type list may
// carry blanks around entries, mixed case and a repeated extension.
TEST(AttachmentRefusalTest, TheEdgesAndTheUsualSpellingsBuild) {
    for (const BuildInputs& in :
         {WithFiles("1"), WithFiles("10", "20480"), WithFiles("2", "1", " PDF , Png,txt"),
          WithFiles("2", "", "pdf,pdf")})
        EXPECT_FALSE(FirstRefusal(in).has_value()) << in.Attachments.Count;
    // Entries are trimmed and lowercased, and a repeat is dropped with the first order kept: " PDF
    // , Png,pdf" gives pdf, png.
    EXPECT_EQ(AttachmentExtensions({"2", "", " PDF , Png,pdf"}), (StringList{"pdf", "png"}));
    // An empty type list gives these ten extensions in this order, which the accept attribute and
    // the notes below repeat.
    EXPECT_EQ(
        AttachmentExtensions({"2", "", ""}),
        (StringList{"pdf", "jpg", "jpeg", "png", "gif", "txt", "docx", "xlsx", "odt", "ods"}));
}

// Count 3 with empty size and types, so the snippet shows the 5 MB default and all ten default
// extensions.
TEST(AttachmentSnippetTest, ModernFormPostsMultipartWithALabelledFileInput) {
    const std::string snippet = Joined(BuildFormSnippet(WithFiles("3"), "c.php"));
    EXPECT_THAT(snippet, HasSubstr("<form method=\"post\" action=\"c.php\" "
                                   "enctype=\"multipart/form-data\">"));
    EXPECT_THAT(snippet, HasSubstr("<label for=\"mailvane-attachments\">Attach files:</label>"));
    // The name attachments[] with multiple lets PHP collect several files into one array; accept
    // puts a dot before each extension in the list's order.
    EXPECT_THAT(snippet,
                HasSubstr("<input type=\"file\" id=\"mailvane-attachments\" "
                          "name=\"attachments[]\" multiple accept=\".pdf,.jpg,.jpeg,.png,.gif,"
                          ".txt,.docx,.xlsx,.odt,.ods\" "
                          "aria-describedby=\"mailvane-attachments-note\""));
    EXPECT_THAT(snippet, HasSubstr("<span id=\"mailvane-attachments-note\">Up to 3 files, each "
                                   "at most 5 MB: pdf, jpg, jpeg, png, gif, txt, docx, xlsx, "
                                   "odt, ods.</span>"));
    // The input stands after the message and before the button.
    EXPECT_LT(snippet.find("mailvane-message"), snippet.find("type=\"file\""));
    // find gives npos for a missing piece, so if the file input is missing the first comparison
    // still passes but this one fails.
    EXPECT_LT(snippet.find("type=\"file\""), snippet.find("type=\"submit\""));

    // A count of one switches label and note to the singular and drops multiple; 300 kB stays in
    // kB, and "TXT" is lowercased in both accept and note.
    const std::string one = Joined(BuildFormSnippet(WithFiles("1", "300", "png,TXT"), "c.php"));
    EXPECT_THAT(one, HasSubstr("Attach a file:"));
    EXPECT_THAT(one, Not(HasSubstr(" multiple")));
    EXPECT_THAT(one, HasSubstr("accept=\".png,.txt\""));
    EXPECT_THAT(one, HasSubstr(">One file of at most 300 kB: png, txt.</span>"));
}

TEST(AttachmentSnippetTest, TheLabelAndNoteSpeakTheFormsLanguage) {
    BuildInputs german = WithFiles("3", "", "pdf,png");
    // The language code picks the German label and note, in the plural form for three files here.
    german.Form.Language = "de";
    const std::string many = Joined(BuildFormSnippet(german, "c.php"));
    EXPECT_THAT(many, HasSubstr("<label for=\"mailvane-attachments\">Dateien anhängen:</label>"));
    EXPECT_THAT(many, HasSubstr(">Bis zu 3 Dateien mit je höchstens 5 MB: pdf, png.</span>"));
    // Only Attachments is replaced, so the language stays German and the singular wording shows.
    german.Attachments = {"1", "300", "txt"};
    const std::string one = Joined(BuildFormSnippet(german, "c.php"));
    EXPECT_THAT(one, HasSubstr(">Datei anhängen:</label>"));
    EXPECT_THAT(one, HasSubstr(">Eine Datei mit höchstens 300 kB: txt.</span>"));

    BuildInputs arabic = WithFiles("2");
    arabic.Form.Language = "ar";
    const std::string rtl = Joined(BuildFormSnippet(arabic, "c.php"));
    // An Arabic form is marked right-to-left in the markup, while the count, size and extension
    // list keep their ASCII spelling inside the Arabic note.
    EXPECT_THAT(rtl, HasSubstr(" lang=\"ar\" dir=\"rtl\""));
    EXPECT_THAT(rtl, HasSubstr(">إرفاق ملفات:</label>"));
    EXPECT_THAT(rtl, HasSubstr(">ما يصل إلى 2 من الملفات، حجم كل منها 5 MB على الأكثر: pdf, "));

    // The owner's wording, escaped; a placeholder it has no value for stays.
    german.Attachments = {"3", "", "pdf,png"};
    // Owner texts replace built-in ones by key; the label is HTML-escaped, and in the note
    // {count}, {size} and {kinds} are filled from the settings.
    german.Form.Texts = {{"files_label_many", "Belege <PDF> & Fotos:"},
                         {"files_note_many", "{count} × {size} ({kinds}) {label}"}};
    const std::string owned = Joined(BuildFormSnippet(german, "c.php"));
    EXPECT_THAT(owned, HasSubstr(">Belege &lt;PDF&gt; &amp; Fotos:</label>"));
    EXPECT_THAT(owned, HasSubstr(">3 × 5 MB (pdf, png) {label}</span>"));
}

// Count 4, 2048 kB and three types go into the script's rules: 2048 × 1024 = 2097152 bytes, shown
// as "2 MB". Each type maps to a MIME type, a list of leading signatures (empty for txt) and a
// description.
TEST(AttachmentScriptTest, TheScriptGetsTheRulesAndMailsWithTheFiles) {
    const std::string script = Joined(BuildHandlerScript(WithFiles("4", "2048", "pdf,gif,txt")));
    for (const char* line :
         {"  'count' => 4,", "  'bytes' => 2097152,", "  'size' => \"2 MB\",",
          "    'pdf' => [\"application/pdf\", [\"%PDF-\"], \"a PDF file\"],",
          "    'gif' => [\"image/gif\", [\"GIF87a\", \"GIF89a\"], \"a GIF picture\"],",
          "    'txt' => [\"text/plain; charset=UTF-8\", [], \"UTF-8 text without NUL bytes\"],",
          "$attachments = mailvane_files_checked($attachment_rules, 'attachments');",
          "if ($oversize !== \"\" || $attachments['errors'] !== []) {",
          "$sent = mailvane_files_send($delivery, $attachments['files'], $to, $subject, $body, "
          "$name, $email);",
          "foreach ($attachments['errors'] as $refused) { echo htmlspecialchars($refused, "
          "ENT_COMPAT, 'ISO-8859-1') . \"<br>\\n\"; }",
          "function mailvane_files_send("})
        EXPECT_THAT(script, HasSubstr(line));
    // Only the chosen types are listed: jpg is a default but is not in this build's list.
    EXPECT_THAT(script, Not(HasSubstr("'jpg'")));
    EXPECT_THAT(script, Not(HasSubstr("move_uploaded_file")));
    // The checks run before the test that leads to sending.
    EXPECT_LT(script.find("mailvane_files_checked("), script.find("if ($name != \"\""));
}

// The lines about refused files are the build's texts, in its language
// and in the owner's wording, as PHP strings; the script fills them in.
TEST(AttachmentScriptTest, TheScriptGetsTheTextsOfItsLanguage) {
    BuildInputs german = WithFiles("2", "", "pdf,txt");
    german.Form.Language = "de";
    // This owner text holds a double quote, a dollar sign and a backslash, each of which must be
    // escaped to stay inside a PHP double-quoted string.
    german.Form.Texts = {{"file_too_large", "Zu groß: \"{name}\" kostet $5 \\ {size}"}};
    const std::string script = Joined(BuildHandlerScript(german));
    // In the expected lines a quote becomes \", the dollar \$ and the backslash \\, each escaped
    // once more for the C++ literal.
    for (const char* line :
         {"    'pdf' => [\"application/pdf\", [\"%PDF-\"], \"eine PDF-Datei\"],",
          "    'txt' => [\"text/plain; charset=UTF-8\", [], \"UTF-8-Text ohne NUL-Bytes\"],",
          "  'texts' => [",
          "    'file_too_many' => \"Die Datei „{name}“ ist eine zu viel: Das Formular nimmt "
          "höchstens {count} Dateien an\",",
          "    'files_host_post' => \"Die Dateien waren größer, als dieser Server auf einmal "
          "annimmt (post_max_size = {limit}),",
          "    'file_too_large' => \"Zu groß: \\\"{name}\\\" kostet \\$5 \\\\ {size}\",",
          "    'file_no_name' => \"(ohne Namen)\","})
        EXPECT_THAT(script, HasSubstr(line));
    // The German descriptions replace the English ones; no English description is left alongside.
    EXPECT_THAT(script, Not(HasSubstr("a PDF file")));

    // With no language set, the same texts array carries the English wording.
    const std::string english = Joined(BuildHandlerScript(WithFiles("2")));
    EXPECT_THAT(english,
                HasSubstr("    'file_not_kind' => \"The file \\\"{name}\\\" is not {kind}, "
                          "though its name says so\","));
}

// With the settings off, or on a classic form (which the build refuses),
// nothing of it reaches the texts.
TEST(AttachmentScriptTest, NothingOfItWithoutTheSettings) {
    // An empty count turns attachments off, and the script must match one built from default
    // attachment settings.
    BuildInputs off = WithFiles("");
    BuildInputs unset = off;
    unset.Attachments = {};
    EXPECT_EQ(BuildHandlerScript(off), BuildHandlerScript(unset));
    BuildInputs classic = WithFiles("2");
    classic.Delivery.ModernHtml = false;
    // The classic form is one the build refuses, but here the generators are called directly, so
    // they must leave attachments out by themselves.
    for (const BuildInputs& in : {off, classic}) {
        const std::string script = Joined(BuildHandlerScript(in));
        const std::string snippet = Joined(BuildFormSnippet(in, "c.php"));
        EXPECT_THAT(script, Not(HasSubstr("attachment")));
        EXPECT_THAT(snippet, Not(HasSubstr("multipart")));
        EXPECT_THAT(snippet, Not(HasSubstr("type=\"file\"")));
    }
}

TEST(AttachmentScriptTest, BuildsWithFilesPassPhpLint) {
    // php is looked for only at /usr/bin/php; if it is absent or not executable the test is
    // skipped, not failed.
    const char* php = ::access("/usr/bin/php", X_OK) == 0 ? "/usr/bin/php" : nullptr;
    if (php == nullptr)
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    test::TempDir dir;
    // The four bits cover all 16 combinations of: one or ten files, txt only with UTF-8 delivery,
    // a honeypot, and a sender address with SMTP, an archive folder and a link limit.
    for (unsigned bits = 0; bits < 16; ++bits) {
        BuildInputs in = WithFiles(bits & 1 ? "1" : "10", "", bits & 2 ? "txt" : "");
        in.Delivery.Utf8 = (bits & 2) != 0;
        in.Delivery.Honeypot = (bits & 4) != 0;
        if (bits & 8) {
            in.Delivery.SenderAddress = "forms@example.com";
            in.Delivery.Smtp = {"smtp.example.com", "", SmtpSecurity::StartTls, "", ""};
            in.Delivery.ArchiveDir = "/srv/archive";
            in.Robots.MaxLinks = "2";
        }
        // Each combination must first pass the build's checks, so a lint failure points at the
        // script text rather than at refused inputs.
        ASSERT_FALSE(FirstRefusal(in).has_value()) << bits;
        const std::string path = dir.File("lint.php");
        // JoinScriptLines gives the same bytes a build writes, so php checks the file as it would
        // be saved.
        test::WriteFile(path, JoinScriptLines(BuildHandlerScript(in)));
        // -n runs php without any ini file and -l only checks syntax; exit code 0 means the file
        // parsed.
        const test::RunResult lint = test::Run({php, "-n", "-l", path});
        EXPECT_EQ(lint.ExitCode, 0) << "options " << bits << ": " << lint.Stdout << lint.Stderr;
    }
}

// Every language's texts land in the script as PHP strings that parse.
TEST(AttachmentScriptTest, BuildsInEveryLanguagePassPhpLint) {
    const char* php = ::access("/usr/bin/php", X_OK) == 0 ? "/usr/bin/php" : nullptr;
    if (php == nullptr)
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    test::TempDir dir;
    // Every offered language is built with two files and linted, so any text whose quoting would
    // break the PHP string shows up here.
    for (const Language& language : Languages()) {
        BuildInputs in = WithFiles("2");
        in.Form.Language = language.Code;
        ASSERT_FALSE(FirstRefusal(in).has_value()) << language.Code;
        // Each language gets its own file name, so the file behind a failure can be told apart.
        const std::string path = dir.File(std::string("lint-") + language.Code + ".php");
        test::WriteFile(path, JoinScriptLines(BuildHandlerScript(in)));
        const test::RunResult lint = test::Run({php, "-n", "-l", path});
        EXPECT_EQ(lint.ExitCode, 0) << language.Code << ": " << lint.Stdout << lint.Stderr;
    }
}

} // namespace
} // namespace mailvane
