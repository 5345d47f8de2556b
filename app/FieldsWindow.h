// SPDX-License-Identifier: MIT
// The window "Fields": the owner's own fields (add, edit, remove, move up
// and down), the consent box and its privacy policy link, the form's
// language and the texts the owner words differently from it, and the
// files a visitor may attach. It keeps the settings while it is closed;
// the build reads them through Options().
#pragma once

#include "app/SettingsWindow.h"

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace mailvane {

// What the Fields window gives the build.
struct FieldsOptions {
    FormOptions Form;
    AttachmentOptions Attachments;
};

class FieldsWindow : public SettingsWindow {
    Q_OBJECT
public:
    explicit FieldsWindow(QWidget* parent);

    // The fields in list order, the consent, the language (empty for
    // English), the texts that differ from the language's own, and the
    // attachment settings as typed.
    FieldsOptions Options() const;
    // Back to no fields, no consent, English, no texts of the owner's and
    // no files.
    void Reset() override;
    QWidget* FieldWidget(InputField field) const override;

    QGroupBox* ownFieldsGroup = nullptr;
    QListWidget* fieldList = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
    QLabel* ownFieldsHelp = nullptr;
    QGroupBox* consentGroup = nullptr;
    QLabel* consentCaption = nullptr;
    QLineEdit* consentEdit = nullptr;
    QLabel* consentLinkCaption = nullptr;
    QLineEdit* consentLinkEdit = nullptr;
    QLabel* consentHelp = nullptr;
    QGroupBox* languageGroup = nullptr;
    QLabel* languageCaption = nullptr;
    QComboBox* languageBox = nullptr;
    // Narrows the table to the rows holding the typed text.
    QLabel* textFilterCaption = nullptr;
    QLineEdit* textFilterEdit = nullptr;
    QLabel* textsCaption = nullptr;
    // One row a text: its English wording, and the wording the form uses
    // (the language's, or the owner's in bold); the text's key is each
    // row's tip (and kTextKeyRole of its first cell).
    QTableWidget* textTable = nullptr;
    static constexpr int kTextKeyRole = Qt::UserRole;
    QLabel* textsHelp = nullptr;
    QGroupBox* attachmentsGroup = nullptr;
    QLabel* attachmentCountCaption = nullptr;
    QLineEdit* attachmentCountEdit = nullptr;
    QLabel* attachmentCountHelp = nullptr;
    QLabel* attachmentSizeCaption = nullptr;
    QLineEdit* attachmentSizeEdit = nullptr;
    QLabel* attachmentSizeHelp = nullptr;
    QLabel* attachmentTypesCaption = nullptr;
    QLineEdit* attachmentTypesEdit = nullptr;
    QLabel* attachmentTypesHelp = nullptr;

private:
    void MakeFieldsGroup();
    void MakeConsentGroup();
    void MakeLanguageGroup();
    void MakeAttachmentsGroup();

    void AddField();
    void EditField();
    void RemoveField();
    void MoveField(int by);
    void ShowFields(int current);
    // The names of the fields but the one at `at` (-1: all of them).
    std::vector<std::string> NamesBut(int at) const;
    void LanguageChanged();
    void ShowButtons();
    // The language code the box shows; empty for English.
    std::string ChosenLanguage() const;
    // Bold where the row's text is not the shown language's.
    void MarkText(int row);
    // The key of the text in `row` of the table.
    std::string TextKey(int row) const;
    // Shows only the rows that hold the filter box's text.
    void FilterTexts();

    std::vector<FormField> fields_;
    // The language whose texts the table shows unless the owner changed one.
    std::string shownLanguage_;
};

} // namespace mailvane
