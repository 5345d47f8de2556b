// SPDX-License-Identifier: MIT
// The form's texts in Arabic.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "إرسال إلى:"},
    {"label_name", "اسمك:"},
    {"label_email", "بريدك الإلكتروني:"},
    {"label_subject", "الموضوع:"},
    {"label_message", "الرسالة:"},
    {"button_send", "إرسال"},
    {"choose", "اختر"},
    {"consent_link", "سياسة الخصوصية"},
    {"noscript", "يحتاج هذا النموذج إلى JavaScript لإرساله. يُرجى تفعيله ثم إعادة تحميل الصفحة."},
    {"token_retry", "النموذج غير جاهز للإرسال بعد. جارٍ إعادة المحاولة…"},
    {"sent_title", "تم إرسال البريد"},
    {"sent_to", "تم إرسال البريد إلى: "},
    {"sent", "تم إرسال البريد"},
    {"not_sent", "لم يتم إرسال البريد"},
    {"page_subject", "الموضوع:"},
    {"page_from", "من:"},
    {"page_message", "الرسالة:"},
    {"error_title", "خطأ في نموذج الاتصال"},
    {"error_heading", "حدث خطأ أثناء معالجة البريد."},
    {"errors_were", "الأخطاء:"},
    {"empty_name", "حقل «الاسم» فارغ"},
    {"empty_email", "حقل «البريد الإلكتروني» فارغ"},
    {"empty_subject", "حقل «الموضوع» فارغ"},
    {"empty_message", "حقل «الرسالة» فارغ"},
    {"field_empty", "{label}: يُرجى ملء هذا الحقل."},
    {"field_not_email", "{label}: يُرجى كتابة عنوان بريد إلكتروني، مثل name@example.com."},
    {"field_not_url", "{label}: يُرجى كتابة عنوان ويب يبدأ بـ http:// أو https://."},
    {"field_not_number", "{label}: يُرجى كتابة رقم."},
    {"field_not_date", "{label}: يُرجى كتابة تاريخ صحيح بصيغة سنة-شهر-يوم، مثل 2025-03-31."},
    {"field_not_tel", "{label}: يُرجى كتابة رقم هاتف: أرقام ومسافات و + - ( ) . / فقط، من 3 إلى 40 حرفًا."},
    {"field_not_choice", "{label}: يُرجى اختيار أحد الخيارات المعروضة."},
    {"field_not_box", "{label}: يمكن تحديد هذا المربع أو تركه فارغًا فقط."},
    {"field_one_line", "{label}: يُرجى الكتابة في سطر واحد."},
    {"field_too_long", "{label}: النص طويل جدًا؛ الحد الأقصى {max} حرفًا."},
    {"consent_missing", "يُرجى تحديد المربع للموافقة: {label}"},
    {"robot_too_fast", "لم تُرسَل رسالتك: وصلت بسرعة كبيرة بعد فتح الصفحة. يُرجى الانتظار بضع ثوانٍ ثم إرسالها مرة أخرى."},
    {"robot_token_missing", "لم تُرسَل رسالتك: لم تكن الصفحة جاهزة لإرسالها. يُرجى إعادة تحميل الصفحة ثم إرسالها مرة أخرى."},
    {"robot_token_stale", "لم تُرسَل رسالتك: بقيت الصفحة مفتوحة مدة طويلة. يُرجى إعادة تحميل الصفحة ثم إرسالها مرة أخرى."},
    {"mail_from", "رسالة من:"},
    {"mail_subject", "الموضوع:"},
    {"mail_email", "البريد الإلكتروني:"},
    {"mail_message", "الرسالة:"},
    {"mail_host", "المضيف:"},
    {"mail_time", "الوقت:"},
    {"mail_consent", "الموافقة:"},
    {"mail_consent_time", "وقت الموافقة:"},
    {"mail_yes", "نعم"},
    {"mail_no", "لا"},
};
// clang-format on

} // namespace

TextTable ArabicTexts() {
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
