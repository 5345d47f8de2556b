// SPDX-License-Identifier: MIT
// The recipient window: list, add, delete, edit in place and move, and the
// summary it sends when it closes.
#include "app/MultiEmails.h"

#include "app/AddEmailPrompt.h"
#include "app/ScreenFit.h"
#include "app/WindowParts.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

namespace mailvane {

namespace {

QString OptionText(const QString& typed) {
    return ToQt(NormaliseOptionText(FromQt(typed)));
}

// The name and the address an entry was last given, which an edit to
// nothing gives back.
constexpr int kAcceptedRole = Qt::UserRole;

} // namespace

TForm2::TForm2(QWidget& parent)
    : QWidget(&parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Manage emails"));
    CreateControls();
}

void TForm2::setVisible(bool visible) {
    // Sized and placed when first shown: the window is made hidden at
    // start-up, and measuring the columns' captions is a good part of its
    // cost there.
    if (visible && !sized_) {
        sized_ = true;
        SizeColumns();
        ensurePolished();
        layout()->activate();
    }
    if (visible && !isVisible()) {
        // Over the main window, frame and all on the screen, every time it
        // opens (the main window may have moved).
        (void)winId();
        CentreOverParent(this);
    }
    QWidget::setVisible(visible);
    // The list takes the keys: with an entry chosen, Delete, F2 and the
    // moves act on it at once.
    if (visible && focusWidget() == nullptr)
        ListView1->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm2::SizeColumns() {
    const DesignScale d(font());
    QHeaderView* header = ListView1->header();
    const int nameWidth = std::max(d(110), header->sectionSizeHint(0));
    const int addressWidth = std::max(d(160), header->sectionSizeHint(1));
    ListView1->setColumnWidth(0, nameWidth);
    ListView1->setColumnWidth(1, addressWidth);
    ListView1->setMinimumSize(
        std::max(d(281), nameWidth + addressWidth + 2 * ListView1->frameWidth()), d(169));
}

// The main window holds this window through a QPointer, which clears
// itself; nothing to undo here (the main window may already be half gone).
TForm2::~TForm2() = default;

void TForm2::CreateControls() {
    const DesignScale d(font());

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels(
        {QStringLiteral("Name (description)"), QStringLiteral("Email address")});
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    ListView1->setAccessibleName(windowTitle());
    ListView1->installEventFilter(this);
    UseClearScrollHandles(ListView1);
    ListView1->header()->setSectionsMovable(false);

    SpeedButton1 = FlatButton(QStringLiteral("&Add email"), "list-add", this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = FlatButton(QStringLiteral("&Delete email"), "list-remove", this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = FlatButton(QStringLiteral("&Close"), "window-close", this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    moveUpButton = FlatButton(QStringLiteral("&Up"), "go-up", this);
    moveUpButton->setObjectName(QStringLiteral("moveUpButton"));
    moveUpButton->setToolTip(QStringLiteral("Move the chosen entry up (Ctrl+Up). The first entry "
                                            "is the one the form offers first."));
    moveDownButton = FlatButton(QStringLiteral("Do&wn"), "go-down", this);
    moveDownButton->setObjectName(QStringLiteral("moveDownButton"));
    moveDownButton->setToolTip(QStringLiteral("Move the chosen entry down (Ctrl+Down)."));

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(d(8), d(8), d(8), d(8));
    grid->addWidget(Bevel1, 0, 0);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(d(8), d(8), d(8), d(8));
    content->setSpacing(d(7));
    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(d(7));
    listRow->addWidget(ListView1, 1);
    auto* moves = new QVBoxLayout;
    moves->setSpacing(d(4));
    for (QToolButton* button : {moveUpButton, moveDownButton}) {
        button->setMinimumHeight(d(22));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        moves->addWidget(button);
    }
    moves->addStretch(1);
    listRow->addLayout(moves);
    content->addLayout(listRow, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(d(7));
    for (QToolButton* button : {SpeedButton1, SpeedButton2, SpeedButton3}) {
        // The drawn width, or more when picture and caption need it.
        button->setMinimumSize(std::max(d(89), button->sizeHint().width()), d(22));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    content->addLayout(buttons);
    grid->addLayout(content, 0, 0);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm2::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm2::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm2::SpeedButton3Click);
    connect(moveUpButton, &QToolButton::clicked, this, &TForm2::moveUpButtonClick);
    connect(moveDownButton, &QToolButton::clicked, this, &TForm2::moveDownButtonClick);
    connect(ListView1, &QTreeWidget::itemChanged, this, &TForm2::ListView1Edited);
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TForm2::UpdateMoveButtons);
    UpdateMoveButtons();
    // Tab goes down the window and along its rows: list, moves, buttons.
    setTabOrder(ListView1, moveUpButton);
    setTabOrder(moveUpButton, moveDownButton);
    setTabOrder(moveDownButton, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
    setTabOrder(SpeedButton2, SpeedButton3);
}

std::vector<Recipient> TForm2::Recipients() const {
    std::vector<Recipient> recipients;
    recipients.reserve(static_cast<std::size_t>(ListView1->topLevelItemCount()));
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        recipients.push_back({FromQt(item->text(0)), FromQt(item->text(1))});
    }
    return recipients;
}

void TForm2::SpeedButton1Click() {
    RunGuarded(this, [this] { AddEmail(); });
    // Whatever came of it, this window has the focus again: once the
    // prompts are gone some window managers bring the main window to the
    // front instead.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void TForm2::AddEmail() {
    // A cancelled prompt returns a null text, which counts as empty.
    const QString typedName =
        AskText(this, QStringLiteral("Adding new email 1/2"), QStringLiteral("Name/Description"));
    const QString address =
        AskText(this, QStringLiteral("Adding new email 2/2"), QStringLiteral("Email address"));
    // Kept as the browser will post it from the form's option, so the
    // list, the summary and the script all show the same name; a name of
    // blanks alone is no name.
    const QString name = OptionText(typedName);
    if (name.isEmpty() || address.isEmpty()) {
        ShowErrorBox(this, QString::fromLatin1(kBlankFieldMessage));
        return;
    }
    auto* item = new QTreeWidgetItem({name, address});
    item->setData(0, kAcceptedRole, name);
    item->setData(1, kAcceptedRole, address);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ListView1->addTopLevelItem(item);
    UpdateMoveButtons();
}

void TForm2::ListView1Edited(QTreeWidgetItem* item, int column) {
    if ((column != 0 && column != 1) || renaming_)
        return;
    RunGuarded(this, [this, item, column] {
        const QString typed = item->text(column);
        const QString accepted = item->data(column, kAcceptedRole).toString();
        QString kept = column == 0 ? OptionText(typed) : typed;
        const bool blank = kept.isEmpty();
        if (blank)
            kept = accepted;
        renaming_ = true;
        item->setText(column, kept);
        item->setData(column, kAcceptedRole, kept);
        renaming_ = false;
        // An address is the one answer a rename can't fall back on
        // silently: an empty one is refused as the prompts refuse it.
        if (blank && column == 1)
            ShowErrorBox(this, QString::fromLatin1(kBlankFieldMessage));
    });
}

void TForm2::ShowEntry(int index) {
    show();
    raise();
    activateWindow();
    QTreeWidgetItem* item = ListView1->topLevelItem(index);
    if (item == nullptr)
        return;
    ListView1->setCurrentItem(item, 0);
    item->setSelected(true);
    ListView1->scrollToItem(item);
    ListView1->setFocus(Qt::OtherFocusReason);
}

void TForm2::MoveChosen(int by) {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    const int from = ListView1->indexOfTopLevelItem(item);
    const int to = from + by;
    if (to < 0 || to >= ListView1->topLevelItemCount())
        return;
    const int column = std::max(0, ListView1->currentColumn());
    ListView1->takeTopLevelItem(from);
    ListView1->insertTopLevelItem(to, item);
    ListView1->setCurrentItem(item, column);
    item->setSelected(true);
    ListView1->scrollToItem(item);
}

void TForm2::moveUpButtonClick() {
    RunGuarded(this, [this] { MoveChosen(-1); });
}

void TForm2::moveDownButtonClick() {
    RunGuarded(this, [this] { MoveChosen(1); });
}

void TForm2::UpdateMoveButtons() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    const int at = selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.first());
    // A move that has nowhere to go is greyed out (and out of Tab's way).
    moveUpButton->setEnabled(at > 0);
    moveDownButton->setEnabled(at >= 0 && at + 1 < ListView1->topLevelItemCount());
}

void TForm2::SpeedButton2Click() {
    RunGuarded(this, [this] {
        const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
        if (selected.isEmpty())
            return;
        delete selected.first();
        // The view moves the selection to the next row; left there, a
        // second press (the focus stays on the button) would delete that
        // one too, and so on down the list.
        ListView1->setCurrentItem(nullptr);
        ListView1->clearSelection();
        UpdateMoveButtons();
    });
}

void TForm2::SpeedButton3Click() {
    RunGuarded(this, [this] { close(); });
}

QString TForm2::Summary() const {
    QString summary;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        summary +=
            OptionText(item->text(0)) + QLatin1Char('<') + item->text(1) + QStringLiteral("> ");
    }
    return summary;
}

void TForm2::FormClose() {
    if (ListView1->topLevelItemCount() == 0)
        return;
    emit SummaryChanged(Summary());
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        SpeedButton3Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // Keys reach the list only while no name is being edited (the editor
    // takes them then).
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            SpeedButton2Click();
            return true;
        }
        // Right and Left go between the name and the address, so F2 edits
        // either.
        if ((key->key() == Qt::Key_Right || key->key() == Qt::Key_Left) &&
            key->modifiers() == Qt::NoModifier && ListView1->currentItem() != nullptr) {
            ListView1->setCurrentItem(ListView1->currentItem(),
                                      key->key() == Qt::Key_Right ? 1 : 0);
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
            key->modifiers() == Qt::ControlModifier) {
            key->key() == Qt::Key_Up ? moveUpButtonClick() : moveDownButtonClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    RunGuarded(this, [this] { FormClose(); });
    // Closing only hides the window; its list stays for the next opening.
    event->accept();
}

} // namespace mailvane
