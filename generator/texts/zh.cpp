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
    {"noscript", "发送此表单需要 JavaScript。请启用后重新加载页面。"},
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

TextTable ChineseTexts() {
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
