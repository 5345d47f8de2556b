// SPDX-License-Identifier: MIT
// What a build is made from: the recipients, the required fields, the
// subject prefix and the delivery options, as the window or the
// command-line tool collects them.
#pragma once

#include <string>
#include <vector>

namespace mailvane {

using StringList = std::vector<std::string>;

enum class RecipientMode { Single, Choice };

struct Recipient {
    std::string Name;
    std::string Address;
};

// Which form fields must be filled before a mail goes out; always taken in
// the order name, address, subject, message.
struct RequireFlags {
    bool Name = true;
    bool Address = true;
    bool Subject = true;
    bool Message = true;
};

// How the script reaches an SMTP server: STARTTLS on a plain connection,
// TLS from the first byte, or no TLS at all (for a server on the same
// machine).
enum class SmtpSecurity { StartTls, Tls, None };

// Sending through the SMTP server of the site's mailbox provider instead
// of PHP's mail(). The password is never part of the build: the script
// reads it on the server.
struct SmtpOptions {
    // Host name or address; empty: the mail goes to mail().
    std::string Host;
    // As typed; empty: the usual port of the security (DefaultSmtpPort).
    std::string Port;
    SmtpSecurity Security = SmtpSecurity::StartTls;
    // The login; empty: no AUTH.
    std::string User;
    // Absolute path on the server of a file whose first line is the
    // password (the environment variable MAILVANE_SMTP_PASSWORD wins).
    std::string PasswordFile;

    bool Enabled() const { return !Host.empty(); }
};

// 587 (submission), 465 (submissions) or 25.
constexpr int DefaultSmtpPort(SmtpSecurity security) {
    return security == SmtpSecurity::StartTls ? 587 : security == SmtpSecurity::Tls ? 465 : 25;
}

// "starttls", "tls" or "none": the word mailvane-gen takes and the script
// holds.
constexpr const char* SmtpSecurityName(SmtpSecurity security) {
    return security == SmtpSecurity::StartTls ? "starttls"
           : security == SmtpSecurity::Tls    ? "tls"
                                              : "none";
}

// What helps the mail arrive and read well. Everything is off by default
// (empty texts, cleared flags).
struct DeliveryOptions {
    // The site's own address the mail is sent from (header and envelope);
    // the visitor's address then goes into Reply-To.
    std::string SenderAddress;
    // The mail declares UTF-8 and encodes non-ASCII headers; the pages and
    // the form declare UTF-8 too.
    bool Utf8 = false;
    // A hidden field only robots fill in; a post with it filled sends nothing.
    bool Honeypot = false;
    // The snippet as plain HTML5 with labels and the browser's own checks.
    bool ModernHtml = false;
    // Where the visitor is sent (303 See Other) after a mail went out.
    std::string ThankYouUrl;
    // The way out; off: mail().
    SmtpOptions Smtp;
    // An absolute folder on the server where every mail is kept as an
    // .eml file before it is sent; empty: none.
    std::string ArchiveDir;

    bool AnyMailOption() const {
        return !SenderAddress.empty() || Utf8 || Honeypot || Smtp.Enabled() || !ArchiveDir.empty();
    }
};

struct BuildInputs {
    RecipientMode Mode = RecipientMode::Single;
    std::string SingleAddress;
    std::vector<Recipient> Recipients;
    RequireFlags Require;
    std::string SubjectPrefix = "[webform]";
    DeliveryOptions Delivery;
};

// The name of the hidden field robots fill in.
inline constexpr const char* kHoneypotField = "website";

} // namespace mailvane
