// SPDX-License-Identifier: MIT
// The dialog for one field of the owner's form.
#include "app/FieldEditor.h"

#include "app/WindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace mailvane {

// taken is moved into taken_, the names FieldProblem checks this field against. The title tells
// adding from editing only by whether the given field has a name.
FieldEditor::FieldEditor(const FormField& field, std::vector<std::string> taken, QWidget* parent)
    : QDialog(parent), taken_(std::move(taken)) {
    setObjectName(QStringLiteral("fieldEditor"));
    setWindowTitle(field.Name.empty() ? tr("Add a field") : tr("Edit the field"));
    setModal(true);

    typeBox = new QComboBox(this);
    typeBox->setObjectName(QStringLiteral("fieldTypeBox"));
    for (const QString& word : ToQt(FieldTypeWords()).split(QStringLiteral(", ")))
        typeBox->addItem(word);
    const int type = typeBox->findText(ToQt(field.Type));
    // A type not in the list makes findText return -1, and the box falls back to the first word,
    // which Field then reports as the type.
    typeBox->setCurrentIndex(type >= 0 ? type : 0);

    labelEdit = new QLineEdit(ToQt(field.Label), this);
    labelEdit->setObjectName(QStringLiteral("fieldLabelEdit"));
    nameEdit = new QLineEdit(ToQt(field.Name), this);
    nameEdit->setObjectName(QStringLiteral("fieldNameEdit"));
    // A field that already has a name counts as typed, so relabelling it keeps its name; only a
    // nameless field has its name follow the label.
    nameTyped_ = !field.Name.empty();
    requiredBox = new QCheckBox(tr("The visitor must fill it in"), this);
    requiredBox->setObjectName(QStringLiteral("fieldRequiredBox"));
    requiredBox->setChecked(field.Required);
    choicesEdit = new QPlainTextEdit(this);
    choicesEdit->setObjectName(QStringLiteral("fieldChoicesEdit"));
    // Tab moves on, as in every other field of the dialog.
    choicesEdit->setTabChangesFocus(true);
    QStringList choices;
    for (const std::string& choice : field.Choices)
        choices << ToQt(choice);
    choicesEdit->setPlainText(choices.join(QLatin1Char('\n')));

    problemLabel = new QLabel(this);
    problemLabel->setObjectName(QStringLiteral("fieldProblemLabel"));
    problemLabel->setWordWrap(true);
    problemLabel->setTextFormat(Qt::PlainText);
    // Read out as it changes, as an error line under a form is.
    problemLabel->setAccessibleName(tr("Problem"));

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("fieldEditorButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    const auto row = [form](const QString& caption, QWidget* widget) {
        FieldEditor::AddRow(*form, caption, widget);
    };
    row(tr("&Type:"), typeBox);
    row(tr("&Label:"), labelEdit);
    row(tr("&Name:"), nameEdit);
    form->addRow(QString(), requiredBox);
    row(tr("&Choices (one a line):"), choicesEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problemLabel);
    layout->addWidget(buttons);

    connect(typeBox, &QComboBox::currentIndexChanged, this, &FieldEditor::TypeChanged);
    connect(labelEdit, &QLineEdit::textEdited, this, &FieldEditor::LabelEdited);
    // Only textEdited, which Qt emits for typing and not for setText, marks the name typed; so the
    // name LabelEdited sets doesn't stop itself following the label.
    connect(nameEdit, &QLineEdit::textEdited, this, [this] { nameTyped_ = true; });
    connect(labelEdit, &QLineEdit::textChanged, this, &FieldEditor::ShowProblem);
    connect(nameEdit, &QLineEdit::textChanged, this, &FieldEditor::ShowProblem);
    connect(choicesEdit, &QPlainTextEdit::textChanged, this, &FieldEditor::ShowProblem);
    // setCurrentIndex above ran before this connection, so the first enabling of the choices and
    // the first check of OK are done by hand.
    TypeChanged();
    labelEdit->setFocus();
}

