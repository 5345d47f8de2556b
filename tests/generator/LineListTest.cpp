// SPDX-License-Identifier: MIT
// The snippet and script line lists, compared line for line against the
// texts the generated files must hold.
#include "SampleInputs.h"
#include "generator/FormGenerator.h"
#include "generator/InputChecks.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace mailvane {
namespace {

using test::ChoiceOf;
using test::SingleTo;
using ::testing::ElementsAreArray;

// The script these tests describe line for line: a build's script less
// the owner's check that every build answers first (LiveCheckTest has its
// own tests), which is taken out once it is seen where it belongs, right
// after the opening lines.
StringList ClassicScript(const BuildInputs& in) {
    // The owner's check block is taken out of the whole script that BuildHandlerScript returns, so
    // every expected list in this file describes the script without that block.
    StringList lines = BuildHandlerScript(in);
    const auto start = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        // rfind with position 0 can only match at the start, so this is a prefix test: a line that
        // merely contains the key assignment further in does not count.
        return line.rfind("$mailvane_check_key = \"", 0) == 0;
    });
    // A distance of at most 2 means the key line is one of the first three lines of the script.
    EXPECT_TRUE(start != lines.end() && start - lines.begin() <= 2)
        << "the check key is not among the opening lines";
    // With no key line the script is returned whole, so the comparison that follows fails and
    // shows the lines, instead of erasing from an end iterator.
    if (start == lines.end())
        return lines;
    // The block ends at the first line after the key that is exactly "}". A brace inside a longer
    // line does not end it.
    const auto end = std::find(start, lines.end(), "}");
    EXPECT_TRUE(end != lines.end());
    // The closing "}" is erased along with the block. If no such line exists, everything from the
    // key line to the end goes, because end cannot be advanced past lines.end().
    lines.erase(start, end == lines.end() ? end : end + 1);
    return lines;
}

// ---------------------------------------------------------------------------
// The fixed texts.

const StringList kSnippetHead = {
    R"(<font face="verdana" size="1">)",
};
// Only choice mode has these lines. They stand between the form tag and the option lines.
const StringList kSnippetChoiceOpen = {
    R"(Send to:<br>)",
    R"(<select size="1" name="sendto" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26">)",
};
// Closes the choice list before the shared fields. With kSnippetChoiceOpen this adds four lines to
// a choice-mode snippet.
const StringList kSnippetChoiceClose = {
    R"(</select>)",
    R"(<p>)",
};
// Thirteen lines. A single-mode snippet is the head, the form tag and these: 1 + 1 + 13 = 15
// lines.
const StringList kSnippetFields = {
    R"(Your Name:<br>)",
    R"(<input type="text" name="name" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26"><br><br>)",
    R"(Your E-mail Address:<br>)",
    R"(<input type="text" name="email" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26"><br><br>)",
    R"(Subject:<br>)",
    R"(<input type="text" name="subject" style="border: 1px solid #cccccc; background-color: #ffffff;" size="48"><br><br>)",
    R"(Message:<br>)",
    R"(<textarea name="message" cols="40" rows="10" style="border: 1px solid #cccccc; background-color: #ffffff;"></textarea>)",
    R"(<br><br>)",
    R"(<input type="submit" value="send" style="border: 1px solid #cccccc; background-color: #ffffff;">)",
    R"(</p>)",
    R"(</form>)",
    R"(</font>)",
};

