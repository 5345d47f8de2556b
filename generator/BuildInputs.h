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

// What helps the mail arrive and read well. Everything is off by default
// (empty texts, cleared flags), and with everything off the snippet and the
// script are exactly what they are without these options.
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

    bool AnyMailOption() const { return !SenderAddress.empty() || Utf8 || Honeypot; }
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
