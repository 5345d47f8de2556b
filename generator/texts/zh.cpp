// SPDX-License-Identifier: MIT
// The form's texts in Chinese.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "发送给："},
    {"label_name", "您的姓名："},
    {"label_email", "您的电子邮箱："},
    {"label_subject", "主题："},
    {"label_message", "留言："},
    {"button_send", "发送"},
    {"choose", "请选择"},
    {"consent_link", "隐私政策"},
    {"script_needed", "发送此表单需要 JavaScript。如果此提示一直显示，请重新加载页面。"},
    {"token_retry", "表单尚未准备好发送，正在重试……"},
    {"sent_title", "邮件已发送"},
    {"sent_to", "邮件已发送至："},
    {"sent", "邮件已发送"},
    {"not_sent", "邮件未发送"},
    {"page_subject", "主题："},
    {"page_from", "发件人："},
    {"page_message", "留言："},
    {"error_title", "联系表单出错"},
    {"error_heading", "处理邮件时出错。"},
    {"errors_were", "错误："},
    {"empty_name", "“姓名”一栏为空"},
    {"empty_email", "“电子邮箱”一栏为空"},
    {"empty_subject", "“主题”一栏为空"},
    {"empty_message", "“留言”一栏为空"},
    {"field_empty", "{label}：请填写此项。"},
    {"field_not_email", "{label}：请填写电子邮箱地址，例如 name@example.com。"},
    {"field_not_url", "{label}：请填写以 http:// 或 https:// 开头的网址。"},
    {"field_not_number", "{label}：请填写数字。"},
    {"field_not_date", "{label}：请按“年-月-日”填写有效日期，例如 2025-03-31。"},
    {"field_not_tel", "{label}：请填写电话号码，只能包含数字、空格和 + - ( ) . /，共 3 到 40 个字符。"},
    {"field_not_choice", "{label}：请从给出的选项中选择一项。"},
    {"field_not_box", "{label}：此复选框只能勾选或留空。"},
    {"field_one_line", "{label}：请只填写一行。"},
    {"field_too_long", "{label}：内容过长，最多 {max} 个字符。"},
    {"consent_missing", "请勾选此框表示同意：{label}"},
    {"robot_too_fast", "您的留言未发送：打开页面后发送得太快。请稍等几秒后重新发送。"},
    {"robot_token_missing", "您的留言未发送：页面尚未准备好发送。请重新加载页面后再发送。"},
    {"robot_token_stale", "您的留言未发送：页面打开时间过长。请重新加载页面后再发送。"},
    {"robot_links", "您的留言未发送：其中的链接超过了此表单允许的数量（最多 {max} 个）。请删除部分网址后再发送。"},
    {"robot_links_none", "您的留言未发送：此表单不接受链接。请删除网址后再发送。"},
    {"robot_site", "您的留言未发送：它来自另一个网站的页面。此表单属于 {site}。请在该网站打开表单后再发送。"},
    {"files_label_one", "附加文件："},
    {"files_label_many", "附加文件（可多个）："},
    {"files_note_one", "一个文件，最大 {size}：{kinds}。"},
    {"files_note_many", "最多 {count} 个文件，每个最大 {size}：{kinds}。"},
    {"kind_pdf", "PDF 文件"},
    {"kind_jpeg", "JPEG 图片"},
    {"kind_png", "PNG 图片"},
    {"kind_gif", "GIF 图片"},
    {"kind_txt", "不含 NUL 字节的 UTF-8 文本"},
    {"kind_docx", "Word 文档"},
    {"kind_xlsx", "Excel 工作簿"},
    {"kind_odt", "OpenDocument 文本"},
    {"kind_ods", "OpenDocument 电子表格"},
    {"file_no_name", "（无名称）"},
    {"files_host_post", "文件超过了此服务器一次提交所能接收的大小（post_max_size = {limit}），表单内容均未送达；请发送较小的文件"},
    {"files_host_count", "此服务器一次提交最多接收 {limit} 个文件（max_file_uploads）；请减少文件数量"},
    {"files_malformed", "文件的送达方式与此表单的发送方式不符"},
    {"file_not_uploaded", "文件“{name}”不是通过此表单上传的"},
    {"file_host_size", "文件“{name}”超过了此服务器对单个文件的大小限制（upload_max_filesize = {limit}）"},
    {"file_form_size", "文件“{name}”超过了表单允许的大小"},
    {"file_partial", "文件“{name}”只收到了一部分，请重新发送"},
    {"file_host_no_folder", "无法接收文件“{name}”：此服务器没有用于上传的临时文件夹（upload_tmp_dir）"},
    {"file_host_unwritable", "无法接收文件“{name}”：此服务器无法将其写入临时文件夹"},
    {"file_host_stopped", "无法接收文件“{name}”：此服务器的一个 PHP 扩展中止了上传"},
    {"file_upload_error", "无法接收文件“{name}”（上传错误 {code}）"},
    {"file_too_many_one", "文件“{name}”超出数量：此表单最多接收 {count} 个文件"},
    {"file_too_many", "文件“{name}”超出数量：此表单最多接收 {count} 个文件"},
    {"file_wrong_kind", "文件“{name}”的类型不在此表单接收的范围内（{kinds}）"},
    {"file_too_large", "文件“{name}”超过 {size}，这是此表单对单个文件的上限"},
    {"file_not_kind", "文件“{name}”按名称应为{kind}，但其内容不符"},
    {"mail_from", "留言人："},
    {"mail_subject", "主题："},
    {"mail_email", "电子邮箱："},
    {"mail_message", "留言："},
    {"mail_host", "主机："},
    {"mail_time", "时间："},
    {"mail_consent", "同意："},
    {"mail_consent_time", "同意时间："},
    {"mail_yes", "是"},
    {"mail_no", "否"},
};
// clang-format on

} // namespace

// Hands out the Chinese table, which has the same keys in the same order as the Polish and
// Portuguese tables. Its texts use full-width punctuation, so labels end in "：" rather than ":".
// The sent_to text has no trailing space, unlike the Polish and Portuguese versions, which end in
// a colon followed by a space. Placeholders such as {label}, {max} and {site} stay in braces amid
// the Chinese text, with spaces around them only where the sentence puts them.
TextTable ChineseTexts() {
    // file_too_many_one and file_too_many carry the same wording here, yet both keys are kept, so
    // a lookup of either one finds an entry. std::size keeps the count in step with the array. The
    // array's static storage duration keeps whatever the TextTable refers to valid for the whole
    // run.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