// Copies the parts one after another, in argument order. An empty part adds nothing, so the flag
// test can start from an empty list.
StringList Concat(std::initializer_list<StringList> parts) {
    StringList out;
    for (const StringList& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The reference script, for single mode, all four fields required and the
// default prefix, up to the PHP functions of the mail at its end, in its
// sections. Every other case differs from it only where noted below.
const StringList kFieldReads = {
    "<?php",
    R"($oversize = ""; foreach ($_POST as $field => $value) { if (is_string($value) && strlen($value) - substr_count($value, "\r\n") > 65536) { $oversize = (string) $field; break; } })",
    R"($name=isset($_POST['name']) && is_string($_POST['name']) ? str_replace("\0", "", $_POST['name']) : "";)",
    R"($email=isset($_POST['email']) && is_string($_POST['email']) ? str_replace("\0", "", $_POST['email']) : "";)",
    R"($subject1=isset($_POST['subject']) && is_string($_POST['subject']) ? str_replace("\0", "", $_POST['subject']) : "";)",
    R"($message=isset($_POST['message']) && is_string($_POST['message']) ? str_replace("\0", "", $_POST['message']) : "";)",
};
// All four fields are joined with && in the order name, address, subject, message. The flag cases
// below keep that order for any subset.
const std::string kAllFlagsTestLine =
    R"(if ($name != "" && $email != "" && $subject1 != "" && $message != "") {)";
// Thirteen lines, counting the trailing empty one. The nine lines from $mon to $ts are the time
// stamp that LineCountsAndTimeStampAcrossAllSettings checks in every build.
const StringList kVisitorDetails = {
    R"($ip=$_SERVER["REMOTE_ADDR"];)",
    "$host = filter_var($_SERVER['REMOTE_ADDR'], FILTER_VALIDATE_IP) !== false ? "
    "gethostbyaddr($_SERVER['REMOTE_ADDR']) : $_SERVER['REMOTE_ADDR'];",
    R"($host = $ip.".".$host;)",
    "$mon=date('m');",
    "$day=date('j');",
    "$year=date('y');",
    "$hour=date('g');",
    "$min=date('i');",
    "$sec=date('s');",
    "$hour=$hour-2;",
    "if($hour<=0) { $hour+=12; }",
    R"($ts = "$hour:$min:$sec on $day/$mon/$year";)",
    "",
};
// Two lines in single mode. That is the 2 FormulaLineCount uses for the recipient section.
const StringList kSingleRecipient = {"", R"($to="owner@example.com";)"};
// The subject, body, sending and the confirmation page.
const StringList kMessageToConfirmation = {
    R"($subject="[webform]"." $subject1";)",
    "",
    R"($body=")",
    "Message from: $name",
    "Subject: $subject1",
    "E-mail: $email",
    "",
    "Message: ",
    "$message",
    "",
    "Host: $host",
    R"(Time: $ts";)",
    "",
    "$delivery = [",
    R"(  'sender' => "",)",
    "  'utf8' => false,",
    "  'smtp' => null,",
    R"(  'archive' => "",)",
    "];",
    "$sent = mailvane_send($delivery, $to, $subject, $body, $name, $email);",
    "?>",
    "",
    "<html>",
    "<head>",
    R"(<title><?php echo $sent ? "Email Sent" : "Email message wasn't sent"; ?></title>)",
    "</head>",
    R"(<body bgcolor="#ffffff" text="#666666">)",
    "",
    "<p>&nbsp;</p>",
    "<center>",
    R"(<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">)",
    "  <tr>",
    R"(    <td width="100%">)",
    R"(      <p><center><b><font color="#000000"><?php if ($sent) { echo "Email was sucesfully sent to: " . htmlspecialchars($to, ENT_COMPAT, 'ISO-8859-1'); } else { echo "Email message wasn't sent"; } ?></font></b></center><p>)",
    R"(      <b>Subject:</b> <?php echo htmlspecialchars($subject1, ENT_COMPAT, 'ISO-8859-1'); ?><br>)",
    R"(      <b>From:</b> <?php echo htmlspecialchars(isset($_POST['email']) && is_string($_POST['email']) ? $_POST['email'] : "", ENT_COMPAT, 'ISO-8859-1'); ?> <br>)",
    "      <b>Message:</b> <br>",
    R"(      <?php echo htmlspecialchars($message, ENT_COMPAT, 'ISO-8859-1'); ?>)",
    "      ",
    "    </td>",
    "  </tr>",
    "</table>",
    "",
    "</body>",
    "</html>",
    "",
};
// The error page, from leaving PHP to entering it again, around its field
// checks; the first of its lines is the one for a field over 64 kB.
const StringList kErrorPageTop = {
    "?>",
    "",
    "<html>",
    "<head>",
    "\t<title>Contact email error</title>",
    "</head>",
    "",
    R"(<body bgcolor="#ffffff" text="#666666">)",
    "<p>",
    R"(<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">)",
    "  <tr>",
    R"(    <td width="100%">)",
    "\t\t\t<center>",
    "\t\t\t<b>There was an error with processing the email.</b><br>",
    "\t\t\t<p>",
    "\t\t\t<font color=\"#FF0000\">Errors where:</font><br>",
    "\t\t\t<?php",
    "\t\t\t\tif ($oversize !== \"\") { echo \"The field \" . htmlspecialchars($oversize, "
    "ENT_COMPAT, 'ISO-8859-1') . \" is longer than 65536 bytes, the most one field may "
    "hold<br>\"; }",
};
// Eleven lines, ending by re-entering PHP. With the eighteen lines of kErrorPageTop, an error page
// with no field checks is 29 lines.
const StringList kErrorPageBottom = {
    "\t\t\t?>", "\t\t<p>",   "\t\tEmail message wasn't sent",
    "      ",   "    </td>", "  </tr>",
    "</table>", "</body>",   "</html>",
    "",         "<?php",
};

// Each check's trailing whitespace line differs from the others and must match byte for byte: a
// tab here, an empty line for the address, two tabs for the subject.
const StringList kNameCheck = {"\t\t\t\tIf ($name == \"\")",
                               "\t\t\t\t\techo \"Name feild is empty<br>\";", "\t"};
// Ends in an empty line, where the name check ends in a tab.
const StringList kAddressCheck = {"\t\t\t\tIf ($email == \"\") ",
                                  "\t\t\t\t\techo \"Email feild is empty<br>\";", ""};
// The lowercase "if" and the trailing space are part of the expected text, as in the other checks.
const StringList kSubjectCheck = {"\t\t\t\tif ($subject1 == \"\") ",
                                  "\t\t\t\t\techo \"Subject feild is empty<br>\";", "\t\t"};
// Only two lines, with a tab at the end of the echo line. This is the "- 1" in FormulaLineCount
// when the message is required.
const StringList kMessageCheck = {"\t\t\t\tif ($message == \"\") ",
                                  "\t\t\t\t\techo \"Message feild is empty<br>\";\t"};

// The script with the given recipient section, test line and field checks.
// A field over 64 kB gets the error page and stops the script before the
// test line; the error page is also the test line's other branch.
StringList ExpectedScript(const StringList& recipientSection, const std::string& testLine,
                          const StringList& checks) {
    // Built once and placed twice, so both copies are identical by construction. TestLineTest
    // checks the same identity on real builds.
    const StringList errorPage = Concat({kErrorPageTop, checks, kErrorPageBottom});
    // Each copy of the error page is wrapped in three lines. The early copy has the oversize test
    // before it and "exit;", "}" after it. The other branch has "<?php", "} else {" before it and
    // "}" after it. That is why FormulaLineCount counts each copy as 32 plus its checks.
    return Concat({kFieldReads,
                   {R"(if ($oversize !== "") {)"},
                   errorPage,
                   {"exit;", "}", testLine},
                   kVisitorDetails,
                   recipientSection,
                   kMessageToConfirmation,
                   {"<?php", "} else {"},
                   errorPage,
                   {"}"}});
}

// 154 lines: 20 fixed, 2 for the recipient, 46 for the message and pages, and 2 × 43 for the two
// error pages with all four checks.
const StringList kSingleAllFlagsScript =
    ExpectedScript(kSingleRecipient, kAllFlagsTestLine,
                   Concat({kNameCheck, kAddressCheck, kSubjectCheck, kMessageCheck}));

// Only the address is set. The reference test shows that the other defaults give single mode with
// all four fields required.
BuildInputs SingleInputs() {
    BuildInputs in;
    in.SingleAddress = "owner@example.com";
    return in;
}

