// SPDX-License-Identifier: MIT
// The handler script's sending lines: headers, encoding, the mail() call.
#include "generator/MailSending.h"

#include "generator/TextEscaping.h"

#include <string>

namespace mailvane {

namespace {

// Header texts under the UTF-8 option, written with core PHP only (no
// mbstring). Invalid UTF-8 is first made valid (U+FFFD), line breaks are
// dropped; a text that is printable ASCII, short enough for one header line
// and free of "=?" goes as it is (a display name as a quoted string), any
// other as RFC 2047 base64 words of at most 39 bytes cut between
// characters, one word per folded line, so no line passes 76 octets (an
// encoded display name ends in a fold, which puts the address that follows
// on a line of its own).
const char* const kUtf8HeaderFunctions[] = {
    // One script line each; the parentheses keep a line split in two here.
    ("function mailvane_utf8($text) { return "
     "htmlspecialchars_decode(htmlspecialchars($text, ENT_NOQUOTES | ENT_SUBSTITUTE, 'UTF-8'), "
     "ENT_NOQUOTES); }"),
    "function mailvane_header($text, $phrase) {",
    "  $text = mailvane_utf8(str_replace(array(\"\\r\", \"\\n\"), '', $text));",
    ("  if (preg_match('/^[\\x20-\\x7E]{0,900}$/D', $text) === 1 && strpos($text, '=?') === "
     "false) {"),
    "    return $phrase ? '\"' . addcslashes($text, '\"\\\\') . '\"' : $text;",
    "  }",
    "  $words = array();",
    "  for ($at = 0, $length = strlen($text); $at < $length; $at += $size) {",
    "    $size = min(39, $length - $at);",
    "    while ($size > 1 && $at + $size < $length && (ord($text[$at + $size]) & 0xC0) == 0x80) {",
    "      $size--;",
    "    }",
    "    $words[] = '=?UTF-8?B?' . base64_encode(substr($text, $at, $size)) . '?=';",
    "  }",
    "  return implode(\"\\r\\n \", $words) . ($phrase ? \"\\r\\n\" : \"\");",
    "}",
};

// The sender header of the classic script. Line breaks are taken out of
// both parts so a visitor can't start header lines of their own.
constexpr const char* kClassicSenderLine =
    "$email = \"From: \" . str_replace(array(\"\\r\", \"\\n\"), '', $name) . \" <\" . "
    "str_replace(array(\"\\r\", \"\\n\"), '', $email) . \">\";";

void AppendUtf8Functions(StringList& s, const DeliveryOptions& d) {
    if (d.Utf8)
        for (const char* line : kUtf8HeaderFunctions)
            s.push_back(line);
}

// Turns $email from the visitor's address into the header lines.
void AppendSenderHeaders(StringList& s, const DeliveryOptions& d) {
    const std::string sender = EscapeForPhpString(d.SenderAddress);
    if (!d.SenderAddress.empty() || d.Utf8) {
        s.push_back("$fromname = str_replace(array(\"\\r\", \"\\n\"), '', $name);");
        // The display name quoted (or encoded) so that any name reads back
        // as it was typed; no name, no display name.
        s.push_back(std::string("$phrase = $fromname != \"\" ? ") +
                    (d.Utf8 ? "mailvane_header($fromname, true)"
                            : "'\"' . addcslashes($fromname, '\"\\\\') . '\"'") +
                    " . \" \" : \"\";");
    }
    if (!d.SenderAddress.empty()) {
        s.push_back("$replyto = $email;");
        s.push_back("$email = \"From: \" . $phrase . \"<" + sender + ">\";");
        // Only an address that is one gets the replies; FILTER_VALIDATE_EMAIL
        // also refuses line breaks.
        s.push_back("if (filter_var($replyto, FILTER_VALIDATE_EMAIL) !== false) { $email .= "
                    "\"\\r\\nReply-To: \" . $phrase . \"<\" . $replyto . \">\"; }");
    } else if (d.Utf8) {
        s.push_back("$email = \"From: \" . $phrase . \"<\" . str_replace(array(\"\\r\", "
                    "\"\\n\"), '', $email) . \">\";");
    } else {
        s.push_back(kClassicSenderLine);
    }
}

void AppendUtf8Encoding(StringList& s, const DeliveryOptions& d) {
    if (!d.Utf8)
        return;
    s.push_back("$subject = mailvane_header($subject, false);");
    s.push_back("$body = mailvane_utf8($body);");
    // 8bit allows lines of 998 octets at most; a longer paragraph goes
    // quoted-printable instead of being broken by a mail server.
    s.push_back("$encoding = preg_match('/[^\\r\\n]{999}/', $body) === 1 ? "
                "'quoted-printable' : '8bit';");
    s.push_back("if ($encoding != '8bit') { $body = quoted_printable_encode($body); }");
    s.push_back("$email .= \"\\r\\nMIME-Version: 1.0\\r\\nContent-Type: text/plain; "
                "charset=UTF-8\\r\\nContent-Transfer-Encoding: \" . $encoding;");
}

// Hosts that switch mail() off (disable_functions) leave it undefined:
// calling it ends the script on PHP 8 and warns on PHP 7. A mail() that
// fails warns on PHP 8.5, and with display_errors on the warning would
// reach the visitor's page. Either way the page says the mail wasn't sent
// and the log gets one line of the script's own.
void AppendMailCall(StringList& s, const DeliveryOptions& d) {
    std::string send = "$sent = ";
    if (d.Honeypot) {
        // A robot that filled the trap is told the mail went out.
        s.push_back(std::string("$trap = isset($_POST['") + kHoneypotField + "']) && $_POST['" +
                    kHoneypotField + "'] !== \"\";");
        send += "$trap ? true : ";
    }
    send += "(function_exists('mail') ? @mail($to, $subject, $body, $email";
    // The envelope sender, so that SPF can align with the From address.
    if (!d.SenderAddress.empty())
        send += ", \"-f" + EscapeForPhpString(d.SenderAddress) + "\"";
    s.push_back(send + ") : false);");
    s.push_back("if (!$sent) { error_log(function_exists('mail') ? 'mailvane: mail not sent: "
                "mail() failed for ' . $to : 'mailvane: mail not sent: the mail() function is "
                "disabled on this server'); }");
}

} // namespace

void AppendSending(StringList& script, const DeliveryOptions& delivery) {
    AppendUtf8Functions(script, delivery);
    AppendSenderHeaders(script, delivery);
    AppendUtf8Encoding(script, delivery);
    AppendMailCall(script, delivery);
}

} // namespace mailvane
