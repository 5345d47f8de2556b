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
    {"script_needed", "This form needs JavaScript to send. If this line stays, please reload the page."},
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
    {"robot_token_missing", "Your message was not sent because the form was not ready: the page may be out of date, or its script could not run. Please reload the page and send it again."},
    {"robot_token_stale", "Your message was not sent because the form's page is out of date. Please reload the page and send your message again."},
    {"robot_links", "Your message was not sent because it holds more links than this form takes (at most {max}). Please take out some web addresses and send it again."},
    {"robot_links_none", "Your message was not sent because this form takes no links. Please take out the web addresses and send it again."},
    {"robot_site", "Your message was not sent because it came from a page of another site. This form belongs to {site}: please open it there and send your message again."},
    {"files_label_one", "Attach a file:"},
    {"files_label_many", "Attach files:"},
    {"files_note_one", "One file of at most {size}: {kinds}."},
    {"files_note_many", "Up to {count} files, each at most {size}: {kinds}."},
    {"kind_pdf", "a PDF file"},
    {"kind_jpeg", "a JPEG picture"},
    {"kind_png", "a PNG picture"},
    {"kind_gif", "a GIF picture"},
    {"kind_txt", "UTF-8 text without NUL bytes"},
    {"kind_docx", "a Word document"},
    {"kind_xlsx", "an Excel workbook"},
    {"kind_odt", "an OpenDocument text"},
    {"kind_ods", "an OpenDocument spreadsheet"},
    {"file_no_name", "(no name)"},
    {"files_host_post", "The files were larger than this server takes in one post (post_max_size = {limit}), so nothing of the form arrived; please send smaller files"},
    {"files_host_count", "This server takes at most {limit} files in one post (max_file_uploads); please send fewer files"},
    {"files_malformed", "The files did not come as this form sends them"},
    {"file_not_uploaded", "The file \"{name}\" did not arrive as an upload of this post"},
    {"file_host_size", "The file \"{name}\" is larger than this server takes for one file (upload_max_filesize = {limit})"},
    {"file_form_size", "The file \"{name}\" is larger than the form allows"},
    {"file_partial", "The file \"{name}\" arrived only in part, please send it again"},
    {"file_host_no_folder", "The file \"{name}\" could not be taken: this server has no temporary folder for uploads (upload_tmp_dir)"},
    {"file_host_unwritable", "The file \"{name}\" could not be taken: this server could not write it to its temporary folder"},
    {"file_host_stopped", "The file \"{name}\" could not be taken: an extension of this server's PHP stopped the upload"},
    {"file_upload_error", "The file \"{name}\" could not be taken (upload error {code})"},
    {"file_too_many_one", "The file \"{name}\" is one too many: the form takes at most {count} file"},
    {"file_too_many", "The file \"{name}\" is one too many: the form takes at most {count} files"},
    {"file_wrong_kind", "The file \"{name}\" is not of a kind the form takes ({kinds})"},
    {"file_too_large", "The file \"{name}\" is larger than {size}, the most the form takes for one file"},
    {"file_not_kind", "The file \"{name}\" is not {kind}, though its name says so"},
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

// Returns the English table as the start of kEntries plus its element count. kEntries sits in an
// unnamed namespace, so it has internal linkage. The arrays of the same name in the Spanish,
// French, Italian, Japanese and Dutch files are therefore separate objects, and no other file can
// reach these entries except through this function. The array has static storage duration, so the
// start handed out stays valid for the whole run, and every call returns the same start and count.
TextTable EnglishTexts() {
    // kEntries decays to a pointer to its first TextEntry, and std::size counts the array's
    // elements at compile time. The count therefore follows the list when an entry is added or
    // removed; here it comes to 81. Nothing here checks the keys, so a repeated or misspelt key
    // goes out exactly as written. Braced names such as {label}, {max}, {name}, {limit} and {code}
    // stay in the texts as plain characters, because this function fills nothing in. Entries
    // ending in _one sit beside a plural partner, such as files_note_one and files_note_many, and
    // only the plural text carries {count}.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
