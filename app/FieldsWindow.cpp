// SPDX-License-Identifier: MIT
// The Fields window's controls and the owner's form and attachment
// settings they hold.
#include "app/FieldsWindow.h"

#include "app/FieldEditor.h"
#include "app/PageParts.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

namespace mailvane {

namespace {

// One list line per field: label "Phone", type "tel", name "phone", required gives "Phone (tel,
// phone), required"; an optional one ends at the parenthesis.
QString FieldLine(const FormField& field) {
    return QStringLiteral("%1 (%2, %3)%4")
        .arg(ToQt(field.Label), ToQt(field.Type), ToQt(field.Name),
             field.Required ? QStringLiteral(", required") : QString());
}

// A FormOptions with nothing set but the language, so FormText gives the language's own wording
// for a key with no owner texts; Options, MarkText and LanguageChanged compare the table against
// it.
FormOptions WithLanguage(const std::string& code) {
    FormOptions form;
    form.Language = code;
    return form;
}

// The grid shared by the consent, language and attachments groups, captions in column 0 and fields
// in column 1; returned without a parent for the caller's layout to take.
QGridLayout* CaptionGrid(const DesignScale& d) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(d(8), 0, 0, 0);
    grid->setHorizontalSpacing(d(10));
    grid->setVerticalSpacing(d(4));
    return grid;
}

} // namespace

// Each Make step appends its group to the page column, so this order is also the order on screen;
// Reset then fills the wording column, which the table is built with empty.
FieldsWindow::FieldsWindow(QWidget* parent)
    : SettingsWindow(parent, "FieldsWindow", "Fields", "fieldsPage") {
    // Made in the order Tab goes through them.
    MakeFieldsGroup();
    MakeConsentGroup();
    MakeLanguageGroup();
    MakeAttachmentsGroup();
    Reset();
}

