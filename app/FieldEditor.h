// SPDX-License-Identifier: MIT
// The dialog that adds or edits one field of the owner's form: its type,
// its label, its name (made from the label until the owner types one),
// whether it is required, and the choices of a select or radio field. What
// the build would refuse of the field is said in the dialog, and OK waits
// until nothing is.
#pragma once

#include "generator/FormGenerator.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace mailvane {

class FieldEditor : public QDialog {
    Q_OBJECT
public:
    // `taken`: the names of the form's other fields.
    FieldEditor(const FormField& field, std::vector<std::string> taken, QWidget* parent);

    // The field as the dialog holds it now.
    FormField Field() const;

    // A field name made from a label: lower-case ASCII letters and digits,
    // every other run of characters one '_', at most 32 characters, and a
    // letter first ("Order no." gives "order_no", "2nd line" "f2nd_line").
    // Latin letters keep their reading: marks are dropped ("é" gives "e"),
    // and the letters that carry no mark to drop are written out ("ß" as
    // "ss", "æ" as "ae", "ø" as "o"), so "Größe über Straße" gives
    // "grosse_uber_strasse".
    static QString NameFromLabel(const QString& label);
    // A row of a form layout whose caption's mnemonic (&X) moves the focus
    // to the widget.
    static void AddRow(QFormLayout& form, const QString& caption, QWidget* widget);

    QComboBox* typeBox = nullptr;
    QLineEdit* labelEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QCheckBox* requiredBox = nullptr;
    QPlainTextEdit* choicesEdit = nullptr;
    // Why the field can't be used yet; empty when it can.
    QLabel* problemLabel = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void TypeChanged();
    void LabelEdited(const QString& label);
    void ShowProblem();

    // The name follows the label until the owner edits the name.
    bool nameTyped_ = false;
    std::vector<std::string> taken_;
};

} // namespace mailvane