// What follows the pages in a build without SMTP or archive: the PHP
// functions that build and send the mail, then the closing tag. The same
// in every such build, whatever the recipients, fields or texts.
const StringList& MailFunctionTail() {
    // Computed once, on first use, and shared by every test after that.
    static const StringList tail = [] {
        // The owner's check block is removed first, so the reference prefix lines up from the
        // first line.
        const StringList lines = ClassicScript(SingleInputs());
        // Everything after the first 154 lines of the reference build is the tail. std::min keeps
        // a script shorter than the reference from slicing past its end, which leaves the tail
        // empty instead.
        return StringList(lines.begin() +
                              std::ptrdiff_t(std::min(kSingleAllFlagsScript.size(), lines.size())),
                          lines.end());
    }();
    return tail;
}

// The script without its mail functions, after checking that they are the
// ones every build without SMTP or archive ends in.
StringList WithoutMailFunctions(const StringList& lines) {
    // The tail is compared against the last lines of the script, not searched for. A build that
    // adds lines after the functions fails the check.
    const StringList& tail = MailFunctionTail();
    // A script too short to hold the tail comes back unchanged, so the list comparison in the
    // caller reports the difference.
    if (lines.size() < tail.size())
        return lines;
    // Reported but not fatal: the tail's length is stripped even on a mismatch, and the prefix
    // comparison still runs.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), lines.end() - std::ptrdiff_t(tail.size())))
        << "the script does not end in the mail functions";
    return StringList(lines.begin(), lines.end() - std::ptrdiff_t(tail.size()));
}

std::size_t FormulaLineCount(const BuildInputs& in) {
    const RequireFlags& f = in.Require;
    // Each bool adds 0 or 1, giving a count of 0 to 4 required fields.
    const std::size_t flags = std::size_t(f.Name) + f.Address + f.Subject + f.Message;
    // Choice mode has eight fixed lines plus three per recipient (case, $to and break). For three
    // recipients that is 8 + 9 = 17.
    const std::size_t recipient =
        in.Mode == RecipientMode::Single ? 2 : 8 + 3 * in.Recipients.size();
    // The error page stands twice: before the test line and as its other
    // branch.
    return 20 + recipient + 22 + 24 + 2 * (32 + 3 * flags - (f.Message ? 1 : 0)) +
           MailFunctionTail().size();
}

// ---------------------------------------------------------------------------
// Snippet.

struct SnippetCase {
    // Used as the test name by the name generator, so each label must be unique and made of
    // identifier characters.
    const char* Label;
    // In single mode, Recipients is ignored, as the SingleModeIgnoresRecipients case checks.
    RecipientMode Mode;
    std::vector<Recipient> Recipients;
    // The name as given. The snippet's action attribute holds it percent-encoded.
    std::string FileName;
    // The whole snippet, compared line by line.
    StringList Expected;
};

// gtest calls this to print a failing parameter, so the report shows the label instead of the raw
// struct bytes.
void PrintTo(const SnippetCase& c, std::ostream* os) {
    *os << c.Label;
}

// Each SnippetCase value becomes its own test instance.
class SnippetTest : public ::testing::TestWithParam<SnippetCase> {};

// The expected lines and the count below come from separate sources, so a case built with a wrong
// Concat is still caught by its length.
TEST_P(SnippetTest, LinesMatch) {
    const SnippetCase& c = GetParam();
    // The snippet is built from the mode, the recipients and the file name alone.
    const StringList lines = BuildFormSnippet(c.Mode, c.Recipients, c.FileName);
    EXPECT_THAT(lines, ElementsAreArray(c.Expected));
    // Single mode gives 15 lines. Choice mode adds the two opening and two closing list lines and
    // one option per recipient: 19 + n, so 20 for one recipient and 22 for three.
    const std::size_t expectedCount =
        c.Mode == RecipientMode::Single ? 15 : 19 + c.Recipients.size();
    EXPECT_EQ(lines.size(), expectedCount);
}

// The cases cover encoding of the action attribute and escaping of option text. Every byte outside
// the unreserved set is percent-encoded in the file name. Quotes, ampersand and angle brackets in
// recipient names become entities, while $ and backslash stay as they are. Option text is trimmed
// and has its ASCII whitespace collapsed, but a vertical tab and byte 0xA0 are kept.
INSTANTIATE_TEST_SUITE_P(
    Snippet, SnippetTest,
    ::testing::Values(
        SnippetCase{"SingleMode",
                    RecipientMode::Single,
                    {},
                    "contact.php",
                    Concat({kSnippetHead,
                            {R"(<form method="post" action="contact.php">)"},
                            kSnippetFields})},
        SnippetCase{"SingleModeIgnoresRecipients",
                    RecipientMode::Single,
                    {{"Sales", "sales@example.com"}, {"Support", "help@example.com"}},
                    "contact.php",
                    Concat({kSnippetHead,
                            {R"(<form method="post" action="contact.php">)"},
                            kSnippetFields})},
        SnippetCase{"FileNameWithSpacesIsPercentEncoded",
                    RecipientMode::Single,
                    {},
                    "my contact form.php",
                    Concat({kSnippetHead,
                            {R"(<form method="post" action="my%20contact%20form.php">)"},
                            kSnippetFields})},
        SnippetCase{"FileNameMarkupIsPercentEncoded",
                    RecipientMode::Single,
                    {},
                    R"(a&b "<x>".php)",
                    Concat({kSnippetHead,
                            {R"(<form method="post" action="a%26b%20%22%3Cx%3E%22.php">)"},
                            kSnippetFields})},
        SnippetCase{"ChoiceModeOneRecipient",
                    RecipientMode::Choice,
                    {{"Sales", "sales@example.com"}},
                    "contact.php",
                    Concat({kSnippetHead,
                            {R"(<form method="post" action="contact.php">)"},
                            kSnippetChoiceOpen,
                            {"<option selected>Sales</option>"},
                            kSnippetChoiceClose,
                            kSnippetFields})},
        SnippetCase{"ChoiceModeSeveralRecipientsFirstSelected",
                    RecipientMode::Choice,
                    {{"Sales", "sales@example.com"},
                     {"Support desk", "help@example.com"},
                     {"Press", "press@example.com"}},
                    "form.php",
                    Concat({kSnippetHead,
                            {R"(<form method="post" action="form.php">)"},
                            kSnippetChoiceOpen,
                            {"<option selected>Sales</option>", "<option>Support desk</option>",
                             "<option>Press</option>"},
                            kSnippetChoiceClose,
                            kSnippetFields})},
        SnippetCase{"RecipientNameMarkupIsEscaped",
                    RecipientMode::Choice,
                    {{R"(Sales "EU" & <Co>)", "sales@example.com"}, {"$Ops\\", "ops@example.com"}},
                    "contact.php",
                    Concat({kSnippetHead,
                            {R"(<form method="post" action="contact.php">)"},
                            kSnippetChoiceOpen,
                            {"<option selected>Sales &quot;EU&quot; &amp; &lt;Co&gt;</option>",
                             "<option>$Ops\\</option>"},
                            kSnippetChoiceClose,
                            kSnippetFields})},
        SnippetCase{"RecipientNamesNormalisedAsABrowserPostsThem",
                    RecipientMode::Choice,
                    {{"  Dou  ble ", "d@example.com"},
                     {"\tTab\r\nbed\f", "t@example.com"},
                     {"\x0B keeps \xA0 others ", "o@example.com"}},
                    "contact.php",
                    Concat({kSnippetHead,
                            {R"(<form method="post" action="contact.php">)"},
                            kSnippetChoiceOpen,
                            {"<option selected>Dou ble</option>", "<option>Tab bed</option>",
                             "<option>\x0B keeps \xA0 others</option>"},
                            kSnippetChoiceClose,
                            kSnippetFields})}),
    [](const ::testing::TestParamInfo<SnippetCase>& info) { return info.param.Label; });