void FieldsWindow::MakeFieldsGroup() {
    const DesignScale& d = Scale();
    ownFieldsGroup =
        Named(new QGroupBox(QStringLiteral("Your own fields"), page), "ownFieldsGroup");
    fieldList = Named(new QListWidget(ownFieldsGroup), "fieldList");
    fieldList->setAccessibleName(QStringLiteral("Your own fields"));
    fieldList->setFixedSize(d(290), d(92));
    NameScrollParts(fieldList);
    const auto button = [this](const char* caption, const char* name) {
        QPushButton* b = Named(new QPushButton(QString::fromLatin1(caption), ownFieldsGroup), name);
        b->setAutoDefault(false);
        return b;
    };
    addButton = button("&Add...", "addFieldButton");
    editButton = button("&Edit...", "editFieldButton");
    removeButton = button("&Remove", "removeFieldButton");
    upButton = button("&Up", "fieldUpButton");
    downButton = button("Do&wn", "fieldDownButton");
    ownFieldsHelp =
        HelpLabel("After Subject, in this order. Needs Modern html on the Delivery page.", d,
                  ownFieldsGroup, "ownFieldsHelp");

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(d(2));
    for (QPushButton* b : {addButton, editButton, removeButton, upButton, downButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(d(8), 0, 0, 0);
    row->setSpacing(d(10));
    row->addWidget(fieldList);
    row->addLayout(buttons);
    row->addStretch(1);
    QVBoxLayout* inner = GroupColumn(ownFieldsGroup, d);
    inner->addLayout(row);
    AddRow(inner, d(8), d(10), {ownFieldsHelp});
    PageColumn()->addWidget(ownFieldsGroup);

    connect(addButton, &QPushButton::clicked, this, &FieldsWindow::AddField);
    connect(editButton, &QPushButton::clicked, this, &FieldsWindow::EditField);
    // Activating an item, by double-click or Enter, opens the same editor as Edit, on the current
    // row.
    connect(fieldList, &QListWidget::itemActivated, this, &FieldsWindow::EditField);
    connect(removeButton, &QPushButton::clicked, this, &FieldsWindow::RemoveField);
    connect(upButton, &QPushButton::clicked, this, [this] { MoveField(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { MoveField(1); });
    // The buttons follow the current row; ShowFields also calls ShowButtons itself, since this
    // signal need not fire after a rebuild.
    connect(fieldList, &QListWidget::currentRowChanged, this, &FieldsWindow::ShowButtons);
}

void FieldsWindow::MakeConsentGroup() {
    const DesignScale& d = Scale();
    consentGroup = Named(new QGroupBox(QStringLiteral("Consent"), page), "consentGroup");
    consentCaption = CaptionLabel("Text", consentGroup, "consentCaption");
    consentEdit = CaptionedField(consentGroup, "consentEdit", consentCaption);
    consentEdit->setMinimumWidth(d(265));
    consentLinkCaption = CaptionLabel("Link", consentGroup, "consentLinkCaption");
    consentLinkEdit = CaptionedField(consentGroup, "consentLinkEdit", consentLinkCaption);
    consentLinkEdit->setPlaceholderText(QStringLiteral("/privacy.html"));
    consentHelp = HelpLabel("A box the visitor must tick; the email records it and the time.", d,
                            consentGroup, "consentHelp");
    // Consent's caption and field in one row, the link's in the next; column 1 stretches so the
    // fields take the spare width.
    QGridLayout* grid = CaptionGrid(d);
    grid->addWidget(consentCaption, 0, 0);
    grid->addWidget(consentEdit, 0, 1);
    grid->addWidget(consentLinkCaption, 1, 0);
    grid->addWidget(consentLinkEdit, 1, 1);
    grid->setColumnStretch(1, 1);
    QVBoxLayout* inner = GroupColumn(consentGroup, d);
    inner->addLayout(grid);
    AddRow(inner, d(8), d(10), {consentHelp});
    PageColumn()->addWidget(consentGroup);
}

void FieldsWindow::MakeLanguageGroup() {
    const DesignScale& d = Scale();
    languageGroup = Named(new QGroupBox(QStringLiteral("Language"), page), "languageGroup");
    languageCaption = CaptionLabel("Form in", languageGroup, "languageCaption");
    languageBox = Named(new QComboBox(languageGroup), "languageBox");
    languageBox->setAccessibleName(languageCaption->text());
    languageCaption->setBuddy(languageBox);
    // Each item shows the language's own name with its code in parentheses, and keeps the code
    // alone as item data, which ChosenLanguage reads.
    for (const Language& language : Languages())
        languageBox->addItem(ToQt(std::string(language.OwnName) + " (" + language.Code + ")"),
                             QString::fromLatin1(language.Code));
    // A box that narrows the table to the texts holding what is typed (in
    // English, in the wording or in the key).
    textFilterCaption = CaptionLabel("Find", languageGroup, "textFilterCaption");
    textFilterEdit = CaptionedField(languageGroup, "textFilterEdit", textFilterCaption);
    textFilterEdit->setPlaceholderText(QStringLiteral("a word of the text"));
    textsCaption = CaptionLabel("Texts", languageGroup, "textsCaption");
    textTable = Named(new QTableWidget(0, 2, languageGroup), "textTable");
    textTable->setAccessibleName(textsCaption->text());
    textsCaption->setBuddy(textTable);
    textTable->setHorizontalHeaderLabels({QStringLiteral("English"), QStringLiteral("Wording")});
    textTable->horizontalHeader()->setStretchLastSection(true);
    textTable->verticalHeader()->hide();
    // Tab leaves the table, as it leaves every other control.
    textTable->setTabKeyNavigation(false);
    textTable->setFixedSize(d(340), d(240));
    NameScrollParts(textTable);
    textTable->horizontalHeader()->setObjectName(QStringLiteral("textTableColumnHeader"));
    textTable->verticalHeader()->setObjectName(QStringLiteral("textTableRowHeader"));
    // Headers are item views with scroll bars of their own.
    NameScrollParts(textTable->horizontalHeader());
    NameScrollParts(textTable->verticalHeader());
    // The button in the headers' corner, which selects the whole table.
    for (QAbstractButton* corner : textTable->findChildren<QAbstractButton*>())
        corner->setObjectName(QStringLiteral("textTableCornerButton"));
    // One row per EnglishTexts entry, in that order. Column 0 holds the English text, read-only,
    // with the key under kTextKeyRole for TextKey; column 1, the wording, starts empty and Reset
    // fills it. TextKey and Options read both items of any row without a check.
    int row = 0;
    for (const TextEntry& entry : EnglishTexts()) {
        textTable->insertRow(row);
        // The English wording beside the language's; the key, which only
        // mailvane-gen's --text needs, in the tips.
        const QString key = QString::fromLatin1(entry.Key);
        auto* english = new QTableWidgetItem(ToQt(entry.Text));
        english->setFlags(english->flags() & ~Qt::ItemIsEditable);
        english->setData(kTextKeyRole, key);
        english->setToolTip(key);
        textTable->setItem(row, 0, english);
        auto* wording = new QTableWidgetItem;
        wording->setToolTip(key);
        textTable->setItem(row, 1, wording);
        ++row;
    }
    textTable->setColumnWidth(0, d(150));
    textTable->setWordWrap(false);
    textsHelp = HelpLabel("Change any text the visitor reads; the others follow the language.", d,
                          languageGroup, "textsHelp");
    QGridLayout* grid = CaptionGrid(d);
    grid->addWidget(languageCaption, 0, 0);
    grid->addWidget(languageBox, 0, 1, Qt::AlignLeft);
    grid->addWidget(textFilterCaption, 1, 0);
    grid->addWidget(textFilterEdit, 1, 1);
    grid->addWidget(textsCaption, 2, 0, Qt::AlignTop);
    grid->addWidget(textTable, 2, 1);
    grid->setColumnStretch(1, 1);
    QVBoxLayout* inner = GroupColumn(languageGroup, d);
    inner->addLayout(grid);
    AddRow(inner, d(8), d(10), {textsHelp});
    PageColumn()->addWidget(languageGroup);

    connect(languageBox, &QComboBox::currentIndexChanged, this, &FieldsWindow::LanguageChanged);
    connect(textFilterEdit, &QLineEdit::textChanged, this, &FieldsWindow::FilterTexts);
    // Fires for setText and setFont from the code too, not only for typing, so the bold mark
    // follows Reset and LanguageChanged as well; changes to column 0 are ignored. The setItem
    // calls above ran before this connection, so building the table marks nothing.
    connect(textTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            MarkText(item->row());
    });
}

void FieldsWindow::MakeAttachmentsGroup() {
    const DesignScale& d = Scale();
    attachmentsGroup =
        Named(new QGroupBox(QStringLiteral("Attachments"), page), "attachmentsGroup");
    QGridLayout* grid = CaptionGrid(d);
    // AddNumberRows fills the count and size rows; its result is used below as the grid row of the
    // types.
    const int typesRow =
        AddNumberRows(grid, 0,
                      {{attachmentCountCaption,
                        attachmentCountEdit,
                        attachmentCountHelp,
                        "Files",
                        "most in one email, 1 to 10; empty: none",
                        {"attachmentCountCaption", "attachmentCountEdit", "attachmentCountHelp"}},
                       {attachmentSizeCaption,
                        attachmentSizeEdit,
                        attachmentSizeHelp,
                        "kB each",
                        "most kB of one file; empty: 5120",
                        {"attachmentSizeCaption", "attachmentSizeEdit", "attachmentSizeHelp"}}},
                      attachmentsGroup, d);
    attachmentTypesCaption = CaptionLabel("Types", attachmentsGroup, "attachmentTypesCaption");
    attachmentTypesEdit =
        CaptionedField(attachmentsGroup, "attachmentTypesEdit", attachmentTypesCaption);
    attachmentTypesEdit->setPlaceholderText(
        QStringLiteral("pdf,jpg,jpeg,png,gif,txt,docx,xlsx,odt,ods"));
    grid->addWidget(attachmentTypesCaption, typesRow, 0);
    // The types field spans columns 1 and 2, and column 2 takes the grid's spare width.
    grid->addWidget(attachmentTypesEdit, typesRow, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    attachmentTypesHelp =
        HelpLabel("File endings, a comma between them. The server checks every file.", d,
                  attachmentsGroup, "attachmentTypesHelp");
    QVBoxLayout* inner = GroupColumn(attachmentsGroup, d);
    inner->addLayout(grid);
    AddRow(inner, d(8), d(10), {attachmentTypesHelp});
    PageColumn()->addWidget(attachmentsGroup);
}

// Texts gets only the wordings that differ from the chosen language's own, as {key, wording} pairs
// in table order: a row left as Reset or LanguageChanged put it adds nothing, a changed one adds
// its pair. Rows the filter hides count as well, since the loop runs over all rows.
FieldsOptions FieldsWindow::Options() const {
    FieldsOptions options;
    FormOptions& form = options.Form;
    form.Fields = fields_;
    form.Consent = FromQt(consentEdit->text());
    form.ConsentLink = FromQt(consentLinkEdit->text());
    form.Language = ChosenLanguage();
    const FormOptions language = WithLanguage(form.Language);
    for (int r = 0; r < textTable->rowCount(); ++r) {
        const std::string key = TextKey(r);
        const std::string text = FromQt(textTable->item(r, 1)->text());
        if (text != FormText(language, key))
            form.Texts.push_back({key, text});
    }
    // The attachment entries are trimmed; the consent texts and the wordings are not.
    options.Attachments.Count = FromQt(attachmentCountEdit->text().trimmed());
    options.Attachments.SizeKb = FromQt(attachmentSizeEdit->text().trimmed());
    options.Attachments.Types = FromQt(attachmentTypesEdit->text().trimmed());
    return options;
}

void FieldsWindow::Reset() {
    fields_.clear();
    ShowFields(-1);
    consentEdit->clear();
    consentLinkEdit->clear();
    {
        // The table is filled below, with every text English.
        const QSignalBlocker quiet(languageBox);
        // Without the blocker, LanguageChanged would run against the old shownLanguage_ and
        // rewrite only the rows left unchanged, keeping the owner's wordings that this reset
        // drops.
        languageBox->setCurrentIndex(0);
    }
    // Cleared before the refill, so MarkText, reached through itemChanged for each setText,
    // compares against the empty code, the code ChosenLanguage gives for English.
    shownLanguage_.clear();
    const FormOptions english;
    for (int r = 0; r < textTable->rowCount(); ++r)
        textTable->item(r, 1)->setText(ToQt(FormText(english, TextKey(r))));
    // Clearing the filter un-hides, through FilterTexts, the rows it hid.
    textFilterEdit->clear();
    for (QLineEdit* edit : {attachmentCountEdit, attachmentSizeEdit, attachmentTypesEdit})
        edit->clear();
}

// Attachments points at the count field, the first of its group.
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
    case InputField::Attachments:
        return attachmentCountEdit;
    case InputField::AttachmentSize:
        return attachmentSizeEdit;
    case InputField::AttachmentTypes:
        return attachmentTypesEdit;
    default:
        return nullptr;
    }
}

void FieldsWindow::AddField() {
    // A new field starts as a text field with no label, name or choices and not required; -1
    // matches no index, so every existing name counts as taken. An accepted field goes last and
    // becomes the current row.
    FieldEditor editor(FormField{"text", "", "", {}, false}, NamesBut(-1), this);
    if (editor.exec() != QDialog::Accepted)
        return;
    fields_.push_back(editor.Field());
    ShowFields(static_cast<int>(fields_.size()) - 1);
}

void FieldsWindow::EditField() {
    const int at = fieldList->currentRow();
    if (at < 0)
        return;
    // The field's own index is left out of taken, so keeping its name doesn't clash with itself;
    // Cancel leaves fields_ and the list as they were.
    FieldEditor editor(fields_[static_cast<std::size_t>(at)], NamesBut(at), this);
    if (editor.exec() != QDialog::Accepted)
        return;
    fields_[static_cast<std::size_t>(at)] = editor.Field();
    ShowFields(at);
}

std::vector<std::string> FieldsWindow::NamesBut(int at) const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (static_cast<int>(i) != at)
            names.push_back(fields_[i].Name);
    return names;
}

void FieldsWindow::RemoveField() {
    const int at = fieldList->currentRow();
    if (at < 0)
        return;
    fields_.erase(fields_.begin() + at);
    // The current row keeps its index, or moves to the new last row: removing row 2 of 3 makes row
    // 1 current, and removing the only field leaves -1, no current row.
    ShowFields(std::min(at, static_cast<int>(fields_.size()) - 1));
}

void FieldsWindow::MoveField(int by) {
    const int at = fieldList->currentRow();
    const int to = at + by;
    // No current row, or a move past either end, changes nothing: Up on row 0 gives to = -1. After
    // the swap the current row follows the moved field.
    if (at < 0 || to < 0 || to >= static_cast<int>(fields_.size()))
        return;
    std::swap(fields_[static_cast<std::size_t>(at)], fields_[static_cast<std::size_t>(to)]);
    ShowFields(to);
}

// fields_ holds the data and the list only shows it, so row i is fields_[i]; each change rebuilds
// the whole list. ShowButtons is called directly, since currentRowChanged need not fire, as for -1
// on an emptied list.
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
    // A button about to lose its use hands the focus to the list, so the
    // keyboard stays in the window.
    QWidget* focus = focusWidget();
    // With 3 fields and row 2 current, Edit, Remove and Up are on and Down is off; with no current
    // row (-1) all four are off.
    editButton->setEnabled(at >= 0);
    removeButton->setEnabled(at >= 0);
    upButton->setEnabled(at > 0);
    downButton->setEnabled(at >= 0 && at + 1 < count);
    // focus was taken before the updates; if that widget is now disabled, such as Down after
    // moving a field to the last row, the list takes the focus.
    if (focus != nullptr && !focus->isEnabled())
        fieldList->setFocus(Qt::OtherFocusReason);
}

