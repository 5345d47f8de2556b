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
    {"script_needed", "Dieses Formular braucht JavaScript zum Senden. Wenn dieser Hinweis bleibt, laden Sie die Seite bitte neu."},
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
    {"robot_links", "Ihre Nachricht wurde nicht gesendet: Sie enthält mehr Links, als dieses Formular annimmt (höchstens {max}). Bitte entfernen Sie einige Webadressen und senden Sie sie noch einmal."},
    {"robot_links_none", "Ihre Nachricht wurde nicht gesendet: Dieses Formular nimmt keine Links an. Bitte entfernen Sie die Webadressen und senden Sie sie noch einmal."},
    {"robot_site", "Ihre Nachricht wurde nicht gesendet: Sie kam von einer Seite einer anderen Website. Dieses Formular gehört zu {site}. Bitte öffnen Sie es dort und senden Sie Ihre Nachricht noch einmal."},
    {"files_label_one", "Datei anhängen:"},
    {"files_label_many", "Dateien anhängen:"},
    {"files_note_one", "Eine Datei mit höchstens {size}: {kinds}."},
    {"files_note_many", "Bis zu {count} Dateien mit je höchstens {size}: {kinds}."},
    {"kind_pdf", "eine PDF-Datei"},
    {"kind_jpeg", "ein JPEG-Bild"},
    {"kind_png", "ein PNG-Bild"},
    {"kind_gif", "ein GIF-Bild"},
    {"kind_txt", "UTF-8-Text ohne NUL-Bytes"},
    {"kind_docx", "ein Word-Dokument"},
    {"kind_xlsx", "eine Excel-Arbeitsmappe"},
    {"kind_odt", "ein OpenDocument-Text"},
    {"kind_ods", "eine OpenDocument-Tabelle"},
    {"file_no_name", "(ohne Namen)"},
    {"files_host_post", "Die Dateien waren größer, als dieser Server auf einmal annimmt (post_max_size = {limit}), deshalb ist nichts vom Formular angekommen; bitte senden Sie kleinere Dateien"},
    {"files_host_count", "Dieser Server nimmt höchstens {limit} Dateien auf einmal an (max_file_uploads); bitte senden Sie weniger Dateien"},
    {"files_malformed", "Die Dateien kamen nicht so an, wie dieses Formular sie sendet"},
    {"file_not_uploaded", "Die Datei „{name}“ wurde nicht mit diesem Formular hochgeladen"},
    {"file_host_size", "Die Datei „{name}“ ist größer, als dieser Server für eine Datei annimmt (upload_max_filesize = {limit})"},
    {"file_form_size", "Die Datei „{name}“ ist größer, als das Formular erlaubt"},
    {"file_partial", "Die Datei „{name}“ kam nur teilweise an; bitte senden Sie sie noch einmal"},
    {"file_host_no_folder", "Die Datei „{name}“ konnte nicht angenommen werden: Dieser Server hat keinen temporären Ordner für Uploads (upload_tmp_dir)"},
    {"file_host_unwritable", "Die Datei „{name}“ konnte nicht angenommen werden: Dieser Server konnte sie nicht in seinen temporären Ordner schreiben"},
    {"file_host_stopped", "Die Datei „{name}“ konnte nicht angenommen werden: Eine PHP-Erweiterung dieses Servers hat den Upload abgebrochen"},
    {"file_upload_error", "Die Datei „{name}“ konnte nicht angenommen werden (Upload-Fehler {code})"},
    {"file_too_many_one", "Die Datei „{name}“ ist eine zu viel: Das Formular nimmt höchstens {count} Datei an"},
    {"file_too_many", "Die Datei „{name}“ ist eine zu viel: Das Formular nimmt höchstens {count} Dateien an"},
    {"file_wrong_kind", "Die Datei „{name}“ hat keinen Dateityp, den das Formular annimmt ({kinds})"},
    {"file_too_large", "Die Datei „{name}“ ist größer als {size}; mehr nimmt das Formular für eine Datei nicht an"},
    {"file_not_kind", "Die Datei „{name}“ ist dem Namen nach {kind}, dem Inhalt nach aber nicht"},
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

// Returns the German entries as a pointer and a count. The array has static storage, so the
// pointers stay valid for the whole program, and std::size counts any entry added later. Each key
// must match an English key exactly, because a lookup compares the whole key string and a key
// spelled differently is simply never found. Placeholders keep their English names in braces, for
// example {count} in the files_note_many text, so that WithValues fills them. Singular and plural
// come from separate keys, such as file_too_many_one and file_too_many, not from the table.
TextTable GermanTexts() {
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