// ---------------------------------------------------------------------------
// Script: whole lists.

TEST(HandlerScriptTest, SingleModeAllFlagsIsTheReferenceScript) {
    // ClassicScript strips the owner's check block, and WithoutMailFunctions strips the shared
    // tail. What is left is exactly the reference list.
    const StringList lines = ClassicScript(SingleInputs());
    // The tail itself comes from this same build, so this comparison checks only the first 154
    // lines.
    EXPECT_THAT(WithoutMailFunctions(lines), ElementsAreArray(kSingleAllFlagsScript));
    // This pins the reference length that MailFunctionTail slices at. A wrong count would shift
    // the tail and break every other comparison.
    EXPECT_EQ(kSingleAllFlagsScript.size(), 154u);
    // The functions stand after the pages, outside every branch, so PHP
    // declares them before the script runs; the SMTP client and the
    // archive are only in the builds that use them.
    const StringList& tail = MailFunctionTail();
    // front() and back() need a non-empty tail. Two lines is the least that can both start empty
    // and end in "?>".
    ASSERT_GE(tail.size(), 2u);
    // An empty line separates the pages from the functions, and "?>" closes the script.
    EXPECT_EQ(tail.front(), "");
    EXPECT_EQ(tail.back(), "?>");
    for (const char* declared :
         {"function mailvane_send($options, $to, $subject, $body, $name, $email) {",
          "function mailvane_message($to, $subject, $body, $name, $email, $sender, $utf8) {"})
        EXPECT_NE(std::find(tail.begin(), tail.end(), declared), tail.end()) << declared;
    // Searched as substrings, so these declarations would be found even if indented or followed by
    // a parameter list.
    for (const std::string& line : tail) {
        EXPECT_EQ(line.find("function mailvane_smtp"), std::string::npos) << line;
        // A build with no archive directory must not carry the archive function.
        EXPECT_EQ(line.find("function mailvane_archive"), std::string::npos) << line;
    }
}

// A recipient list in single mode must leave the whole script unchanged.
TEST(HandlerScriptTest, SingleModeIgnoresRecipients) {
    // Starts from the reference inputs, so the only difference is the list.
    BuildInputs in = SingleInputs();
    // A single entry is enough: any switch lines it produced would break the match.
    in.Recipients = {{"Sales", "sales@example.com"}};
    EXPECT_THAT(WithoutMailFunctions(ClassicScript(in)), ElementsAreArray(kSingleAllFlagsScript));
}

// With one recipient, the switch holds one case, and the default also sends to that recipient.
TEST(HandlerScriptTest, ChoiceModeOneRecipientDefaultsToIt) {
    // Built from defaults instead of SingleInputs so that the mode is set explicitly.
    BuildInputs in;
    in.Mode = RecipientMode::Choice;
    // Set only to show that choice mode ignores it: no line of the expected section holds it.
    in.SingleAddress = "unused@example.com";
    in.Recipients = {{"Sales", "sales@example.com"}};
    // Eleven lines: 8 fixed and 3 for the one case. The default branch repeats the first
    // recipient's address.
    const StringList recipient = {
        "",
        R"($sendto=isset($_POST['sendto']) && is_string($_POST['sendto']) ? $_POST['sendto'] : "";)",
        "switch (true)",
        "{",
        R"(case $sendto === "Sales":)",
        R"(  $to="sales@example.com";)",
        "  break;",
        "default:",
        R"(  $to="sales@example.com";)",
        "}",
        " ",
    };
    // Compared twice: line by line against the expected sections, and by count against the
    // formula.
    const StringList lines = ClassicScript(in);
    EXPECT_THAT(WithoutMailFunctions(lines),
                ElementsAreArray(ExpectedScript(
                    recipient, kAllFlagsTestLine,
                    Concat({kNameCheck, kAddressCheck, kSubjectCheck, kMessageCheck}))));
    // The count is 20 + 11 + 22 + 24 + 2 × 43 + tail.
    EXPECT_EQ(lines.size(), FormulaLineCount(in));
}

