// SPDX-License-Identifier: MIT
// The form's texts in Spanish.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "Enviar a:"},
    {"label_name", "Su nombre:"},
    {"label_email", "Su correo electrónico:"},
    {"label_subject", "Asunto:"},
    {"label_message", "Mensaje:"},
    {"button_send", "Enviar"},
    {"choose", "Elija una opción"},
    {"consent_link", "Política de privacidad"},
    {"script_needed", "Este formulario necesita JavaScript para enviarse. Si este aviso no desaparece, vuelva a cargar la página."},
    {"token_retry", "El formulario aún no está listo para enviarse. Volviendo a intentarlo…"},
    {"sent_title", "Correo enviado"},
    {"sent_to", "El correo se ha enviado a: "},
    {"sent", "El correo se ha enviado"},
    {"not_sent", "El correo no se ha enviado"},
    {"page_subject", "Asunto:"},
    {"page_from", "De:"},
    {"page_message", "Mensaje:"},
    {"error_title", "Error del formulario de contacto"},
    {"error_heading", "Se ha producido un error al procesar el correo."},
    {"errors_were", "Errores:"},
    {"empty_name", "El campo «Nombre» está vacío"},
    {"empty_email", "El campo «Correo electrónico» está vacío"},
    {"empty_subject", "El campo «Asunto» está vacío"},
    {"empty_message", "El campo «Mensaje» está vacío"},
    {"field_empty", "{label}: rellene este campo."},
    {"field_not_email", "{label}: escriba una dirección de correo, por ejemplo nombre@example.com."},
    {"field_not_url", "{label}: escriba una dirección web que empiece por http:// o https://."},
    {"field_not_number", "{label}: escriba un número."},
    {"field_not_date", "{label}: escriba una fecha válida en la forma año-mes-día, por ejemplo 2025-03-31."},
    {"field_not_tel", "{label}: escriba un número de teléfono: solo cifras, espacios y + - ( ) . /, de 3 a 40 caracteres."},
    {"field_not_choice", "{label}: elija una de las opciones ofrecidas."},
    {"field_not_box", "{label}: esta casilla solo puede marcarse o dejarse vacía."},
    {"field_one_line", "{label}: escríbalo en una sola línea."},
    {"field_too_long", "{label}: es demasiado largo; como máximo {max} caracteres."},
    {"consent_missing", "Marque la casilla para dar su consentimiento: {label}"},
    {"robot_too_fast", "Su mensaje no se ha enviado: llegó demasiado pronto después de abrir la página. Espere unos segundos y vuelva a enviarlo."},
    {"robot_token_missing", "Su mensaje no se ha enviado: la página no estaba lista para enviarlo. Vuelva a cargar la página y envíelo de nuevo."},
    {"robot_token_stale", "Su mensaje no se ha enviado: la página estuvo abierta demasiado tiempo. Vuelva a cargar la página y envíelo de nuevo."},
    {"robot_links", "Su mensaje no se ha enviado: contiene más enlaces de los que admite este formulario (como máximo {max}). Quite algunas direcciones web y envíelo de nuevo."},
    {"robot_links_none", "Su mensaje no se ha enviado: este formulario no admite enlaces. Quite las direcciones web y envíelo de nuevo."},
    {"robot_site", "Su mensaje no se ha enviado: procede de una página de otro sitio. Este formulario pertenece a {site}. Ábralo allí y envíe su mensaje de nuevo."},
    {"files_label_one", "Adjuntar un archivo:"},
    {"files_label_many", "Adjuntar archivos:"},
    {"files_note_one", "Un archivo de {size} como máximo: {kinds}."},
    {"files_note_many", "Hasta {count} archivos, de {size} como máximo cada uno: {kinds}."},
    {"kind_pdf", "un archivo PDF"},
    {"kind_jpeg", "una imagen JPEG"},
    {"kind_png", "una imagen PNG"},
    {"kind_gif", "una imagen GIF"},
    {"kind_txt", "texto UTF-8 sin bytes NUL"},
    {"kind_docx", "un documento de Word"},
    {"kind_xlsx", "un libro de Excel"},
    {"kind_odt", "un texto de OpenDocument"},
    {"kind_ods", "una hoja de cálculo de OpenDocument"},
    {"file_no_name", "(sin nombre)"},
    {"files_host_post", "Los archivos superaban lo que este servidor acepta en un solo envío (post_max_size = {limit}), así que no llegó nada del formulario; envíe archivos más pequeños"},
    {"files_host_count", "Este servidor acepta como máximo {limit} archivos en un solo envío (max_file_uploads); envíe menos archivos"},
    {"files_malformed", "Los archivos no llegaron tal como los envía este formulario"},
    {"file_not_uploaded", "El archivo «{name}» no se subió con este formulario"},
    {"file_host_size", "El archivo «{name}» supera lo que este servidor acepta para un archivo (upload_max_filesize = {limit})"},
    {"file_form_size", "El archivo «{name}» supera lo que permite el formulario"},
    {"file_partial", "El archivo «{name}» solo llegó en parte; vuelva a enviarlo"},
    {"file_host_no_folder", "No se pudo recibir el archivo «{name}»: este servidor no tiene una carpeta temporal para archivos subidos (upload_tmp_dir)"},
    {"file_host_unwritable", "No se pudo recibir el archivo «{name}»: este servidor no pudo guardarlo en su carpeta temporal"},
    {"file_host_stopped", "No se pudo recibir el archivo «{name}»: una extensión de PHP de este servidor detuvo la subida"},
    {"file_upload_error", "No se pudo recibir el archivo «{name}» (error de subida {code})"},
    {"file_too_many_one", "El archivo «{name}» sobra: el formulario acepta como máximo {count} archivo"},
    {"file_too_many", "El archivo «{name}» sobra: el formulario acepta como máximo {count} archivos"},
    {"file_wrong_kind", "El archivo «{name}» no es de un tipo que acepte el formulario ({kinds})"},
    {"file_too_large", "El archivo «{name}» supera {size}, lo máximo que acepta el formulario por archivo"},
    {"file_not_kind", "El archivo «{name}» no es {kind}, aunque su nombre lo indica"},
    {"mail_from", "Mensaje de:"},
    {"mail_subject", "Asunto:"},
    {"mail_email", "Correo electrónico:"},
    {"mail_message", "Mensaje:"},
    {"mail_host", "Host:"},
    {"mail_time", "Hora:"},
    {"mail_consent", "Consentimiento:"},
    {"mail_consent_time", "Consentimiento dado el:"},
    {"mail_yes", "sí"},
    {"mail_no", "no"},
};
// clang-format on

} // namespace

// Returns the Spanish table as the start of its own kEntries plus its element count. Keys are
// spelt as in the English table and listed in the same order, while only the second member of each
// entry is Spanish. The braced names stay in English inside the Spanish sentences, for example
// {size} and {kinds} in files_note_many, or {limit} in files_host_count. As a result, this table
// offers the same placeholder names as the others. Text outside the braces, such as the server
// setting names post_max_size and upload_max_filesize, is also left as in English.
TextTable SpanishTexts() {
    // kEntries decays to a pointer to its first element, and std::size gives the array's length at
    // compile time. That length is 81, one entry for each key. Because the count is taken from the
    // array itself, adding or removing a line above changes it without any other edit. The array
    // has static storage duration, so the start returned here stays valid for the whole run.
    // Nothing here compares this table's keys with the English ones, so a key dropped from this
    // list is not reported by this function.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
