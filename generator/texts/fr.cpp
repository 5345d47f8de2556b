// SPDX-License-Identifier: MIT
// The form's texts in French.
#include "generator/texts/TextTables.h"

#include <iterator>

namespace mailvane::texts {

namespace {

// clang-format off
constexpr TextEntry kEntries[] = {
    {"label_sendto", "Destinataire :"},
    {"label_name", "Votre nom :"},
    {"label_email", "Votre adresse e-mail :"},
    {"label_subject", "Objet :"},
    {"label_message", "Message :"},
    {"button_send", "Envoyer"},
    {"choose", "Choisissez"},
    {"consent_link", "Politique de confidentialité"},
    {"script_needed", "Ce formulaire a besoin de JavaScript pour être envoyé. Si ce message reste affiché, rechargez la page."},
    {"token_retry", "Le formulaire n’est pas encore prêt à être envoyé. Nouvel essai…"},
    {"sent_title", "E-mail envoyé"},
    {"sent_to", "L’e-mail a bien été envoyé à : "},
    {"sent", "L’e-mail a bien été envoyé"},
    {"not_sent", "L’e-mail n’a pas été envoyé"},
    {"page_subject", "Objet :"},
    {"page_from", "De :"},
    {"page_message", "Message :"},
    {"error_title", "Erreur du formulaire de contact"},
    {"error_heading", "Une erreur est survenue lors du traitement de l’e-mail."},
    {"errors_were", "Erreurs :"},
    {"empty_name", "Le champ « Nom » est vide"},
    {"empty_email", "Le champ « E-mail » est vide"},
    {"empty_subject", "Le champ « Objet » est vide"},
    {"empty_message", "Le champ « Message » est vide"},
    {"field_empty", "{label} : veuillez remplir ce champ."},
    {"field_not_email", "{label} : veuillez indiquer une adresse e-mail, par exemple nom@example.com."},
    {"field_not_url", "{label} : veuillez indiquer une adresse web commençant par http:// ou https://."},
    {"field_not_number", "{label} : veuillez indiquer un nombre."},
    {"field_not_date", "{label} : veuillez indiquer une date valide sous la forme année-mois-jour, par exemple 2025-03-31."},
    {"field_not_tel", "{label} : veuillez indiquer un numéro de téléphone : chiffres, espaces et + - ( ) . / uniquement, de 3 à 40 caractères."},
    {"field_not_choice", "{label} : veuillez choisir l’une des options proposées."},
    {"field_not_box", "{label} : cette case peut seulement être cochée ou laissée vide."},
    {"field_one_line", "{label} : veuillez écrire sur une seule ligne."},
    {"field_too_long", "{label} : c’est trop long, {max} caractères au maximum."},
    {"consent_missing", "Veuillez cocher la case pour donner votre accord : {label}"},
    {"robot_too_fast", "Votre message n’a pas été envoyé : il est parti trop tôt après l’ouverture de la page. Attendez quelques secondes, puis envoyez-le de nouveau."},
    {"robot_token_missing", "Votre message n’a pas été envoyé : la page n’était pas prête pour l’envoi. Rechargez la page, puis envoyez-le de nouveau."},
    {"robot_token_stale", "Votre message n’a pas été envoyé : la page est restée ouverte trop longtemps. Rechargez la page, puis envoyez-le de nouveau."},
    {"robot_links", "Votre message n’a pas été envoyé : il contient plus de liens que ce formulaire n’en accepte (au plus {max}). Retirez quelques adresses web, puis envoyez-le de nouveau."},
    {"robot_links_none", "Votre message n’a pas été envoyé : ce formulaire n’accepte aucun lien. Retirez les adresses web, puis envoyez-le de nouveau."},
    {"robot_site", "Votre message n’a pas été envoyé : il vient d’une page d’un autre site. Ce formulaire appartient à {site}. Ouvrez-le sur ce site, puis envoyez votre message de nouveau."},
    {"files_label_one", "Joindre un fichier :"},
    {"files_label_many", "Joindre des fichiers :"},
    {"files_note_one", "Un fichier de {size} au maximum : {kinds}."},
    {"files_note_many", "Jusqu’à {count} fichiers, de {size} au maximum chacun : {kinds}."},
    {"kind_pdf", "un fichier PDF"},
    {"kind_jpeg", "une image JPEG"},
    {"kind_png", "une image PNG"},
    {"kind_gif", "une image GIF"},
    {"kind_txt", "du texte UTF-8 sans octet NUL"},
    {"kind_docx", "un document Word"},
    {"kind_xlsx", "un classeur Excel"},
    {"kind_odt", "un texte OpenDocument"},
    {"kind_ods", "une feuille de calcul OpenDocument"},
    {"file_no_name", "(sans nom)"},
    {"files_host_post", "Les fichiers dépassaient ce que ce serveur accepte en un seul envoi (post_max_size = {limit}), donc rien du formulaire n’est arrivé ; veuillez envoyer des fichiers plus petits"},
    {"files_host_count", "Ce serveur accepte au plus {limit} fichiers en un seul envoi (max_file_uploads) ; veuillez envoyer moins de fichiers"},
    {"files_malformed", "Les fichiers ne sont pas arrivés comme ce formulaire les envoie"},
    {"file_not_uploaded", "Le fichier « {name} » n’a pas été envoyé avec ce formulaire"},
    {"file_host_size", "Le fichier « {name} » dépasse ce que ce serveur accepte pour un fichier (upload_max_filesize = {limit})"},
    {"file_form_size", "Le fichier « {name} » dépasse ce que le formulaire permet"},
    {"file_partial", "Le fichier « {name} » n’est arrivé qu’en partie ; veuillez l’envoyer de nouveau"},
    {"file_host_no_folder", "Le fichier « {name} » n’a pas pu être reçu : ce serveur n’a pas de dossier temporaire pour les fichiers envoyés (upload_tmp_dir)"},
    {"file_host_unwritable", "Le fichier « {name} » n’a pas pu être reçu : ce serveur n’a pas pu l’écrire dans son dossier temporaire"},
    {"file_host_stopped", "Le fichier « {name} » n’a pas pu être reçu : une extension PHP de ce serveur a arrêté l’envoi"},
    {"file_upload_error", "Le fichier « {name} » n’a pas pu être reçu (erreur d’envoi {code})"},
    {"file_too_many_one", "Le fichier « {name} » est de trop : le formulaire accepte au plus {count} fichier"},
    {"file_too_many", "Le fichier « {name} » est de trop : le formulaire accepte au plus {count} fichiers"},
    {"file_wrong_kind", "Le fichier « {name} » n’est pas d’un type que le formulaire accepte ({kinds})"},
    {"file_too_large", "Le fichier « {name} » dépasse {size}, le maximum que le formulaire accepte pour un fichier"},
    {"file_not_kind", "Le fichier « {name} » n’est pas {kind}, contrairement à ce qu’indique son nom"},
    {"mail_from", "Message de :"},
    {"mail_subject", "Objet :"},
    {"mail_email", "E-mail :"},
    {"mail_message", "Message :"},
    {"mail_host", "Hôte :"},
    {"mail_time", "Heure :"},
    {"mail_consent", "Consentement :"},
    {"mail_consent_time", "Consentement donné le :"},
    {"mail_yes", "oui"},
    {"mail_no", "non"},
};
// clang-format on

} // namespace

// Returns the French table as the start of its own kEntries plus its element count. The keys match
// the English table in spelling and order. French punctuation puts a space before the colon, as in
// "Objet :" or "{label} :". The sent_to text ends with a space after that colon, as the English
// one does, so any text appended directly after it stays apart from the colon. The texts use
// typographic apostrophes and guillemets, which are stored in the narrow string literals as the
// source file encodes them.
TextTable FrenchTexts() {
    // The array name decays to a pointer to the first TextEntry, and std::size(kEntries) counts
    // the 81 entries at compile time. The count therefore cannot drift from the list. Placeholders
    // move within the French sentences: field_too_long gives "{label} : c'est trop long, {max}
    // caractères au maximum." These braced names are passed on untouched, so anything filling them
    // must find them by name wherever they stand. The array lives for the whole run, and repeated
    // calls hand back the same start and count.
    return {kEntries, std::size(kEntries)};
}

} // namespace mailvane::texts
