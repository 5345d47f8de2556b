// SPDX-License-Identifier: MIT
// The recipient window: list, add and delete, and the summary it sends
// when it closes.
#include "app/MultiEmails.h"

#include "app/AddEmailPrompt.h"
#include "app/WindowParts.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

namespace mailvane {

namespace {

// Where the window first appears, from the screen's top left corner.
constexpr int kDesignLeft = 477;
constexpr int kDesignTop = 438;

// Keeps the address column out of in-place editing: only names are renamed.
class NoEditorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        return nullptr;
    }
};

QString OptionText(const QString& typed) {
    return ToQt(NormaliseOptionText(FromQt(typed)));
}

// The name an entry was last given, which a rename to nothing gives back.
constexpr int kAcceptedNameRole = Qt::UserRole;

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
        PlaceOnScreen();
    }
    QWidget::setVisible(visible);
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
    ListView1->setItemDelegateForColumn(1, new NoEditorDelegate(ListView1));
    ListView1->setAccessibleName(windowTitle());
    ListView1->installEventFilter(this);
    UseClearScrollHandles(ListView1);
    ListView1->header()->setSectionsMovable(false);

    SpeedButton1 = FlatButton(QStringLiteral("Add email"), "list-add", this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = FlatButton(QStringLiteral("Delete email"), "list-remove", this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = FlatButton(QStringLiteral("Close"), "window-close", this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(d(8), d(8), d(8), d(8));
    grid->addWidget(Bevel1, 0, 0);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(d(8), d(8), d(8), d(8));
    content->setSpacing(d(7));
    content->addWidget(ListView1, 1);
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
    connect(ListView1, &QTreeWidget::itemChanged, this, &TForm2::ListView1Edited);
}

void TForm2::PlaceOnScreen() {
    ensurePolished();
    layout()->activate();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // Keep the whole window, frame and all, on screens smaller than the one
    // it was drawn for.
    (void)winId(); // the frame's size is known once the window exists
    const QSize outer = frameGeometry().size();
    const int left = std::max(
        area.left(), std::min(area.left() + kDesignLeft, area.right() + 1 - outer.width()));
    const int top =
        std::max(area.top(), std::min(area.top() + kDesignTop, area.bottom() + 1 - outer.height()));
    move(left, top);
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
    item->setData(0, kAcceptedNameRole, name);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ListView1->addTopLevelItem(item);
}

void TForm2::ListView1Edited(QTreeWidgetItem* item, int column) {
    if (column != 0 || renaming_)
        return;
    RunGuarded(this, [this, item] {
        const QString typed = item->text(0);
        QString name = OptionText(typed);
        if (name.isEmpty())
            name = item->data(0, kAcceptedNameRole).toString();
        renaming_ = true;
        item->setText(0, name);
        item->setData(0, kAcceptedNameRole, name);
        renaming_ = false;
    });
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
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    RunGuarded(this, [this] { FormClose(); });
    // Closing only hides the window; its list stays for the next opening.
    event->accept();
}

} // namespace mailvane
