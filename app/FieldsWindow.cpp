// SPDX-License-Identifier: MIT
// The Fields window and what it hands the build.
#include "app/FieldsWindow.h"

#include "app/FieldEditor.h"
#include "app/WindowParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mailvane {

namespace {

QString FieldLine(const FormField& field) {
    return QStringLiteral("%1 (%2, %3)%4")
        .arg(ToQt(field.Label), ToQt(field.Type), ToQt(field.Name),
             field.Required ? QStringLiteral(", required") : QString());
}

// The texts are UTF-8 in every language's table, so they cross into Qt as
// UTF-8 whatever the system's code page.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

FormOptions WithLanguage(const std::string& code) {
    FormOptions form;
    form.Language = code;
    return form;
}

} // namespace

FieldsWindow::FieldsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fieldsWindow"));
    setWindowTitle(tr("Fields"));

    fieldList = new QListWidget(this);
    fieldList->setObjectName(QStringLiteral("fieldList"));
    const auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    addButton = button(tr("&Add..."), "addFieldButton");
    editButton = button(tr("&Edit..."), "editFieldButton");
    removeButton = button(tr("&Remove"), "removeFieldButton");
    upButton = button(tr("&Up"), "fieldUpButton");
    downButton = button(tr("Do&wn"), "fieldDownButton");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addButton, editButton, removeButton, upButton, downButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* fieldsBox = new QGroupBox(tr("Your own fields, after Subject"), this);
    auto* fieldsRow = new QHBoxLayout(fieldsBox);
    fieldsRow->addWidget(fieldList, 1);
    fieldsRow->addLayout(buttons);

    consentEdit = new QLineEdit(this);
    consentEdit->setObjectName(QStringLiteral("consentEdit"));
    consentLinkEdit = new QLineEdit(this);
    consentLinkEdit->setObjectName(QStringLiteral("consentLinkEdit"));
    languageBox = new QComboBox(this);
    languageBox->setObjectName(QStringLiteral("languageBox"));
    for (const Language& language : Languages())
        languageBox->addItem(FromUtf8(std::string(language.OwnName) + " (" + language.Code + ")"),
                             QString::fromLatin1(language.Code));
    auto* form = new QFormLayout;
    const auto row = [form](const QString& caption, QWidget* widget) {
        FieldEditor::AddRow(*form, caption, widget);
    };
    row(tr("&Consent box text:"), consentEdit);
    row(tr("&Privacy policy link:"), consentLinkEdit);
    row(tr("&Language:"), languageBox);

    textTable = new QTableWidget(0, 2, this);
    textTable->setObjectName(QStringLiteral("textTable"));
    textTable->setHorizontalHeaderLabels({tr("Text"), tr("Wording")});
    textTable->horizontalHeader()->setStretchLastSection(true);
    textTable->verticalHeader()->hide();
    textTable->setTabKeyNavigation(false);
    int rowAt = 0;
    for (const TextEntry& entry : EnglishTexts()) {
        textTable->insertRow(rowAt);
        auto* key = new QTableWidgetItem(QString::fromLatin1(entry.Key));
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        textTable->setItem(rowAt, 0, key);
        textTable->setItem(rowAt, 1, new QTableWidgetItem);
        ++rowAt;
    }
    auto* textsLabel = new QLabel(tr("&Texts the visitor reads (change any):"), this);
    textsLabel->setBuddy(textTable);

    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fieldsBox);
    layout->addLayout(form);
    layout->addWidget(textsLabel);
    layout->addWidget(textTable, 1);
    layout->addWidget(closeButton, 0, Qt::AlignRight);

    connect(addButton, &QPushButton::clicked, this, &FieldsWindow::AddField);
    connect(editButton, &QPushButton::clicked, this, &FieldsWindow::EditField);
    connect(fieldList, &QListWidget::itemActivated, this, &FieldsWindow::EditField);
    connect(removeButton, &QPushButton::clicked, this, &FieldsWindow::RemoveField);
    connect(upButton, &QPushButton::clicked, this, [this] { MoveField(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { MoveField(1); });
    connect(fieldList, &QListWidget::currentRowChanged, this, &FieldsWindow::ShowButtons);
    connect(languageBox, &QComboBox::currentIndexChanged, this, &FieldsWindow::LanguageChanged);
    Reset();
}

FormOptions FieldsWindow::Options() const {
    FormOptions options;
    options.Fields = fields_;
    options.Consent = FromQt(consentEdit->text());
    options.ConsentLink = FromQt(consentLinkEdit->text());
    options.Language = FromQt(languageBox->currentData().toString());
    if (options.Language == "en")
        options.Language.clear();
    const FormOptions language = WithLanguage(options.Language);
    for (int r = 0; r < textTable->rowCount(); ++r) {
        const std::string key = FromQt(textTable->item(r, 0)->text());
        const std::string text = ToUtf8(textTable->item(r, 1)->text());
        if (text != FormText(language, key))
            options.Texts.push_back({key, text});
    }
    return options;
}

void FieldsWindow::Reset() {
    fields_.clear();
    ShowFields(-1);
    consentEdit->clear();
    consentLinkEdit->clear();
    shownLanguage_.clear();
    languageBox->setCurrentIndex(0);
    const FormOptions english;
    for (int r = 0; r < textTable->rowCount(); ++r)
        textTable->item(r, 1)->setText(
            FromUtf8(FormText(english, FromQt(textTable->item(r, 0)->text()))));
}

QWidget* FieldsWindow::FieldWidget(InputField field) const {
    switch (field) {
    case InputField::FormField:
        return fieldList;
    case InputField::Consent:
        return consentEdit;
    case InputField::ConsentLink:
        return consentLinkEdit;
    case InputField::Language:
        return languageBox;
    case InputField::FormText:
        return textTable;
    default:
        return nullptr;
    }
}

void FieldsWindow::AddField() {
    FieldEditor editor(FormField{"text", "", "", {}, false}, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    fields_.push_back(editor.Field());
    ShowFields(static_cast<int>(fields_.size()) - 1);
}

void FieldsWindow::EditField() {
    const int at = fieldList->currentRow();
    if (at < 0)
        return;
    FieldEditor editor(fields_[static_cast<std::size_t>(at)], this);
    if (editor.exec() != QDialog::Accepted)
        return;
    fields_[static_cast<std::size_t>(at)] = editor.Field();
    ShowFields(at);
}

void FieldsWindow::RemoveField() {
    const int at = fieldList->currentRow();
    if (at < 0)
        return;
    fields_.erase(fields_.begin() + at);
    ShowFields(std::min(at, static_cast<int>(fields_.size()) - 1));
}

void FieldsWindow::MoveField(int by) {
    const int at = fieldList->currentRow();
    const int to = at + by;
    if (at < 0 || to < 0 || to >= static_cast<int>(fields_.size()))
        return;
    std::swap(fields_[static_cast<std::size_t>(at)], fields_[static_cast<std::size_t>(to)]);
    ShowFields(to);
}

void FieldsWindow::ShowFields(int current) {
    fieldList->clear();
    for (const FormField& field : fields_)
        fieldList->addItem(FieldLine(field));
    fieldList->setCurrentRow(current);
    ShowButtons();
}

void FieldsWindow::ShowButtons() {
    const int at = fieldList->currentRow();
    const int count = static_cast<int>(fields_.size());
    editButton->setEnabled(at >= 0);
    removeButton->setEnabled(at >= 0);
    upButton->setEnabled(at > 0);
    downButton->setEnabled(at >= 0 && at + 1 < count);
}

// A text the owner left as the old language had it takes the new
// language's; one the owner changed stays.
void FieldsWindow::LanguageChanged() {
    std::string code = FromQt(languageBox->currentData().toString());
    if (code == "en")
        code.clear();
    const FormOptions before = WithLanguage(shownLanguage_);
    const FormOptions after = WithLanguage(code);
    for (int r = 0; r < textTable->rowCount(); ++r) {
        const std::string key = FromQt(textTable->item(r, 0)->text());
        QTableWidgetItem* text = textTable->item(r, 1);
        if (ToUtf8(text->text()) == FormText(before, key))
            text->setText(FromUtf8(FormText(after, key)));
    }
    shownLanguage_ = code;
}

} // namespace mailvane
