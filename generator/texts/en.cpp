// SPDX-License-Identifier: MIT
// The form's texts in English (the keys' own table: every key is here, and the
// texts of the classic form are kept as they have always read).
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "Send to:"},
    {"label_name", "Your Name:"},
    {"label_email", "Your E-mail Address:"},
    {"label_subject", "Subject:"},
    {"label_message", "Message:"},
    {"button_send", "send"},
    {"choose", "Please choose"},
    {"consent_link", "Privacy policy"},
    {"noscript", "This form needs JavaScript to send: please turn it on for this page."},
    {"token_retry", "The form can't be sent yet: the server did not answer. Trying again..."},
    {"sent_title", "Email Sent"},
    {"sent_to", "Email was sucesfully sent to: "},
    {"sent", "Email was sucesfully sent"},
    {"not_sent", "Email message wasn't sent"},
    {"page_subject", "Subject:"},
    {"page_from", "From:"},
    {"page_message", "Message:"},
    {"error_title", "Contact email error"},
    {"error_heading", "There was an error with processing the email."},
    {"errors_were", "Errors where:"},
    {"empty_name", "Name feild is empty"},
    {"empty_email", "Email feild is empty"},
    {"empty_subject", "Subject feild is empty"},
    {"empty_message", "Message feild is empty"},
    {"field_empty", "{label}: please fill this in."},
    {"field_not_email", "{label}: please give an e-mail address, such as name@example.com."},
    {"field_not_url", "{label}: please give a web address starting with http:// or https://."},
    {"field_not_number", "{label}: please give a number."},
    {"field_not_date", "{label}: please give a real date as year-month-day, such as 2025-03-31."},
    {"field_not_tel", "{label}: please give a phone number: digits, spaces and + - ( ) . / only, 3 to 40 of them."},
    {"field_not_choice", "{label}: please pick one of the choices given."},
    {"field_not_box", "{label}: this box can only be ticked or left empty."},
    {"field_one_line", "{label}: please keep this to one line."},
    {"field_too_long", "{label}: this is too long; at most {max} characters."},
    {"consent_missing", "Please tick the box to agree: {label}"},
    {"robot_too_fast", "Your message was not sent because it came too quickly after the page opened. Please wait a few seconds and send it again."},
    {"robot_token_missing", "Your message was not sent because the form could not get ready: it needs JavaScript. Please turn JavaScript on, reload the page and send it again."},
    {"robot_token_stale", "Your message was not sent because the form's page is out of date. Please reload the page and send your message again."},
    {"mail_from", "Message from:"},
    {"mail_subject", "Subject:"},
    {"mail_email", "E-mail:"},
    {"mail_message", "Message:"},
    {"mail_host", "Host:"},
    {"mail_time", "Time:"},
    {"mail_consent", "Consent:"},
    {"mail_consent_time", "Consent given:"},
    {"mail_yes", "yes"},
    {"mail_no", "no"},
};
// clang-format on

} // namespace

TextTable EnglishTexts() {
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
