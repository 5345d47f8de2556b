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
    {"script_needed", "يحتاج هذا النموذج إلى JavaScript لإرساله. إذا بقيت هذه الرسالة ظاهرة، يُرجى إعادة تحميل الصفحة."},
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
    {"robot_links", "لم تُرسَل رسالتك: تحتوي على روابط أكثر مما يقبله هذا النموذج (بحد أقصى {max}). يُرجى حذف بعض عناوين الويب ثم إرسالها مرة أخرى."},
    {"robot_links_none", "لم تُرسَل رسالتك: لا يقبل هذا النموذج أي روابط. يُرجى حذف عناوين الويب ثم إرسالها مرة أخرى."},
    {"robot_site", "لم تُرسَل رسالتك: أُرسلت من صفحة موقع آخر. هذا النموذج تابع لـ {site}. يُرجى فتحه هناك ثم إرسال رسالتك مرة أخرى."},
    {"files_label_one", "إرفاق ملف:"},
    {"files_label_many", "إرفاق ملفات:"},
    {"files_note_one", "ملف واحد بحجم {size} على الأكثر: {kinds}."},
    {"files_note_many", "ما يصل إلى {count} من الملفات، حجم كل منها {size} على الأكثر: {kinds}."},
    {"kind_pdf", "ملف PDF"},
    {"kind_jpeg", "صورة JPEG"},
    {"kind_png", "صورة PNG"},
    {"kind_gif", "صورة GIF"},
    {"kind_txt", "نص UTF-8 بلا بايتات NUL"},
    {"kind_docx", "مستند Word"},
    {"kind_xlsx", "مصنف Excel"},
    {"kind_odt", "نص OpenDocument"},
    {"kind_ods", "جدول بيانات OpenDocument"},
    {"file_no_name", "(بلا اسم)"},
    {"files_host_post", "كانت الملفات أكبر مما يقبله هذا الخادم في إرسال واحد (post_max_size = {limit})، فلم يصل شيء من النموذج؛ يُرجى إرسال ملفات أصغر"},
    {"files_host_count", "يقبل هذا الخادم في الإرسال الواحد ما يصل إلى {limit} من الملفات (max_file_uploads)؛ يُرجى إرسال ملفات أقل"},
    {"files_malformed", "لم تصل الملفات بالشكل الذي يرسلها به هذا النموذج"},
    {"file_not_uploaded", "الملف «{name}» لم يُرفع عبر هذا النموذج"},
    {"file_host_size", "الملف «{name}» أكبر مما يقبله هذا الخادم للملف الواحد (upload_max_filesize = {limit})"},
    {"file_form_size", "الملف «{name}» أكبر مما يسمح به النموذج"},
    {"file_partial", "وصل الملف «{name}» ناقصًا؛ يُرجى إرساله مرة أخرى"},
    {"file_host_no_folder", "تعذّر استلام الملف «{name}»: لا يوجد على هذا الخادم مجلد مؤقت للملفات المرفوعة (upload_tmp_dir)"},
    {"file_host_unwritable", "تعذّر استلام الملف «{name}»: لم يتمكن هذا الخادم من كتابته في مجلده المؤقت"},
    {"file_host_stopped", "تعذّر استلام الملف «{name}»: أوقفت إحدى إضافات PHP على هذا الخادم عملية الرفع"},
    {"file_upload_error", "تعذّر استلام الملف «{name}» (خطأ في الرفع {code})"},
    {"file_too_many_one", "الملف «{name}» زائد عن العدد: الحد الأقصى لعدد الملفات في النموذج {count}"},
    {"file_too_many", "الملف «{name}» زائد عن العدد: الحد الأقصى لعدد الملفات في النموذج {count}"},
    {"file_wrong_kind", "الملف «{name}» من نوع لا يقبله النموذج (الأنواع المقبولة: {kinds})"},
    {"file_too_large", "الملف «{name}» أكبر من {size}، وهو الحد الأقصى الذي يقبله النموذج للملف الواحد"},
    {"file_not_kind", "الملف «{name}» بحسب اسمه {kind}، لكن محتواه لا يطابق ذلك"},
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

// Returns the Arabic entries as a pointer and a count, with the count taken from the array by
// std::size so added entries are counted without further change. The array is constexpr at
// namespace scope, so its strings outlive every table that points at it. Its keys are the same
// ones the English texts use, and the braced placeholders such as {label}, {name} and {limit} stay
// in Latin letters so WithValues can find them inside the right-to-left text. The table itself
// carries no writing direction; that is the RightToLeft flag of a Language.
TextTable ArabicTexts() {
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
