// SPDX-License-Identifier: MIT
// The form's texts in Dutch.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "Versturen naar:"},
    {"label_name", "Uw naam:"},
    {"label_email", "Uw e-mailadres:"},
    {"label_subject", "Onderwerp:"},
    {"label_message", "Bericht:"},
    {"button_send", "Versturen"},
    {"choose", "Maak een keuze"},
    {"consent_link", "Privacyverklaring"},
    {"noscript", "Dit formulier heeft JavaScript nodig om te versturen. Zet het aan en laad de pagina opnieuw."},
    {"token_retry", "Het formulier is nog niet klaar om te versturen. We proberen het opnieuw…"},
    {"sent_title", "E-mail verstuurd"},
    {"sent_to", "De e-mail is verstuurd naar: "},
    {"sent", "De e-mail is verstuurd"},
    {"not_sent", "De e-mail is niet verstuurd"},
    {"page_subject", "Onderwerp:"},
    {"page_from", "Van:"},
    {"page_message", "Bericht:"},
    {"error_title", "Fout in het contactformulier"},
    {"error_heading", "Er ging iets mis bij het verwerken van de e-mail."},
    {"errors_were", "Fouten:"},
    {"empty_name", "Het veld ‘Naam’ is leeg"},
    {"empty_email", "Het veld ‘E-mail’ is leeg"},
    {"empty_subject", "Het veld ‘Onderwerp’ is leeg"},
    {"empty_message", "Het veld ‘Bericht’ is leeg"},
    {"field_empty", "{label}: vul dit veld in."},
    {"field_not_email", "{label}: vul een e-mailadres in, bijvoorbeeld naam@example.com."},
    {"field_not_url", "{label}: vul een webadres in dat begint met http:// of https://."},
    {"field_not_number", "{label}: vul een getal in."},
    {"field_not_date", "{label}: vul een geldige datum in als jaar-maand-dag, bijvoorbeeld 2025-03-31."},
    {"field_not_tel", "{label}: vul een telefoonnummer in: alleen cijfers, spaties en + - ( ) . /, 3 tot 40 tekens."},
    {"field_not_choice", "{label}: kies een van de gegeven mogelijkheden."},
    {"field_not_box", "{label}: dit vakje kan alleen aangevinkt of leeg gelaten worden."},
    {"field_one_line", "{label}: houd dit op één regel."},
    {"field_too_long", "{label}: dit is te lang; hoogstens {max} tekens."},
    {"consent_missing", "Vink het vakje aan om akkoord te gaan: {label}"},
    {"robot_too_fast", "Uw bericht is niet verstuurd: het kwam te snel na het openen van de pagina. Wacht een paar seconden en verstuur het opnieuw."},
    {"robot_token_missing", "Uw bericht is niet verstuurd: de pagina was nog niet klaar om het te versturen. Laad de pagina opnieuw en verstuur het nogmaals."},
    {"robot_token_stale", "Uw bericht is niet verstuurd: de pagina stond te lang open. Laad de pagina opnieuw en verstuur het nogmaals."},
    {"mail_from", "Bericht van:"},
    {"mail_subject", "Onderwerp:"},
    {"mail_email", "E-mail:"},
    {"mail_message", "Bericht:"},
    {"mail_host", "Host:"},
    {"mail_time", "Tijd:"},
    {"mail_consent", "Toestemming:"},
    {"mail_consent_time", "Toestemming gegeven op:"},
    {"mail_yes", "ja"},
    {"mail_no", "nee"},
};
// clang-format on

} // namespace

TextTable DutchTexts() {
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
