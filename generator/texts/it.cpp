// SPDX-License-Identifier: MIT
// The form's texts in Italian.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "Invia a:"},
    {"label_name", "Il tuo nome:"},
    {"label_email", "Il tuo indirizzo e-mail:"},
    {"label_subject", "Oggetto:"},
    {"label_message", "Messaggio:"},
    {"button_send", "Invia"},
    {"choose", "Scegli"},
    {"consent_link", "Informativa sulla privacy"},
    {"script_needed", "Per inviare questo modulo serve JavaScript. Se questo avviso resta visibile, ricarica la pagina."},
    {"token_retry", "Il modulo non è ancora pronto per l’invio. Nuovo tentativo…"},
    {"sent_title", "E-mail inviata"},
    {"sent_to", "L’e-mail è stata inviata a: "},
    {"sent", "L’e-mail è stata inviata"},
    {"not_sent", "L’e-mail non è stata inviata"},
    {"page_subject", "Oggetto:"},
    {"page_from", "Da:"},
    {"page_message", "Messaggio:"},
    {"error_title", "Errore nel modulo di contatto"},
    {"error_heading", "Si è verificato un errore durante l’elaborazione dell’e-mail."},
    {"errors_were", "Errori:"},
    {"empty_name", "Il campo «Nome» è vuoto"},
    {"empty_email", "Il campo «E-mail» è vuoto"},
    {"empty_subject", "Il campo «Oggetto» è vuoto"},
    {"empty_message", "Il campo «Messaggio» è vuoto"},
    {"field_empty", "{label}: compila questo campo."},
    {"field_not_email", "{label}: inserisci un indirizzo e-mail, per esempio nome@example.com."},
    {"field_not_url", "{label}: inserisci un indirizzo web che inizi con http:// o https://."},
    {"field_not_number", "{label}: inserisci un numero."},
    {"field_not_date", "{label}: inserisci una data valida nella forma anno-mese-giorno, per esempio 2025-03-31."},
    {"field_not_tel", "{label}: inserisci un numero di telefono: solo cifre, spazi e + - ( ) . /, da 3 a 40 caratteri."},
    {"field_not_choice", "{label}: scegli una delle opzioni proposte."},
    {"field_not_box", "{label}: questa casella si può solo spuntare o lasciare vuota."},
    {"field_one_line", "{label}: scrivi su una sola riga."},
    {"field_too_long", "{label}: è troppo lungo; al massimo {max} caratteri."},
    {"consent_missing", "Spunta la casella per dare il tuo consenso: {label}"},
    {"robot_too_fast", "Il messaggio non è stato inviato: è partito troppo presto dopo l’apertura della pagina. Attendi qualche secondo e invialo di nuovo."},
    {"robot_token_missing", "Il messaggio non è stato inviato: la pagina non era pronta per l’invio. Ricarica la pagina e invialo di nuovo."},
    {"robot_token_stale", "Il messaggio non è stato inviato: la pagina è rimasta aperta troppo a lungo. Ricarica la pagina e invialo di nuovo."},
    {"robot_links", "Il messaggio non è stato inviato: contiene più link di quanti ne accetti questo modulo (al massimo {max}). Togli alcuni indirizzi web e invialo di nuovo."},
    {"robot_links_none", "Il messaggio non è stato inviato: questo modulo non accetta link. Togli gli indirizzi web e invialo di nuovo."},
    {"robot_site", "Il messaggio non è stato inviato: proviene da una pagina di un altro sito. Questo modulo appartiene a {site}. Aprilo lì e invia di nuovo il messaggio."},
    {"files_label_one", "Allega un file:"},
    {"files_label_many", "Allega file:"},
    {"files_note_one", "Un file di massimo {size}: {kinds}."},
    {"files_note_many", "Fino a {count} file, ciascuno di massimo {size}: {kinds}."},
    {"kind_pdf", "un file PDF"},
    {"kind_jpeg", "un’immagine JPEG"},
    {"kind_png", "un’immagine PNG"},
    {"kind_gif", "un’immagine GIF"},
    {"kind_txt", "testo UTF-8 senza byte NUL"},
    {"kind_docx", "un documento Word"},
    {"kind_xlsx", "una cartella di lavoro Excel"},
    {"kind_odt", "un testo OpenDocument"},
    {"kind_ods", "un foglio di calcolo OpenDocument"},
    {"file_no_name", "(senza nome)"},
    {"files_host_post", "I file superavano quanto questo server accetta in un solo invio (post_max_size = {limit}), quindi non è arrivato nulla del modulo; invia file più piccoli"},
    {"files_host_count", "Questo server accetta al massimo {limit} file in un solo invio (max_file_uploads); invia meno file"},
    {"files_malformed", "I file non sono arrivati come li invia questo modulo"},
    {"file_not_uploaded", "Il file «{name}» non è stato caricato con questo modulo"},
    {"file_host_size", "Il file «{name}» supera quanto questo server accetta per un file (upload_max_filesize = {limit})"},
    {"file_form_size", "Il file «{name}» supera quanto consentito dal modulo"},
    {"file_partial", "Il file «{name}» è arrivato solo in parte; invialo di nuovo"},
    {"file_host_no_folder", "Impossibile ricevere il file «{name}»: questo server non ha una cartella temporanea per i caricamenti (upload_tmp_dir)"},
    {"file_host_unwritable", "Impossibile ricevere il file «{name}»: questo server non è riuscito a scriverlo nella sua cartella temporanea"},
    {"file_host_stopped", "Impossibile ricevere il file «{name}»: un’estensione PHP di questo server ha interrotto il caricamento"},
    {"file_upload_error", "Impossibile ricevere il file «{name}» (errore di caricamento {code})"},
    {"file_too_many_one", "Il file «{name}» è di troppo: il modulo accetta al massimo {count} file"},
    {"file_too_many", "Il file «{name}» è di troppo: il modulo accetta al massimo {count} file"},
    {"file_wrong_kind", "Il file «{name}» non è di un tipo accettato dal modulo ({kinds})"},
    {"file_too_large", "Il file «{name}» supera {size}, il massimo che il modulo accetta per un file"},
    {"file_not_kind", "Il file «{name}» non è {kind}, anche se il nome lo fa pensare"},
    {"mail_from", "Messaggio da:"},
    {"mail_subject", "Oggetto:"},
    {"mail_email", "E-mail:"},
    {"mail_message", "Messaggio:"},
    {"mail_host", "Host:"},
    {"mail_time", "Ora:"},
    {"mail_consent", "Consenso:"},
    {"mail_consent_time", "Consenso dato il:"},
    {"mail_yes", "sì"},
    {"mail_no", "no"},
};
// clang-format on

} // namespace

// Returns the Italian table as the start of its own kEntries plus its element count. The keys
// follow the English table in spelling and order. In this table, file_too_many_one and
// file_too_many carry the very same text, because the Italian word for file does not change in the
// plural. Both keys are still listed, so either one finds an entry. The braced names {name},
// {count}, {size}, {kinds} and {kind} keep their English spelling inside the Italian sentences.
TextTable ItalianTexts() {
    // kEntries decays to a pointer to its first element, and std::size yields its compile-time
    // length of 81. Keeping both singular and plural keys, even when their texts match, keeps this
    // count equal to the other tables' counts. The array has static storage duration and internal
    // linkage. The start returned here therefore stays valid for the whole run, and no other file
    // can reach these entries by name. Nothing in this function fills the braced placeholders or
    // checks the keys.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