std::string FieldsWindow::ChosenLanguage() const {
    // "en" becomes empty, so English has one code whether chosen or left as it starts;
    // shownLanguage_ and Options hold it in that form.
    std::string code = FromQt(languageBox->currentData().toString());
    if (code == "en")
        code.clear();
    return code;
}

void FieldsWindow::MarkText(int row) {
    QTableWidgetItem* text = textTable->item(row, 1);
    if (text == nullptr || textTable->item(row, 0) == nullptr)
        return;
    // A wording is bold when it differs from the shown language's own text for its key.
    const bool own = FromQt(text->text()) != FormText(WithLanguage(shownLanguage_), TextKey(row));
    // Ends a loop: setFont changes the item and emits itemChanged, which calls MarkText again; on
    // that second call the font already matches and it returns without another setFont.
    if (text->font().bold() == own)
        return;
    QFont font = text->font();
    font.setBold(own);
    text->setFont(font);
}

// A text the owner left as the old language had it takes the new
// language's; one the owner changed stays.
void FieldsWindow::LanguageChanged() {
    const std::string code = ChosenLanguage();
    const FormOptions before = WithLanguage(shownLanguage_);
    const FormOptions after = WithLanguage(code);
    // Set before the loop, so MarkText, called here and through itemChanged from setText, compares
    // against the new language; a wording the owner changed thus stays bold.
    shownLanguage_ = code;
    for (int r = 0; r < textTable->rowCount(); ++r) {
        const std::string key = TextKey(r);
        QTableWidgetItem* text = textTable->item(r, 1);
        if (FromQt(text->text()) == FormText(before, key))
            text->setText(ToQt(FormText(after, key)));
        MarkText(r);
    }
}

std::string FieldsWindow::TextKey(int row) const {
    // The key stored in column 0 when the table was built.
    return FromQt(textTable->item(row, 0)->data(kTextKeyRole).toString());
}

void FieldsWindow::FilterTexts() {
    // Trimmed, so spaces alone show every row. A row stays if the typed text is in its English,
    // its wording or its key, in any letter case: "SUBJ" keeps a row whose English is "Subject".
    const QString typed = textFilterEdit->text().trimmed();
    for (int r = 0; r < textTable->rowCount(); ++r) {
        const bool shown = typed.isEmpty() ||
                           textTable->item(r, 0)->text().contains(typed, Qt::CaseInsensitive) ||
                           textTable->item(r, 1)->text().contains(typed, Qt::CaseInsensitive) ||
                           ToQt(TextKey(r)).contains(typed, Qt::CaseInsensitive);
        textTable->setRowHidden(r, !shown);
    }
}

} // namespace mailvane
