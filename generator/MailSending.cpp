// SPDX-License-Identifier: MIT
// The handler script's sending lines: the build's delivery choices as one
// PHP array, the spam trap's silent success, the call that builds and
// sends the mail and sets $sent, and the PHP functions behind that call.
#include "generator/MailSending.h"

#include "generated/PhpFragments.h"
#include "generator/InputChecks.h"
#include "generator/TextEscaping.h"

#include <string>

namespace mailvane {

namespace {

// A PHP double-quoted string holding the value.
std::string PhpString(const std::string& value) {
    std::string quoted(1, '"');
    quoted += EscapeForPhpString(value);
    quoted += '"';
    return quoted;
}

template <std::size_t N> void AppendFragment(StringList& s, const char* const (&lines)[N]) {
    s.push_back("");
    for (const char* line : lines)
        s.push_back(line);
}

} // namespace

void AppendDeliveryOptions(StringList& s, const DeliveryOptions& d) {
    s.push_back("$delivery = [");
    s.push_back("  'sender' => " + PhpString(d.SenderAddress) + ",");
    s.push_back(std::string("  'utf8' => ") + (d.Utf8 ? "true" : "false") + ",");
    if (d.Smtp.Enabled()) {
        const SmtpOptions& smtp = d.Smtp;
        s.push_back("  'smtp' => [");
        s.push_back("    'host' => " + PhpString(smtp.Host) + ",");
        s.push_back("    'port' => " + std::to_string(SmtpPort(smtp)) + ",");
        s.push_back(std::string("    'security' => '") + SmtpSecurityName(smtp.Security) + "',");
        s.push_back("    'user' => " + PhpString(smtp.User) + ",");
        s.push_back("    'password_file' => " + PhpString(smtp.PasswordFile) + ",");
        s.push_back("  ],");
    } else {
        s.push_back("  'smtp' => null,");
    }
    s.push_back("  'archive' => " + PhpString(d.ArchiveDir) + ",");
    s.push_back("];");
}

void AppendSendCall(StringList& s, const DeliveryOptions& d, bool withFiles) {
    std::string send = "$sent = ";
    if (d.Honeypot) {
        // A robot that filled the trap is told the mail went out.
        s.push_back(std::string("$trap = isset($_POST['") + kHoneypotField + "']) && $_POST['" +
                    kHoneypotField + "'] !== \"\";");
        send += "$trap ? true : ";
    }
    s.push_back(send +
                (withFiles ? "mailvane_files_send($delivery, $attachments['files'], "
                           : "mailvane_send($delivery, ") +
                "$to, $subject, $body, $name, $email);");
}

void AppendSending(StringList& s, const DeliveryOptions& d, bool withFiles) {
    AppendDeliveryOptions(s, d);
    AppendSendCall(s, d, withFiles);
}

void AppendMailFunctions(StringList& s, const DeliveryOptions& d) {
    AppendFragment(s, php_fragments::kMessage);
    AppendFragment(s, php_fragments::kSend);
    if (d.Smtp.Enabled())
        AppendFragment(s, php_fragments::kSmtp);
    if (!d.ArchiveDir.empty())
        AppendFragment(s, php_fragments::kArchive);
}

} // namespace mailvane
