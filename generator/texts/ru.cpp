// SPDX-License-Identifier: MIT
// The form's texts in Russian.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "Кому:"},
    {"label_name", "Ваше имя:"},
    {"label_email", "Ваш адрес эл. почты:"},
    {"label_subject", "Тема:"},
    {"label_message", "Сообщение:"},
    {"button_send", "Отправить"},
    {"choose", "Выберите"},
    {"consent_link", "Политика конфиденциальности"},
    {"noscript", "Для отправки этой формы нужен JavaScript. Включите его и обновите страницу."},
    {"token_retry", "Форма ещё не готова к отправке. Пробуем снова…"},
    {"sent_title", "Письмо отправлено"},
    {"sent_to", "Письмо отправлено на адрес: "},
    {"sent", "Письмо отправлено"},
    {"not_sent", "Письмо не отправлено"},
    {"page_subject", "Тема:"},
    {"page_from", "От:"},
    {"page_message", "Сообщение:"},
    {"page_files", "Файлы:"},
    {"error_title", "Ошибка формы обратной связи"},
    {"error_heading", "При обработке письма произошла ошибка."},
    {"errors_were", "Ошибки:"},
    {"empty_name", "Поле «Имя» не заполнено"},
    {"empty_email", "Поле «Эл. почта» не заполнено"},
    {"empty_subject", "Поле «Тема» не заполнено"},
    {"empty_message", "Поле «Сообщение» не заполнено"},
    {"field_empty", "{label}: заполните это поле."},
    {"field_not_email", "{label}: укажите адрес электронной почты, например name@example.com."},
    {"field_not_url", "{label}: укажите веб-адрес, начинающийся с http:// или https://."},
    {"field_url_no_scheme", "{label}: укажите веб-адрес полностью, начиная с http:// или https://."},
    {"field_url_scheme", "{label}: принимаются только адреса, начинающиеся с http:// или https://."},
    {"field_url_no_host", "{label}: в веб-адресе нет имени сайта после http:// или https://."},
    {"field_url_blank", "{label}: в веб-адресе не может быть пробелов; уберите их."},
    {"field_not_number", "{label}: укажите число."},
    {"field_not_date", "{label}: укажите существующую дату в виде год-месяц-день, например 2025-03-31."},
    {"field_not_tel", "{label}: укажите номер телефона: только цифры, пробелы и + - ( ) . /, от 3 до 40 символов."},
    {"field_not_choice", "{label}: выберите один из предложенных вариантов."},
    {"field_not_box", "{label}: этот флажок можно только отметить или оставить пустым."},
    {"field_one_line", "{label}: напишите всё в одну строку."},
    {"field_too_long", "{label}: слишком длинный текст; не более {max} символов."},
    {"consent_missing", "Отметьте флажок, чтобы дать согласие: {label}"},
    {"robot_too_fast", "Ваше сообщение не отправлено: оно пришло слишком быстро после открытия страницы. Подождите несколько секунд и отправьте его снова."},
    {"robot_token_missing", "Ваше сообщение не отправлено: страница не была готова к отправке. Обновите страницу и отправьте сообщение снова."},
    {"robot_token_stale", "Ваше сообщение не отправлено: страница была открыта слишком долго. Обновите страницу и отправьте сообщение снова."},
    {"files_label_one", "Прикрепить файл:"},
    {"files_label_many", "Прикрепить файлы:"},
    {"files_note_one", "Один файл размером не более {size}: {kinds}."},
    {"files_note_many", "До {count} файлов, каждый размером не более {size}: {kinds}."},
    {"kind_pdf", "файл PDF"},
    {"kind_jpeg", "изображение JPEG"},
    {"kind_png", "изображение PNG"},
    {"kind_gif", "изображение GIF"},
    {"kind_txt", "текст в UTF-8 без байтов NUL"},
    {"kind_docx", "документ Word"},
    {"kind_xlsx", "книга Excel"},
    {"kind_odt", "текст OpenDocument"},
    {"kind_ods", "таблица OpenDocument"},
    {"file_no_name", "(без имени)"},
    {"files_host_post", "Файлы больше, чем этот сервер принимает за одну отправку (post_max_size = {limit}), поэтому из формы ничего не пришло; отправьте файлы меньшего размера"},
    {"files_host_count", "Наибольшее число файлов за одну отправку на этом сервере: {limit} (max_file_uploads); отправьте меньше файлов"},
    {"files_malformed", "Файлы пришли не в том виде, в каком их отправляет эта форма"},
    {"files_malformed_body", "Данные формы пришли не в том виде, в каком их отправляет форма, поэтому ничего не удалось прочитать; отправьте её ещё раз"},
    {"files_host_off", "Этот сервер не принимает файлы (в его PHP выключен file_uploads), поэтому файлы не дошли; отправьте сообщение без них"},
    {"files_host_dropped", "Файлы не дошли: PHP этого сервера отбросил их; отправьте сообщение ещё раз или без них"},
    {"files_text_again", "Ваш текст, чтобы скопировать его, прежде чем вернуться:"},
    {"file_not_uploaded", "Файл «{name}» не был загружен через эту форму"},
    {"file_host_size", "Файл «{name}» больше, чем этот сервер принимает для одного файла (upload_max_filesize = {limit})"},
    {"file_form_size", "Файл «{name}» больше, чем позволяет форма"},
    {"file_partial", "Файл «{name}» пришёл не полностью; отправьте его ещё раз"},
    {"file_host_no_folder", "Не удалось принять файл «{name}»: у этого сервера нет временной папки для загрузок (upload_tmp_dir)"},
    {"file_host_unwritable", "Не удалось принять файл «{name}»: этот сервер не смог записать его во временную папку"},
    {"file_host_stopped", "Не удалось принять файл «{name}»: расширение PHP на этом сервере остановило загрузку"},
    {"file_upload_error", "Не удалось принять файл «{name}» (ошибка загрузки {code})"},
    {"file_too_many_one", "Файл «{name}» лишний: форма принимает не более {count} файла"},
    {"file_too_many", "Файл «{name}» лишний: наибольшее число файлов в этой форме — {count}"},
    {"file_wrong_kind", "Файл «{name}» имеет тип, который форма не принимает (допустимы: {kinds})"},
    {"file_too_large", "Файл «{name}» больше {size}, а это предел формы для одного файла"},
    {"file_not_kind", "Судя по имени, файл «{name}» — это {kind}, но его содержимое этому не соответствует"},
    {"mail_from", "Сообщение от:"},
    {"mail_subject", "Тема:"},
    {"mail_email", "Эл. почта:"},
    {"mail_message", "Сообщение:"},
    {"mail_host", "Хост:"},
    {"mail_time", "Время:"},
    {"mail_consent", "Согласие:"},
    {"mail_consent_time", "Согласие дано:"},
    {"mail_yes", "да"},
    {"mail_no", "нет"},
};
// clang-format on

} // namespace

// Hands out the Russian table. Its key set differs from the Polish, Portuguese and Chinese ones.
// The JavaScript notice is stored under noscript rather than script_needed, and there are no
// robot_links, robot_links_none or robot_site texts. It adds page_files, and four field_url_*
// texts that tell apart a missing scheme, a wrong scheme, a missing host and blanks in the
// address. It also adds files_malformed_body, files_host_off, files_host_dropped and
// files_text_again. Code looking up keys therefore can't count on one table's keys being in
// another.
TextTable RussianTexts() {
    // std::size takes the count from the array's type, so the table always spans every line of
    // kEntries. Because kEntries is in an unnamed namespace it does not clash with the same-named
    // arrays of the other languages. As a constexpr array at namespace scope it lives for the
    // whole program, so the returned table never refers to freed storage. Placeholders such as
    // {label}, {name} and {limit} are kept verbatim inside the guillemets and sentences.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