// Cases follow the list order, and the default falls back to the first recipient, not to the last
// one matched.
TEST(HandlerScriptTest, ChoiceModeSeveralRecipientsInListOrder) {
    // All four fields stay required, so only the recipient section differs from the reference.
    BuildInputs in;
    in.Mode = RecipientMode::Choice;
    // Three entries, one of them with a space in its name, to show that names go into the case
    // label as written.
    in.Recipients = {{"Sales", "sales@example.com"},
                     {"Support desk", "help@example.com"},
                     {"Press", "press@example.com"}};
    // 8 + 3 × 3 = 17 lines.
    const StringList recipient = {
        "",
        R"($sendto=isset($_POST['sendto']) && is_string($_POST['sendto']) ? $_POST['sendto'] : "";)",
        "switch (true)",
        "{",
        R"(case $sendto === "Sales":)",
        R"(  $to="sales@example.com";)",
        "  break;",
        R"(case $sendto === "Support desk":)",
        R"(  $to="help@example.com";)",
        "  break;",
        R"(case $sendto === "Press":)",
        R"(  $to="press@example.com";)",
        "  break;",
        "default:",
        R"(  $to="sales@example.com";)",
        "}",
        " ",
    };
    // The owner's check block is removed before comparing.
    const StringList lines = ClassicScript(in);
    EXPECT_THAT(WithoutMailFunctions(lines),
                ElementsAreArray(ExpectedScript(
                    recipient, kAllFlagsTestLine,
                    Concat({kNameCheck, kAddressCheck, kSubjectCheck, kMessageCheck}))));
    // Written out instead of calling FormulaLineCount: 17 recipient lines and 11 check lines (3 ×
    // 4 − 1) per error page.
    EXPECT_EQ(lines.size(), 20u + 17u + 22u + 24u + 2u * (32u + 11u) + MailFunctionTail().size());
}

// ---------------------------------------------------------------------------
// Script: the require flags.

struct FlagCase {
    // Doubles as the instance name.
    const char* Label;
    // Given as name, address, subject, message, which is the field order the checks and test lines
    // use.
    RequireFlags Flags;
    // The fields joined with && in that field order.
    const char* TestLine;
};

// Prints only the label in failure messages.
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.Label;
}

// One instance per FlagCase below.
class RequireFlagsTest : public ::testing::TestWithParam<FlagCase> {};

// Only the required fields appear, both in the test line and in the error page's checks.
TEST_P(RequireFlagsTest, TestLineAndErrorChecksFollowTheFlags) {
    // Each instance gets one of the ten cases below.
    const FlagCase& c = GetParam();
    // Single mode keeps the recipient section at its two reference lines.
    BuildInputs in = SingleInputs();
    // Only the flags differ from the reference inputs.
    in.Require = c.Flags;
    // The expected checks are assembled in the fixed field order, whatever the order of flags in
    // the case.
    StringList checks;
    // A name check is expected only when the name is required.
    if (c.Flags.Name)
        checks = Concat({checks, kNameCheck});
    // An address check is expected only when the address is required.
    if (c.Flags.Address)
        checks = Concat({checks, kAddressCheck});
    // A subject check is expected only when the subject is required.
    if (c.Flags.Subject)
        checks = Concat({checks, kSubjectCheck});
    // The message check comes last and is the one with two lines.
    if (c.Flags.Message)
        checks = Concat({checks, kMessageCheck});

    // Built the same way as the reference script.
    const StringList lines = ClassicScript(in);
    // The same checks appear in both copies of the error page, because ExpectedScript uses one
    // list for both.
    EXPECT_THAT(
        WithoutMailFunctions(lines),
        ElementsAreArray(ExpectedScript({"", R"($to="owner@example.com";)"}, c.TestLine, checks)));
    // Covers the "- 1" in the formula: cases with and without the message required land on
    // different counts.
    EXPECT_EQ(lines.size(), FormulaLineCount(in));
}

// Ten of the fifteen non-empty subsets. LineCountsAndTimeStampAcrossAllSettings covers all fifteen
// by count only.
INSTANTIATE_TEST_SUITE_P(
    Flags, RequireFlagsTest,
    ::testing::Values(
        FlagCase{"All",
                 {true, true, true, true},
                 R"(if ($name != "" && $email != "" && $subject1 != "" && $message != "") {)"},
        FlagCase{"NameOnly", {true, false, false, false}, R"(if ($name != "") {)"},
        FlagCase{"AddressOnly", {false, true, false, false}, R"(if ($email != "") {)"},
        FlagCase{"SubjectOnly", {false, false, true, false}, R"(if ($subject1 != "") {)"},
        FlagCase{"MessageOnly", {false, false, false, true}, R"(if ($message != "") {)"},
        FlagCase{"AddressAndMessage",
                 {false, true, false, true},
                 R"(if ($email != "" && $message != "") {)"},
        FlagCase{"SubjectAndMessage",
                 {false, false, true, true},
                 R"(if ($subject1 != "" && $message != "") {)"},
        FlagCase{"NameAndSubject",
                 {true, false, true, false},
                 R"(if ($name != "" && $subject1 != "") {)"},
        FlagCase{"AllButName",
                 {false, true, true, true},
                 R"(if ($email != "" && $subject1 != "" && $message != "") {)"},
        FlagCase{"AllButMessage",
                 {true, true, true, false},
                 R"(if ($name != "" && $email != "" && $subject1 != "") {)"}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return info.param.Label; });

// Pins the exact order inside the error page's PHP block: the oversize line, then the message
// check's two lines, then "?>" with no third check line in between.
TEST(HandlerScriptTest, MessageOnlyErrorBranchHoldsJustTheMessageCheck) {
    // Starts from the reference inputs.
    BuildInputs in = SingleInputs();
    // Only the message is required.
    in.Require = {false, false, false, true};
    // The owner's check block is removed, so the first block found is the early error page.
    const StringList lines = ClassicScript(in);
    // Finds the first block only, that is the copy before the test line. The second copy is
    // identical by construction.
    const auto open = std::find(lines.begin(), lines.end(), "\t\t\t<?php");
    // A missing block would make the offsets below meaningless, so the test stops here.
    ASSERT_NE(open, lines.end());
    // The block line plus four more must exist before they are dereferenced.
    ASSERT_GE(lines.end() - open, 5);
    // The oversize line always comes first, whichever fields are required.
    EXPECT_THAT(*(open + 1), ::testing::HasSubstr("if ($oversize !== \"\")"));
    // The first line of the message check.
    EXPECT_EQ(*(open + 2), kMessageCheck[0]);
    // The echo line with its trailing tab. The next line closes PHP because this check has no
    // third line.
    EXPECT_EQ(*(open + 3), kMessageCheck[1]);
    // The block closes right after the message check.
    EXPECT_EQ(*(open + 4), "\t\t\t?>");
}

