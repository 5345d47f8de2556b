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
    {"noscript", "Per inviare questo modulo serve JavaScript. Attivalo e ricarica la pagina."},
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

TextTable ItalianTexts() {
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
