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
    {"script_needed", "Dit formulier heeft JavaScript nodig om te versturen. Blijft deze melding staan, laad de pagina dan opnieuw."},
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
    {"robot_links", "Uw bericht is niet verstuurd: het bevat meer links dan dit formulier toestaat (hoogstens {max}). Haal enkele webadressen weg en verstuur het nogmaals."},
    {"robot_links_none", "Uw bericht is niet verstuurd: dit formulier staat geen links toe. Haal de webadressen weg en verstuur het nogmaals."},
    {"robot_site", "Uw bericht is niet verstuurd: het kwam van een pagina van een andere site. Dit formulier hoort bij {site}. Open het daar en verstuur uw bericht nogmaals."},
    {"files_label_one", "Bestand bijvoegen:"},
    {"files_label_many", "Bestanden bijvoegen:"},
    {"files_note_one", "Eén bestand van hoogstens {size}: {kinds}."},
    {"files_note_many", "Tot {count} bestanden, elk van hoogstens {size}: {kinds}."},
    {"kind_pdf", "een pdf-bestand"},
    {"kind_jpeg", "een jpeg-afbeelding"},
    {"kind_png", "een png-afbeelding"},
    {"kind_gif", "een gif-afbeelding"},
    {"kind_txt", "UTF-8-tekst zonder NUL-bytes"},
    {"kind_docx", "een Word-document"},
    {"kind_xlsx", "een Excel-werkmap"},
    {"kind_odt", "een OpenDocument-tekst"},
    {"kind_ods", "een OpenDocument-spreadsheet"},
    {"file_no_name", "(zonder naam)"},
    {"files_host_post", "De bestanden waren groter dan deze server in één keer aanneemt (post_max_size = {limit}), dus er is niets van het formulier aangekomen; verstuur kleinere bestanden"},
    {"files_host_count", "Deze server neemt hoogstens {limit} bestanden in één keer aan (max_file_uploads); verstuur minder bestanden"},
    {"files_malformed", "De bestanden kwamen niet aan zoals dit formulier ze verstuurt"},
    {"file_not_uploaded", "Het bestand ‘{name}’ is niet met dit formulier geüpload"},
    {"file_host_size", "Het bestand ‘{name}’ is groter dan deze server voor één bestand aanneemt (upload_max_filesize = {limit})"},
    {"file_form_size", "Het bestand ‘{name}’ is groter dan het formulier toestaat"},
    {"file_partial", "Het bestand ‘{name}’ is maar gedeeltelijk aangekomen; verstuur het opnieuw"},
    {"file_host_no_folder", "Het bestand ‘{name}’ kon niet worden aangenomen: deze server heeft geen tijdelijke map voor uploads (upload_tmp_dir)"},
    {"file_host_unwritable", "Het bestand ‘{name}’ kon niet worden aangenomen: deze server kon het niet in zijn tijdelijke map schrijven"},
    {"file_host_stopped", "Het bestand ‘{name}’ kon niet worden aangenomen: een PHP-extensie van deze server heeft de upload gestopt"},
    {"file_upload_error", "Het bestand ‘{name}’ kon niet worden aangenomen (uploadfout {code})"},
    {"file_too_many_one", "Het bestand ‘{name}’ is er een te veel: het formulier neemt hoogstens {count} bestand aan"},
    {"file_too_many", "Het bestand ‘{name}’ is er een te veel: het formulier neemt hoogstens {count} bestanden aan"},
    {"file_wrong_kind", "Het bestand ‘{name}’ is niet van een soort die het formulier aanneemt ({kinds})"},
    {"file_too_large", "Het bestand ‘{name}’ is groter dan {size}, het meeste dat het formulier voor één bestand aanneemt"},
    {"file_not_kind", "Volgens de naam is het bestand ‘{name}’ {kind}, maar de inhoud klopt daar niet mee"},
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

// Returns the Dutch table as the start of its own kEntries plus its element count. The keys follow
// the English table in spelling and order. Placeholder order differs from English in places. For
// example, file_not_kind names {name} and then {kind} inside a clause that is turned around
// ("Volgens de naam is het bestand '{name}' {kind}, ..."). Nothing can therefore rely on the
// position of a braced name within a text. The file kinds are written in lower case with a hyphen,
// such as pdf-bestand or jpeg-afbeelding.
TextTable DutchTexts() {
    // kEntries decays to a pointer to its first element, and std::size yields its compile-time
    // length of 81. This is the same count as in the other five tables, since each lists every key
    // once. Because the count comes from the array itself, an entry added or removed above changes
    // it without any other edit. The array has static storage duration and internal linkage. The
    // returned start therefore stays valid for the whole run, and it is distinct from the other
    // files' arrays of the same name.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
