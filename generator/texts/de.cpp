// SPDX-License-Identifier: MIT
// The form's texts in German.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "Senden an:"},
    {"label_name", "Ihr Name:"},
    {"label_email", "Ihre E-Mail-Adresse:"},
    {"label_subject", "Betreff:"},
    {"label_message", "Nachricht:"},
    {"button_send", "Senden"},
    {"choose", "Bitte wählen"},
    {"consent_link", "Datenschutzerklärung"},
    {"noscript", "Dieses Formular braucht JavaScript zum Senden. Bitte schalten Sie es ein und laden Sie die Seite neu."},
    {"token_retry", "Das Formular ist noch nicht bereit zum Senden. Neuer Versuch …"},
    {"sent_title", "E-Mail gesendet"},
    {"sent_to", "Die E-Mail wurde gesendet an: "},
    {"sent", "Die E-Mail wurde gesendet"},
    {"not_sent", "Die E-Mail wurde nicht gesendet"},
    {"page_subject", "Betreff:"},
    {"page_from", "Von:"},
    {"page_message", "Nachricht:"},
    {"error_title", "Fehler im Kontaktformular"},
    {"error_heading", "Beim Verarbeiten der E-Mail ist ein Fehler aufgetreten."},
    {"errors_were", "Fehler:"},
    {"empty_name", "Das Feld „Name“ ist leer"},
    {"empty_email", "Das Feld „E-Mail“ ist leer"},
    {"empty_subject", "Das Feld „Betreff“ ist leer"},
    {"empty_message", "Das Feld „Nachricht“ ist leer"},
    {"field_empty", "{label}: Bitte füllen Sie dieses Feld aus."},
    {"field_not_email", "{label}: Bitte geben Sie eine E-Mail-Adresse an, etwa name@example.com."},
    {"field_not_url", "{label}: Bitte geben Sie eine Webadresse an, die mit http:// oder https:// beginnt."},
    {"field_not_number", "{label}: Bitte geben Sie eine Zahl an."},
    {"field_not_date", "{label}: Bitte geben Sie ein gültiges Datum als Jahr-Monat-Tag an, etwa 2025-03-31."},
    {"field_not_tel", "{label}: Bitte geben Sie eine Telefonnummer an: nur Ziffern, Leerzeichen und + - ( ) . /, 3 bis 40 Zeichen."},
    {"field_not_choice", "{label}: Bitte wählen Sie eine der angebotenen Möglichkeiten."},
    {"field_not_box", "{label}: Dieses Kästchen kann nur angekreuzt oder leer gelassen werden."},
    {"field_one_line", "{label}: Bitte schreiben Sie hier nur eine Zeile."},
    {"field_too_long", "{label}: Das ist zu lang; höchstens {max} Zeichen."},
    {"consent_missing", "Bitte kreuzen Sie an, dass Sie zustimmen: {label}"},
    {"robot_too_fast", "Ihre Nachricht wurde nicht gesendet: Sie kam zu schnell nach dem Öffnen der Seite. Bitte warten Sie einige Sekunden und senden Sie sie noch einmal."},
    {"robot_token_missing", "Ihre Nachricht wurde nicht gesendet: Die Seite war noch nicht bereit zum Senden. Bitte laden Sie die Seite neu und senden Sie sie noch einmal."},
    {"robot_token_stale", "Ihre Nachricht wurde nicht gesendet: Die Seite war zu lange geöffnet. Bitte laden Sie die Seite neu und senden Sie sie noch einmal."},
    {"mail_from", "Nachricht von:"},
    {"mail_subject", "Betreff:"},
    {"mail_email", "E-Mail:"},
    {"mail_message", "Nachricht:"},
    {"mail_host", "Host:"},
    {"mail_time", "Zeit:"},
    {"mail_consent", "Einwilligung:"},
    {"mail_consent_time", "Eingewilligt am:"},
    {"mail_yes", "ja"},
    {"mail_no", "nein"},
};
// clang-format on

} // namespace

TextTable GermanTexts() {
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
