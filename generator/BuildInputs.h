// SPDX-License-Identifier: MIT
// What a build is made from: the recipients, the required fields, the
// subject prefix, the delivery options, the robot layers and the owner's own
// form, as the window or the command-line tool collects them.
#pragma once

#include "generator/FormOptions.h"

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

// What keeps robots' posts from becoming mail, and what the pages let a
// poster learn. Everything is off by default (empty texts, no sites, a
// cleared flag), and with everything off the snippet and the script are
// exactly what they are without these options. The numbers are kept as
// typed, so that a build can refuse one that is no number and name it.
struct RobotOptions {
    // Least seconds between loading the page and sending it: the snippet's
    // script fetches a token the handler signs, and a post without one,
    // or with a younger one, is a robot's.
    std::string MinSeconds;
    // Most links (http://, https://, ftp://, www., <a, [url, a bare domain)
    // the fields may hold together; 0 allows none.
    std::string MaxLinks;
    // Most mails an hour from one visitor address.
    std::string RateLimit;
    // The server folder of the hourly counters; empty: a folder of PHP's
    // temporary folder named after the script.
    std::string StateDir;
    // The sites (scheme://host[:port]) the form may be posted from; each
    // also under the other scheme and with or without "www.".
    std::vector<std::string> Sites;
    // The proxies (ADDRESS[/PREFIX]) whose forwarded headers name the
    // visitor for the hourly limit; without one those headers are ignored.
    std::vector<std::string> TrustedProxies;
    // The file name the page's script is written to beside the handler
    // script, loaded by the snippet with <script src>; empty: the script
    // stands in the snippet.
    std::string ScriptFile;
    // The confirmation page names no address: the recipient's name in
    // choice mode, nothing in single mode.
    bool HideAddress = false;
    // The key the script signs tokens and names counters with, as hex.
    // Build keeps the one of the script it replaces, else makes one from
    // the system's random source; it is written into the script only,
    // never into the snippet.
    std::string Secret;
    // Build makes a new secret even where the script it replaces holds one
    // (pages open until then can no longer send).
    bool NewSecret = false;
    // Added to every id the snippet writes, so that forms of two builds can
    // stand on one page; Build makes it for a build with robot layers.
    std::string IdSuffix;

    // A layer that can take a post for a robot's (the honeypot aside).
    bool AnyRobotLayer() const {
        return !MinSeconds.empty() || !MaxLinks.empty() || !Sites.empty();
    }
    bool NeedsSecret() const { return !MinSeconds.empty() || !RateLimit.empty(); }
};

// Files a visitor may send with the message, on the modern form only.
// Kept as typed, so that a build can refuse a value and name it.
struct AttachmentOptions {
    // Most files in one post, 1 to 10; empty: the form takes no files.
    std::string Count;
    // Most kB (of 1,024 bytes) in one file, up to 20,480; empty: 5,120.
    std::string SizeKb;
    // Comma list of the file-name extensions taken; empty: pdf, jpg, jpeg,
    // png, gif, txt, docx, xlsx, odt and ods.
    std::string Types;

    bool Enabled() const { return !Count.empty(); }
};

struct BuildInputs {
    RecipientMode Mode = RecipientMode::Single;
    std::string SingleAddress;
    std::vector<Recipient> Recipients;
    RequireFlags Require;
    std::string SubjectPrefix = "[webform]";
    DeliveryOptions Delivery;
    RobotOptions Robots;
    // The owner's own fields, consent box and language (modern form only).
    FormOptions Form;
    AttachmentOptions Attachments;

    // The key the script answers its owner's check of the live form with
    // (mailvane-gen --check), as hex. Build takes the one the script it
    // replaces holds, else makes one from the system's random source; it
    // is written into the script only.
    std::string CheckKey;
};

// The name of the hidden field robots fill in.
inline constexpr const char* kHoneypotField = "website";
// The name of the time-on-page token, as a posted field and as the query
// that asks the script for one.
inline constexpr const char* kTokenField = "mailvane-token";
// The posted field of the owner's check of the live form, and the script's
// variable that holds the check key.
inline constexpr const char* kCheckField = "mailvane-check";
inline constexpr const char* kCheckKeyVariable = "mailvane_check_key";

} // namespace mailvane
