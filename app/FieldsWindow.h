// SPDX-License-Identifier: MIT
// The Fields window: the owner's own fields (add, edit, remove, move up and
// down), the consent box and its privacy policy link, the form's language
// and the texts the owner words differently from it. It holds these
// settings; the build reads them through Options().
#pragma once

#include "generator/FormGenerator.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace mailvane {

class FieldsWindow : public QDialog {
    Q_OBJECT
public:
    explicit FieldsWindow(QWidget* parent = nullptr);

    // The generator's options as the window holds them: the fields in
    // list order, the consent, the language (empty for English) and the
    // texts that differ from the language's own.
    FormOptions Options() const;
    // Back to no fields, no consent, English and no texts of the owner's.
    void Reset();
    // The control a refusal about `field` is shown on; nullptr for a
    // setting of another window.
    QWidget* FieldWidget(InputField field) const;

    QListWidget* fieldList = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
    QLineEdit* consentEdit = nullptr;
    QLineEdit* consentLinkEdit = nullptr;
    QComboBox* languageBox = nullptr;
    // One row a text: the key, and the text the form uses.
    QTableWidget* textTable = nullptr;
    QPushButton* closeButton = nullptr;

private:
    void AddField();
    void EditField();
    void RemoveField();
    void MoveField(int by);
    void ShowFields(int current);
    void LanguageChanged();
    void ShowButtons();

    std::vector<FormField> fields_;
    // The language whose texts the table shows unless the owner changed one.
    std::string shownLanguage_;
};

} // namespace mailvane
