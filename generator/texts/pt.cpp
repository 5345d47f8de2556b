// SPDX-License-Identifier: MIT
// The form's texts in Portuguese.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "Enviar para:"},
    {"label_name", "Nome:"},
    {"label_email", "Endereço de e-mail:"},
    {"label_subject", "Assunto:"},
    {"label_message", "Mensagem:"},
    {"button_send", "Enviar"},
    {"choose", "Escolha uma opção"},
    {"consent_link", "Política de privacidade"},
    {"script_needed", "Este formulário precisa de JavaScript para ser enviado. Se este aviso não desaparecer, recarregue a página."},
    {"token_retry", "O formulário ainda não está pronto para ser enviado. Nova tentativa…"},
    {"sent_title", "E-mail enviado"},
    {"sent_to", "O e-mail foi enviado para: "},
    {"sent", "O e-mail foi enviado"},
    {"not_sent", "O e-mail não foi enviado"},
    {"page_subject", "Assunto:"},
    {"page_from", "De:"},
    {"page_message", "Mensagem:"},
    {"error_title", "Erro no formulário de contato"},
    {"error_heading", "Ocorreu um erro ao processar o e-mail."},
    {"errors_were", "Erros:"},
    {"empty_name", "O campo “Nome” está vazio"},
    {"empty_email", "O campo “E-mail” está vazio"},
    {"empty_subject", "O campo “Assunto” está vazio"},
    {"empty_message", "O campo “Mensagem” está vazio"},
    {"field_empty", "{label}: preencha este campo."},
    {"field_not_email", "{label}: indique um endereço de e-mail, por exemplo nome@example.com."},
    {"field_not_url", "{label}: indique um endereço web que comece com http:// ou https://."},
    {"field_not_number", "{label}: indique um número."},
    {"field_not_date", "{label}: indique uma data válida no formato ano-mês-dia, por exemplo 2025-03-31."},
    {"field_not_tel", "{label}: indique um número de telefone: apenas algarismos, espaços e + - ( ) . /, de 3 a 40 caracteres."},
    {"field_not_choice", "{label}: escolha uma das opções apresentadas."},
    {"field_not_box", "{label}: esta caixa só pode ser marcada ou deixada vazia."},
    {"field_one_line", "{label}: escreva apenas uma linha."},
    {"field_too_long", "{label}: o texto é longo demais; no máximo {max} caracteres."},
    {"consent_missing", "Marque a caixa para dar o seu consentimento: {label}"},
    {"robot_too_fast", "A sua mensagem não foi enviada: chegou cedo demais depois de a página abrir. Aguarde alguns segundos e envie-a de novo."},
    {"robot_token_missing", "A sua mensagem não foi enviada: a página não estava pronta para a enviar. Recarregue a página e envie-a de novo."},
    {"robot_token_stale", "A sua mensagem não foi enviada: a página ficou aberta tempo demais. Recarregue a página e envie-a de novo."},
    {"robot_links", "A sua mensagem não foi enviada: contém mais ligações do que este formulário aceita (no máximo {max}). Retire alguns endereços web e envie-a de novo."},
    {"robot_links_none", "A sua mensagem não foi enviada: este formulário não aceita ligações. Retire os endereços web e envie-a de novo."},
    {"robot_site", "A sua mensagem não foi enviada: veio de uma página de outro site. Este formulário pertence a {site}. Abra-o aí e envie a sua mensagem de novo."},
    {"files_label_one", "Anexar um arquivo:"},
    {"files_label_many", "Anexar arquivos:"},
    {"files_note_one", "Um arquivo de no máximo {size}: {kinds}."},
    {"files_note_many", "Até {count} arquivos, cada um com no máximo {size}: {kinds}."},
    {"kind_pdf", "um arquivo PDF"},
    {"kind_jpeg", "uma imagem JPEG"},
    {"kind_png", "uma imagem PNG"},
    {"kind_gif", "uma imagem GIF"},
    {"kind_txt", "texto UTF-8 sem bytes NUL"},
    {"kind_docx", "um documento do Word"},
    {"kind_xlsx", "uma pasta de trabalho do Excel"},
    {"kind_odt", "um texto OpenDocument"},
    {"kind_ods", "uma planilha OpenDocument"},
    {"file_no_name", "(sem nome)"},
    {"files_host_post", "Os arquivos eram maiores do que este servidor aceita de uma vez (post_max_size = {limit}), por isso nada do formulário chegou; envie arquivos menores"},
    {"files_host_count", "Este servidor aceita no máximo {limit} arquivos de uma vez (max_file_uploads); envie menos arquivos"},
    {"files_malformed", "Os arquivos não chegaram da forma como este formulário os envia"},
    {"file_not_uploaded", "O arquivo “{name}” não foi enviado por este formulário"},
    {"file_host_size", "O arquivo “{name}” é maior do que este servidor aceita para um arquivo (upload_max_filesize = {limit})"},
    {"file_form_size", "O arquivo “{name}” é maior do que o formulário permite"},
    {"file_partial", "O arquivo “{name}” chegou só em parte; envie-o de novo"},
    {"file_host_no_folder", "Não foi possível receber o arquivo “{name}”: este servidor não tem uma pasta temporária para uploads (upload_tmp_dir)"},
    {"file_host_unwritable", "Não foi possível receber o arquivo “{name}”: este servidor não conseguiu gravá-lo na sua pasta temporária"},
    {"file_host_stopped", "Não foi possível receber o arquivo “{name}”: uma extensão do PHP deste servidor interrompeu o upload"},
    {"file_upload_error", "Não foi possível receber o arquivo “{name}” (erro de upload {code})"},
    {"file_too_many_one", "O arquivo “{name}” é um a mais: o formulário aceita no máximo {count} arquivo"},
    {"file_too_many", "O arquivo “{name}” é um a mais: o formulário aceita no máximo {count} arquivos"},
    {"file_wrong_kind", "O arquivo “{name}” não é de um tipo que o formulário aceita ({kinds})"},
    {"file_too_large", "O arquivo “{name}” tem mais de {size}, o máximo que o formulário aceita por arquivo"},
    {"file_not_kind", "O arquivo “{name}” não é {kind}, embora o nome diga que sim"},
    {"mail_from", "Mensagem de:"},
    {"mail_subject", "Assunto:"},
    {"mail_email", "E-mail:"},
    {"mail_message", "Mensagem:"},
    {"mail_host", "Host:"},
    {"mail_time", "Hora:"},
    {"mail_consent", "Consentimento:"},
    {"mail_consent_time", "Consentimento dado em:"},
    {"mail_yes", "sim"},
    {"mail_no", "não"},
};
// clang-format on

} // namespace

// Hands out the Portuguese table, which lists the same keys in the same order as the Polish and
// Chinese tables. Placeholders such as {name}, {limit}, {count}, {size}, {kinds} and {code} stay
// in braces inside the sentences, wherever Portuguese word order puts them. The php.ini setting
// names post_max_size, upload_max_filesize, max_file_uploads and upload_tmp_dir stay untranslated,
// as in the other tables, because they name the settings as php.ini spells them.
TextTable PortugueseTexts() {
    // The count comes from std::size, so it always matches the number of lines in kEntries. The
    // array has internal linkage and static storage duration, so it does not clash with the other
    // language files' kEntries, and whatever the TextTable refers to lives for the whole program.
    // The file_too_many_one text keeps the singular "arquivo" after {count}, while file_too_many
    // uses the plural; both keys are present, so either lookup finds a text here.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
