// SPDX-License-Identifier: MIT
// The form's texts in Japanese.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "送信先："},
    {"label_name", "お名前："},
    {"label_email", "メールアドレス："},
    {"label_subject", "件名："},
    {"label_message", "メッセージ："},
    {"button_send", "送信"},
    {"choose", "選択してください"},
    {"consent_link", "プライバシーポリシー"},
    {"script_needed", "このフォームの送信には JavaScript が必要です。この表示が消えない場合は、ページを再読み込みしてください。"},
    {"token_retry", "フォームの送信準備ができていません。再試行しています…"},
    {"sent_title", "送信しました"},
    {"sent_to", "メールを送信しました。送信先："},
    {"sent", "メールを送信しました"},
    {"not_sent", "メールは送信されませんでした"},
    {"page_subject", "件名："},
    {"page_from", "差出人："},
    {"page_message", "メッセージ："},
    {"error_title", "お問い合わせフォームのエラー"},
    {"error_heading", "メールの処理中にエラーが発生しました。"},
    {"errors_were", "エラー内容："},
    {"empty_name", "お名前が入力されていません"},
    {"empty_email", "メールアドレスが入力されていません"},
    {"empty_subject", "件名が入力されていません"},
    {"empty_message", "メッセージが入力されていません"},
    {"field_empty", "「{label}」を入力してください。"},
    {"field_not_email", "「{label}」にはメールアドレス（例：name@example.com）を入力してください。"},
    {"field_not_url", "「{label}」には http:// または https:// で始まるウェブアドレスを入力してください。"},
    {"field_not_number", "「{label}」には数値を入力してください。"},
    {"field_not_date", "「{label}」には正しい日付を 年-月-日 の形（例：2025-03-31）で入力してください。"},
    {"field_not_tel", "「{label}」には電話番号を入力してください（数字、スペース、+ - ( ) . / のみ、3～40 文字）。"},
    {"field_not_choice", "「{label}」は選択肢の中から一つ選んでください。"},
    {"field_not_box", "「{label}」は、チェックを入れるか空欄のままにしてください。"},
    {"field_one_line", "「{label}」は 1 行で入力してください。"},
    {"field_too_long", "「{label}」が長すぎます（{max} 文字まで）。"},
    {"consent_missing", "同意する場合はチェックを入れてください：{label}"},
    {"robot_too_fast", "メッセージは送信されませんでした。ページを開いてから送信までが早すぎました。数秒待ってから、もう一度送信してください。"},
    {"robot_token_missing", "メッセージは送信されませんでした。ページの送信準備ができていませんでした。ページを再読み込みして、もう一度送信してください。"},
    {"robot_token_stale", "メッセージは送信されませんでした。ページが長い時間開いたままでした。ページを再読み込みして、もう一度送信してください。"},
    {"robot_links", "メッセージは送信されませんでした。このフォームで使えるリンクの数（最大 {max} 件）を超えています。Web アドレスをいくつか削除して、もう一度送信してください。"},
    {"robot_links_none", "メッセージは送信されませんでした。このフォームではリンクを使えません。Web アドレスを削除して、もう一度送信してください。"},
    {"robot_site", "メッセージは送信されませんでした。別のサイトのページから送信されました。このフォームは {site} のものです。そちらでフォームを開いて、もう一度送信してください。"},
    {"files_label_one", "ファイルを添付："},
    {"files_label_many", "ファイルを添付（複数可）："},
    {"files_note_one", "ファイル 1 つ、{size} まで：{kinds}。"},
    {"files_note_many", "ファイル {count} 個まで、1 つあたり {size} まで：{kinds}。"},
    {"kind_pdf", "PDF ファイル"},
    {"kind_jpeg", "JPEG 画像"},
    {"kind_png", "PNG 画像"},
    {"kind_gif", "GIF 画像"},
    {"kind_txt", "NUL バイトを含まない UTF-8 テキスト"},
    {"kind_docx", "Word 文書"},
    {"kind_xlsx", "Excel ブック"},
    {"kind_odt", "OpenDocument テキスト"},
    {"kind_ods", "OpenDocument スプレッドシート"},
    {"file_no_name", "（名前なし）"},
    {"files_host_post", "ファイルが、このサーバーが 1 回の送信で受け付ける大きさを超えていたため（post_max_size = {limit}）、フォームの内容は何も届きませんでした。もっと小さいファイルを送信してください"},
    {"files_host_count", "このサーバーが 1 回の送信で受け付けるファイルは {limit} 個までです（max_file_uploads）。ファイルの数を減らして送信してください"},
    {"files_malformed", "ファイルがこのフォームの送信する形で届きませんでした"},
    {"file_not_uploaded", "ファイル「{name}」はこのフォームからアップロードされたものではありません"},
    {"file_host_size", "ファイル「{name}」は、このサーバーが 1 ファイルに受け付ける大きさを超えています（upload_max_filesize = {limit}）"},
    {"file_form_size", "ファイル「{name}」はフォームで許される大きさを超えています"},
    {"file_partial", "ファイル「{name}」は一部しか届きませんでした。もう一度送信してください"},
    {"file_host_no_folder", "ファイル「{name}」を受け取れませんでした。このサーバーにはアップロード用の一時フォルダーがありません（upload_tmp_dir）"},
    {"file_host_unwritable", "ファイル「{name}」を受け取れませんでした。このサーバーが一時フォルダーに書き込めませんでした"},
    {"file_host_stopped", "ファイル「{name}」を受け取れませんでした。このサーバーの PHP 拡張がアップロードを中止しました"},
    {"file_upload_error", "ファイル「{name}」を受け取れませんでした（アップロードエラー {code}）"},
    {"file_too_many_one", "ファイル「{name}」は多すぎます。このフォームで送れるファイルは {count} 個までです"},
    {"file_too_many", "ファイル「{name}」は多すぎます。このフォームで送れるファイルは {count} 個までです"},
    {"file_wrong_kind", "ファイル「{name}」はこのフォームで受け付けない種類です（受け付けるのは {kinds}）"},
    {"file_too_large", "ファイル「{name}」は、このフォームの 1 ファイルあたりの上限 {size} を超えています"},
    {"file_not_kind", "ファイル「{name}」は名前からすると{kind}ですが、中身がそうではありません"},
    {"mail_from", "差出人："},
    {"mail_subject", "件名："},
    {"mail_email", "メール："},
    {"mail_message", "メッセージ："},
    {"mail_host", "ホスト："},
    {"mail_time", "日時："},
    {"mail_consent", "同意："},
    {"mail_consent_time", "同意日時："},
    {"mail_yes", "はい"},
    {"mail_no", "いいえ"},
};
// clang-format on

} // namespace

// Returns the Japanese table as the start of its own kEntries plus its element count. The keys
// match the English table in spelling and order. The labels end in a full-width colon with no
// trailing space, and that includes sent_to. Any text appended after sent_to therefore follows the
// colon directly, unlike in the other tables, where a space comes first. Both file_too_many_one
// and file_too_many read the same here.
TextTable JapaneseTexts() {
    // std::size counts the array's 81 entries at compile time, and the array name decays to a
    // pointer to its first TextEntry. Placeholders sit inside Japanese quotation marks with no
    // spaces around them, as in 「{label}」 or 名前からすると{kind}ですが. Whatever replaces them is joined
    // straight to the neighbouring characters. The array lives for the whole run, so the start
    // returned stays valid and is the same on every call.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
