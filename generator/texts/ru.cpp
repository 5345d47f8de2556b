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

TextTable RussianTexts() {
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