// Whatever else a build adds, the line that opens the sending branch tests
// the required fields alone; a post that must get the error page whatever
// its fields hold (a field over 64 kB, a refusal of the time layer, a
// refused file) meets the test before it and stops there.
struct TestLineCase {
    // Doubles as the instance name.
    const char* Label;
    // Must pass the input checks; the test asserts that first.
    BuildInputs Inputs;
    // The early test gains one "||" term per refusing layer. "$refusal" comes with the robot
    // layers, and the attachment errors come with files.
    const char* EarlyTest;
    // The required fields alone, never any layer term.
    const char* TestLine;
};

// Prints only the label in failure messages.
void PrintTo(const TestLineCase& c, std::ostream* os) {
    *os << c.Label;
}

// Each case adds layers on top of the one before. Their early tests differ while their test lines
// follow only the required flags.
std::vector<TestLineCase> TestLineCases() {
    // Filled in order, one case per build.
    std::vector<TestLineCase> cases;
    cases.push_back(
        {"Default", SingleInputs(), R"(if ($oversize !== "") {)", kAllFlagsTestLine.c_str()});
    // Classic choice build, to show that the recipient switch does not change the early test.
    BuildInputs choice;
    // Choice mode needs a recipient list.
    choice.Mode = RecipientMode::Choice;
    // Two recipients in choice mode.
    choice.Recipients = {{"Sales", "sales@example.com"}, {"Press", "press@example.com"}};
    // The subject is not required, so its term is absent from the test line.
    choice.Require = {true, true, false, true};
    // Name, address and message remain in the test line, in field order.
    cases.push_back({"ClassicChoice", choice, R"(if ($oversize !== "") {)",
                     R"(if ($name != "" && $email != "" && $message != "") {)"});
    // HTML and UTF-8 delivery options, still with only the oversize test early.
    BuildInputs modern = SingleInputs();
    // The first of two delivery switches.
    modern.Delivery.ModernHtml = true;
    // The second delivery switch.
    modern.Delivery.Utf8 = true;
    // Address and message are required.
    modern.Require = {false, true, false, true};
    // The early test stays the oversize test alone.
    cases.push_back({"Modern", modern, R"(if ($oversize !== "") {)",
                     R"(if ($email != "" && $message != "") {)"});
    // Honeypot, archive and link and rate limits. These add "$refusal" to the early test but leave
    // the test line alone.
    BuildInputs robots = SingleInputs();
    // The honeypot layer.
    robots.Delivery.Honeypot = true;
    // An archive directory is set.
    robots.Delivery.ArchiveDir = "/var/mail-archive";
    // One site, given as a URL.
    robots.Robots.Sites = {"https://example.com"};
    // Limits are given as text.
    robots.Robots.MaxLinks = "2";
    // The rate limit, also given as text.
    robots.Robots.RateLimit = "5";
    // A 64-character secret made of one repeated character.
    robots.Robots.Secret = std::string(64, 'a');
    // The early test gains the refusal term.
    cases.push_back({"RobotLayers", robots, R"(if ($oversize !== "" || $refusal !== "") {)",
                     kAllFlagsTestLine.c_str()});
    // Copies the robot build, so only the time limit and the flags differ.
    BuildInputs time = robots;
    // Adds the time layer.
    time.Robots.MinSeconds = "3";
    // Only the message is required.
    time.Require = {false, false, false, true};
    // The early test keeps the refusal term.
    cases.push_back({"TimeLayer", time, R"(if ($oversize !== "" || $refusal !== "") {)",
                     R"(if ($message != "") {)"});
    // Starts from the modern build and adds files. The secret set here is needed along with the
    // time limit.
    BuildInputs files = modern;
    // The attachment settings.
    files.Attachments = {"2", "", ""};
    // Adds the time layer to the file build.
    files.Robots.MinSeconds = "3";
    // A 64-character secret, as in the robot build.
    files.Robots.Secret = std::string(64, 'a');
    // File errors add a third term to the early test.
    cases.push_back(
        {"TimeLayerAndFiles", files,
         R"(if ($oversize !== "" || $refusal !== "" || $attachments['errors'] !== []) {)",
         R"(if ($email != "" && $message != "") {)"});
    // Six cases.
    return cases;
}

// One instance per case from TestLineCases.
class TestLineTest : public ::testing::TestWithParam<TestLineCase> {};

// Checks the structure around the test line, not the whole script, so builds with extra layers can
// be checked without their full text.
TEST_P(TestLineTest, TestsTheRequiredFieldsAloneAfterTheEarlyErrorPage) {
    // Each instance gets one build from TestLineCases.
    const TestLineCase& c = GetParam();
    // The refusal message is printed only when the assertion fails, so the optional is
    // dereferenced only when it holds a value.
    ASSERT_FALSE(FirstRefusal(c.Inputs).has_value()) << FirstRefusal(c.Inputs)->Message;
    // Built whole, with the owner's check block kept, since only positions relative to the test
    // line matter here.
    const StringList lines = BuildHandlerScript(c.Inputs);
    // The sending branch starts with the visitor's details.
    const auto details = std::find(lines.begin(), lines.end(), kVisitorDetails.front());
    // Without it none of the positions below exist.
    ASSERT_NE(details, lines.end());
    // The three lines checked below must lie inside the script.
    ASSERT_GE(details - lines.begin(), 3);
    // The line just before the details is the test line.
    EXPECT_EQ(*(details - 1), c.TestLine);
    // Before that, the brace that closes the early test.
    EXPECT_EQ(*(details - 2), "}");
    // Before that, "exit;", which ends the early error page.
    EXPECT_EQ(*(details - 3), "exit;");
    // The early page is the error page the test line's other branch shows.
    const auto early = std::find(lines.begin(), details, c.EarlyTest);
    // The early test must stand before the branch.
    ASSERT_NE(early, details);
    // The other branch re-enters PHP, opens the else, and leaves PHP again to show the page.
    const StringList otherBranch = {"<?php", "} else {", "?>"};
    // The +1 moves from "<?php" to "} else {", so other + 1 is the "?>" that starts the page copy.
    const auto other =
        std::search(details, lines.end(), otherBranch.begin(), otherBranch.end()) + 1;
    // Stops the test when the three lines are not found.
    ASSERT_LT(other, lines.end());
    // The early page lies between the early test and "exit;". Neither wrapping line is part of it.
    const StringList earlyPage(early + 1, details - 3);
    // Room is needed for the copy and the closing brace after it.
    ASSERT_GE(std::size_t(lines.end() - other), earlyPage.size() + 1);
    // The two copies must match line for line.
    EXPECT_TRUE(std::equal(earlyPage.begin(), earlyPage.end(), other + 1));
    // The else branch closes right after its copy.
    EXPECT_EQ(*(other + std::ptrdiff_t(earlyPage.size()) + 1), "}");
    // Exactly once: the test line must not also appear inside the early test or anywhere else.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.TestLine)), 1);
}