// Choices are read only while their box is enabled, that is while the type has choices, so
// switching to a type without them drops them. Empty lines are skipped, lines are not trimmed:
// "Red\n\nBlue\n" gives {"Red", "Blue"}, and " Red" keeps its space.
FormField FieldEditor::Field() const {
    FormField field;
    field.Type = FromQt(typeBox->currentText());
    field.Label = FromQt(labelEdit->text());
    field.Name = FromQt(nameEdit->text());
    field.Required = requiredBox->isChecked();
    if (choicesEdit->isEnabled()) {
        for (const QString& line : choicesEdit->toPlainText().split(QLatin1Char('\n')))
            if (!line.isEmpty())
                field.Choices.push_back(FromQt(line));
    }
    return field;
}

void FieldEditor::AddRow(QFormLayout& form, const QString& caption, QWidget* widget) {
    auto* label = new QLabel(caption);
    label->setBuddy(widget);
    form.addRow(label, widget);
}

namespace {

// Latin letters that Unicode does not decompose into a base letter and a
// mark, as they are written in plain ASCII.
QString PlainLatin(QChar c) {
    switch (c.unicode()) {
    case 0x00DF: // sharp s
    case 0x1E9E: // capital sharp s
        return QStringLiteral("ss");
    case 0x00E6: // ae
    case 0x00C6:
        return QStringLiteral("ae");
    case 0x0153: // oe
    case 0x0152:
        return QStringLiteral("oe");
    case 0x00F8: // o with stroke
    case 0x00D8:
        return QStringLiteral("o");
    case 0x00F0: // eth
    case 0x00D0:
    case 0x0111: // d with stroke
    case 0x0110:
        return QStringLiteral("d");
    case 0x00FE: // thorn
    case 0x00DE:
        return QStringLiteral("th");
    case 0x0142: // l with stroke
    case 0x0141:
        return QStringLiteral("l");
    case 0x0131: // dotless i
        return QStringLiteral("i");
    case 0x0127: // h with stroke
    case 0x0126:
        return QStringLiteral("h");
    default:
        return QString(c);
    }
}

// `label` in the letters a name can hold: the letters above written out,
// then every letter taken apart (compatibility decomposition) and its marks
// left out.
QString WithoutMarks(const QString& label) {
    QString plain;
    for (const QChar c : label)
        plain += PlainLatin(c);
    QString bare;
    // NFKD splits "é" into "e" and a combining acute, which the category test drops; compatibility
    // characters fold too, the ligature "ﬁ" into "fi".
    for (const QChar c : plain.normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing &&
            c.category() != QChar::Mark_SpacingCombining && c.category() != QChar::Mark_Enclosing)
            bare += c;
    return bare;
}

} // namespace

QString FieldEditor::NameFromLabel(const QString& label) {
    QString name;
    bool gap = false;
    // Characters still outside a-z and 0-9, such as spaces, punctuation or Cyrillic letters, count
    // as gaps. A gap adds one '_' only before the next kept character and only once the name has
    // one, so "Order no." gives "order_no", with no '_' at either end.
    for (const QChar c : WithoutMarks(label).toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            if (gap && !name.isEmpty())
                name += QLatin1Char('_');
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    // The name holds only a-z and 0-9 here, so this catches a leading digit or an empty name: "2nd
    // line" gives "f2nd_line", and a label of symbols only gives "f".
    if (name.isEmpty() || !name.at(0).isLetter())
        name.prepend(QLatin1Char('f'));
    // The cut comes after the 'f', so the 'f' counts toward the 32, and a cut can end the name on
    // '_'.
    return name.left(32);
}

void FieldEditor::TypeChanged() {
    const FieldType* type = FindFieldType(FromQt(typeBox->currentText()));
    choicesEdit->setEnabled(type != nullptr && type->HasChoices);
    ShowProblem();
}

// A new field's dialog opens without a complaint: it is empty because
// nothing was typed yet, which OK alone tells.
void FieldEditor::ShowProblem() {
    const FormField field = Field();
    const std::optional<std::string> problem = FieldProblem(field, taken_);
    // Touched as soon as either the label or the name holds text; OK's state doesn't depend on it,
    // only on whether a problem was found.
    const bool untouched = field.Label.empty() && field.Name.empty();
    problemLabel->setText(problem && !untouched ? ToQt(*problem) : QString());
    problemLabel->setVisible(!problemLabel->text().isEmpty());
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!problem);
}

void FieldEditor::LabelEdited(const QString& label) {
    if (!nameTyped_)
        nameEdit->setText(NameFromLabel(label));
}

} // namespace mailvane
