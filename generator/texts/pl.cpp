// SPDX-License-Identifier: MIT
// The form's texts in Polish.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "Wyślij do:"},
    {"label_name", "Imię i nazwisko:"},
    {"label_email", "Adres e-mail:"},
    {"label_subject", "Temat:"},
    {"label_message", "Wiadomość:"},
    {"button_send", "Wyślij"},
    {"choose", "Wybierz"},
    {"consent_link", "Polityka prywatności"},
    {"script_needed", "Do wysłania tego formularza potrzebny jest JavaScript. Jeśli ten komunikat nie znika, wczytaj stronę ponownie."},
    {"token_retry", "Formularz nie jest jeszcze gotowy do wysłania. Ponawiam próbę…"},
    {"sent_title", "Wiadomość wysłana"},
    {"sent_to", "Wiadomość została wysłana do: "},
    {"sent", "Wiadomość została wysłana"},
    {"not_sent", "Wiadomość nie została wysłana"},
    {"page_subject", "Temat:"},
    {"page_from", "Od:"},
    {"page_message", "Wiadomość:"},
    {"error_title", "Błąd formularza kontaktowego"},
    {"error_heading", "Podczas przetwarzania wiadomości wystąpił błąd."},
    {"errors_were", "Błędy:"},
    {"empty_name", "Pole „Imię i nazwisko” jest puste"},
    {"empty_email", "Pole „Adres e-mail” jest puste"},
    {"empty_subject", "Pole „Temat” jest puste"},
    {"empty_message", "Pole „Wiadomość” jest puste"},
    {"field_empty", "{label}: wypełnij to pole."},
    {"field_not_email", "{label}: podaj adres e-mail, na przykład imie@example.com."},
    {"field_not_url", "{label}: podaj adres strony zaczynający się od http:// lub https://."},
    {"field_not_number", "{label}: podaj liczbę."},
    {"field_not_date", "{label}: podaj prawdziwą datę w postaci rok-miesiąc-dzień, na przykład 2025-03-31."},
    {"field_not_tel", "{label}: podaj numer telefonu: tylko cyfry, spacje i + - ( ) . /, od 3 do 40 znaków."},
    {"field_not_choice", "{label}: wybierz jedną z podanych możliwości."},
    {"field_not_box", "{label}: to pole można tylko zaznaczyć albo zostawić puste."},
    {"field_one_line", "{label}: wpisz wszystko w jednym wierszu."},
    {"field_too_long", "{label}: tekst jest za długi; najwyżej {max} znaków."},
    {"consent_missing", "Zaznacz pole, aby wyrazić zgodę: {label}"},
    {"robot_too_fast", "Wiadomość nie została wysłana: przyszła zbyt szybko po otwarciu strony. Odczekaj kilka sekund i wyślij ją ponownie."},
    {"robot_token_missing", "Wiadomość nie została wysłana: strona nie była gotowa do jej wysłania. Wczytaj stronę ponownie i wyślij wiadomość jeszcze raz."},
    {"robot_token_stale", "Wiadomość nie została wysłana: strona była otwarta zbyt długo. Wczytaj stronę ponownie i wyślij wiadomość jeszcze raz."},
    {"robot_links", "Wiadomość nie została wysłana: zawiera więcej linków, niż przyjmuje ten formularz (najwyżej {max}). Usuń część adresów stron i wyślij wiadomość jeszcze raz."},
    {"robot_links_none", "Wiadomość nie została wysłana: ten formularz nie przyjmuje linków. Usuń adresy stron i wyślij wiadomość jeszcze raz."},
    {"robot_site", "Wiadomość nie została wysłana: przyszła ze strony innej witryny. Ten formularz należy do {site}. Otwórz go tam i wyślij wiadomość jeszcze raz."},
    {"files_label_one", "Załącz plik:"},
    {"files_label_many", "Załącz pliki:"},
    {"files_note_one", "Jeden plik o rozmiarze najwyżej {size}: {kinds}."},
    {"files_note_many", "Do {count} plików, każdy o rozmiarze najwyżej {size}: {kinds}."},
    {"kind_pdf", "plik PDF"},
    {"kind_jpeg", "obraz JPEG"},
    {"kind_png", "obraz PNG"},
    {"kind_gif", "obraz GIF"},
    {"kind_txt", "tekst UTF-8 bez bajtów NUL"},
    {"kind_docx", "dokument Word"},
    {"kind_xlsx", "skoroszyt Excel"},
    {"kind_odt", "tekst OpenDocument"},
    {"kind_ods", "arkusz kalkulacyjny OpenDocument"},
    {"file_no_name", "(bez nazwy)"},
    {"files_host_post", "Pliki były większe, niż ten serwer przyjmuje naraz (post_max_size = {limit}), więc nic z formularza nie dotarło; wyślij mniejsze pliki"},
    {"files_host_count", "Limit plików wysyłanych naraz na tym serwerze: {limit} (max_file_uploads); wyślij mniej plików"},
    {"files_malformed", "Pliki nie dotarły w takiej postaci, w jakiej wysyła je ten formularz"},
    {"file_not_uploaded", "Plik „{name}” nie został przesłany przez ten formularz"},
    {"file_host_size", "Plik „{name}” jest większy, niż ten serwer przyjmuje dla jednego pliku (upload_max_filesize = {limit})"},
    {"file_form_size", "Plik „{name}” jest większy, niż pozwala formularz"},
    {"file_partial", "Plik „{name}” dotarł tylko częściowo; wyślij go ponownie"},
    {"file_host_no_folder", "Nie udało się przyjąć pliku „{name}”: ten serwer nie ma folderu tymczasowego na przesyłane pliki (upload_tmp_dir)"},
    {"file_host_unwritable", "Nie udało się przyjąć pliku „{name}”: ten serwer nie mógł zapisać go w swoim folderze tymczasowym"},
    {"file_host_stopped", "Nie udało się przyjąć pliku „{name}”: rozszerzenie PHP tego serwera przerwało przesyłanie"},
    {"file_upload_error", "Nie udało się przyjąć pliku „{name}” (błąd przesyłania {code})"},
    {"file_too_many_one", "Plik „{name}” jest o jeden za dużo: formularz przyjmuje najwyżej {count} plik"},
    {"file_too_many", "Plik „{name}” jest o jeden za dużo: limit plików w tym formularzu to {count}"},
    {"file_wrong_kind", "Plik „{name}” ma typ, którego formularz nie przyjmuje (dozwolone: {kinds})"},
    {"file_too_large", "Plik „{name}” jest większy niż {size}, czyli limit formularza dla jednego pliku"},
    {"file_not_kind", "Plik „{name}” według nazwy to {kind}, ale jego zawartość temu nie odpowiada"},
    {"mail_from", "Wiadomość od:"},
    {"mail_subject", "Temat:"},
    {"mail_email", "E-mail:"},
    {"mail_message", "Wiadomość:"},
    {"mail_host", "Host:"},
    {"mail_time", "Czas:"},
    {"mail_consent", "Zgoda:"},
    {"mail_consent_time", "Zgoda wyrażona:"},
    {"mail_yes", "tak"},
    {"mail_no", "nie"},
};
// clang-format on

} // namespace

// Hands out the Polish table. Each TextEntry pairs a key with its text. Texts such as
// field_too_long and robot_site hold brace placeholders like {label}, {max} and {site}, and the
// table keeps them exactly as written. Pairs such as files_label_one/files_label_many and
// file_too_many_one/file_too_many hold separate wording for one file and for several. The key set
// is not the same in every language: this table has script_needed and the robot_links/robot_site
// texts, while the Russian table uses noscript and has keys of its own. A key found here can't be
// assumed present in another table.
TextTable PolishTexts() {
    // std::size counts kEntries from the array's type at compile time, so adding or removing a
    // line above needs no other edit. kEntries sits in an unnamed namespace, which gives it
    // internal linkage, so each language file can have an array of the same name without a clash
    // at link time. As a namespace-scope constexpr array it has static storage duration. Anything
    // the returned TextTable keeps referring to therefore stays valid for the whole run, and every
    // call hands out the same entries.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