// Case names come from the labels.
INSTANTIATE_TEST_SUITE_P(Builds, TestLineTest, ::testing::ValuesIn(TestLineCases()),
                         [](const ::testing::TestParamInfo<TestLineCase>& info) {
                             // The label, used as the instance name.
                             return info.param.Label;
                         });

// The counts of every mode, recipient count and flag combination agree with
// the section sizes, and the time-stamp block never changes.
TEST(HandlerScriptTest, LineCountsAndTimeStampAcrossAllSettings) {
    // The nine lines from $mon to $ts. The IP and host lines are left out of the stamp.
    const StringList timeStamp(kVisitorDetails.begin() + 3, kVisitorDetails.begin() + 12);
    // Both recipient modes.
    for (RecipientMode mode : {RecipientMode::Single, RecipientMode::Choice}) {
        // In single mode the recipient count must not change the length at all, since the formula
        // ignores it there.
        for (std::size_t recipients : {1u, 2u, 7u}) {
            // Starts at 1, so the case with no field required is not built here.
            for (unsigned bits = 1; bits < 16; ++bits) {
                // Fresh inputs for each combination.
                BuildInputs in = SingleInputs();
                // The only change from the reference inputs besides recipients and flags.
                in.Mode = mode;
                // Texts are appended to, not prefixed: GCC 12's -Wrestrict
                // misreads "literal" + std::string at -O2.
                for (std::size_t i = 0; i < recipients; ++i) {
                    // Numbers the generated recipients.
                    const std::string n = std::to_string(i);
                    // Gives names R0, R1 and so on, with matching addresses.
                    in.Recipients.push_back(
                        {std::string("R").append(n), std::string("r").append(n) + "@example.com"});
                }
                // Bit 1 is the name, 2 the address, 4 the subject and 8 the message. For example,
                // 5 requires the name and the subject.
                in.Require = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
                // Each failure is reported with the mode, the recipient count and the flag bits.
                SCOPED_TRACE(std::string("mode ").append(std::to_string(int(mode))) +
                             ", recipients " + std::to_string(recipients) + ", flags " +
                             std::to_string(bits));
                // The owner's check block is removed.
                const StringList lines = ClassicScript(in);
                // 2 × 3 × 15 = 90 builds are checked against the formula.
                EXPECT_EQ(lines.size(), FormulaLineCount(in));
                // The first $mon line marks the stamp.
                const auto stamp = std::find(lines.begin(), lines.end(), timeStamp.front());
                // Also fails when the stamp is missing, since stamp is then lines.end().
                ASSERT_GE(lines.end() - stamp, 9);
                // The nine stamp lines must appear unchanged.
                EXPECT_EQ(StringList(stamp, stamp + 9), timeStamp);
                // The script opens PHP on its first line.
                EXPECT_EQ(lines.front(), "<?php");
                // The script closes PHP on its last line.
                EXPECT_EQ(lines.back(), "?>");
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Script: owner values inside PHP strings.

struct OwnerValueCase {
    // Doubles as the instance name.
    const char* Label;
    // Built with the SingleTo or ChoiceOf helpers.
    BuildInputs Inputs;
    // Line number (0-based) and the text it must hold.
    std::vector<std::pair<std::size_t, std::string>> Lines;
};

// Prints only the label in failure messages.
void PrintTo(const OwnerValueCase& c, std::ostream* os) {
    *os << c.Label;
}

// One instance per OwnerValueCase below.
class OwnerValueTest : public ::testing::TestWithParam<OwnerValueCase> {};

// Positions are checked directly, so each case needs all four fields required for the offset to
// hold.
TEST_P(OwnerValueTest, EscapedForDoubleQuotedPhpStrings) {
    // Each instance gets one case.
    const OwnerValueCase& c = GetParam();
    // The owner's check block is removed, so positions match the expected layout.
    const StringList lines = ClassicScript(c.Inputs);
    // The count check catches a value that spilled over onto extra lines, which the position
    // checks alone could miss.
    EXPECT_EQ(lines.size(), FormulaLineCount(c.Inputs));
    // The indices count from the test line's branch: the error page that
    // stands before it (all four fields required) takes 43 lines.
    for (const auto& [index, text] : c.Lines) {
        // 43 is one error page with all four checks (29 + 11) plus its three wrapping lines. Index
        // 21 then lands on $to in single mode: 6 field reads, the test line, 13 detail lines and
        // the empty recipient line before it.
        ASSERT_LT(index + 43, lines.size());
        // Each listed line must match exactly.
        EXPECT_EQ(lines[index + 43], text) << "line " << index;
    }
}

// Inside double-quoted PHP strings, a quote, a dollar sign and a backslash each get a backslash,
// while a single quote, markup and braces stay as they are. In choice mode the cases sit at 24,
// 27, 30 and so on, three lines apart. The default's $to comes right after the last case's break,
// for example at 37 with four recipients.
INSTANTIATE_TEST_SUITE_P(
    Owner, OwnerValueTest,
    ::testing::Values(OwnerValueCase{"PlainValuesUnchanged",
                                     SingleTo("o'brien+tag@example.com", "[web form] <&>"),
                                     {{21, R"($to="o'brien+tag@example.com";)"},
                                      {22, R"($subject="[web form] <&>"." $subject1";)"}}},
                      OwnerValueCase{"QuoteDollarBackslashInSingleAddress",
                                     SingleTo(R"(a"b$c\d<e&f@example.com)"),
                                     {{21, R"($to="a\"b\$c\\d<e&f@example.com";)"}}},
                      OwnerValueCase{"QuoteDollarBackslashInPrefix",
                                     SingleTo("x@example.com", R"([web "$form" \n])"),
                                     {{22, R"($subject="[web \"\$form\" \\n]"." $subject1";)"}}},
                      OwnerValueCase{"EmptyValues",
                                     SingleTo("", ""),
                                     {{21, R"($to="";)"}, {22, R"($subject=""." $subject1";)"}}},
                      OwnerValueCase{"RecipientNamesAndAddresses",
                                     ChoiceOf({{R"(Sales "EU" & <Co>)", R"(s"a$l\es@example.com)"},
                                               {"{$x}", "b@example.com"}}),
                                     {{24, R"(case $sendto === "Sales \"EU\" & <Co>":)"},
                                      {25, R"(  $to="s\"a\$l\\es@example.com";)"},
                                      {27, R"(case $sendto === "{\$x}":)"},
                                      {28, R"(  $to="b@example.com";)"},
                                      {31, R"(  $to="s\"a\$l\\es@example.com";)"}}},
                      // The label holds the name as the browser posts it.
                      OwnerValueCase{"RecipientNamesNormalisedAsPosted",
                                     ChoiceOf({{" \t Dou  ble\r\n", "d@example.com"},
                                               {"\fa\tb \n c\f", "abc@example.com"},
                                               {"10", "ten@example.com"},
                                               {"1e1", "e@example.com"}}),
                                     {{24, R"(case $sendto === "Dou ble":)"},
                                      {27, R"(case $sendto === "a b c":)"},
                                      {30, R"(case $sendto === "10":)"},
                                      {33, R"(case $sendto === "1e1":)"},
                                      {37, R"(  $to="d@example.com";)"}}}),
    [](const ::testing::TestParamInfo<OwnerValueCase>& info) { return info.param.Label; });

// ---------------------------------------------------------------------------
// Helpers.

TEST(NormaliseOptionTextTest, TrimsAndCollapsesAsciiWhitespaceOnly) {
    // Only space, tab, CR, LF and form feed count as whitespace. Runs of them inside the text
    // become one space, and at the ends they are removed.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sales", "Sales"},
        {"  Dou  ble ", "Dou ble"},
        {"\t\r\n\f a \t\r\n\f b \f", "a b"},
        {"one two", "one two"},
        {" \t\r\n\f", ""},
        {"", ""},
        // Vertical tab, NUL and the no-break space are not ASCII whitespace.
        {"\x0B", "\x0B"},
        {std::string(" a\0b ", 5), std::string("a\0b", 3)},
        {"a\xA0\xA0z", "a\xA0\xA0z"},
        {"00", "00"},
    };
    // Each pair is checked twice.
    for (const auto& [raw, normalised] : cases) {
        // The raw text must give the normalised text.
        EXPECT_EQ(NormaliseOptionText(raw), normalised) << ::testing::PrintToString(raw);
        // The normalised text must come back unchanged, so normalising a name twice cannot shift a
        // label.
        EXPECT_EQ(NormaliseOptionText(normalised), normalised) << "not idempotent";
    }
}

TEST(PercentEncodeFileNameTest, EveryByteOutsideTheUnreservedSet) {
    // Letters, digits and "-._~" pass through. Every other byte, including "%" itself, NUL and
    // bytes above 0x7F, becomes "%" and two uppercase hex digits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"contact.php", "contact.php"},
        {"AZaz09-._~.php", "AZaz09-._~.php"},
        {"a#b.php", "a%23b.php"},
        {"q?x.php", "q%3Fx.php"},
        {"my form.php", "my%20form.php"},
        {"100%.php", "100%25.php"},
        {R"(a\b:c+d&e;f'g.php)", "a%5Cb%3Ac%2Bd%26e%3Bf%27g.php"},
        {"caf\xE9\xFF.php", "caf%E9%FF.php"},
        {std::string("a\0\x1F\x7F", 4), "a%00%1F%7F"},
        {"", ""},
    };
    // Each name must encode to its expected form.
    for (const auto& [name, encoded] : cases)
        EXPECT_EQ(PercentEncodeFileName(name), encoded) << ::testing::PrintToString(name);
}

TEST(ScriptFileNameTest, TextAfterTheLastSeparator) {
    // A path ending in a separator gives an empty name, and so does an empty path.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/me/site/contact.php", "contact.php"},
        {"contact.php", "contact.php"},
        {"site//form.php", "form.php"},
#ifdef _WIN32
        // Both separators count, and a drive prefix is no part of the name.
        {R"(/srv/a\b\form.php)", "form.php"},
        {R"(a/b\c:d e.php)", "c:d e.php"},
        {"D:form.php", "form.php"},
        {R"(\\server\share\form.php)", "form.php"},
#else
        // Only '/' separates folders here; the rest belongs to the name.
        {R"(/srv/a\b\form.php)", R"(a\b\form.php)"},
        {R"(a/b\c:d e.php)", R"(b\c:d e.php)"},
        {"D:form.php", "D:form.php"},
#endif
        {"/srv/www/", ""},
        {"", ""},
    };
    // Each path must give its expected name.
    for (const auto& [path, name] : cases)
        EXPECT_EQ(ScriptFileName(path), name) << path;
}

// Every line, including the last and any empty one, is followed by CR LF, so n lines give n line
// ends.
TEST(JoinScriptLinesTest, EveryLineEndsInCrLf) {
    // Three lines give three CR LF pairs.
    EXPECT_EQ(JoinScriptLines({"<?php", "", "?>"}), "<?php\r\n\r\n?>\r\n");
    // One empty line gives a bare CR LF.
    EXPECT_EQ(JoinScriptLines({""}), "\r\n");
    // With no lines there is nothing to end, so the result is empty.
    EXPECT_EQ(JoinScriptLines({}), "");
    // Lines are joined by length, so an embedded NUL stays in the output.
    EXPECT_EQ(JoinScriptLines({std::string("a\0b", 3)}), std::string("a\0b\r\n", 5));
}

} // namespace
} // namespace mailvane
