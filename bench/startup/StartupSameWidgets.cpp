// SPDX-License-Identifier: MIT
// Baseline for the start-up probe: plain Qt building what the program
// shows at start: the main window with its three pages in a scroll area,
// the same controls, captions and layouts (the snippet view in the
// fixed-width font, the hidden line for the saved script's path), the
// banner and the link below the pages, and the same theme icons on the
// buttons and the window (taken from the theme alone: this baseline has no
// pictures of its own). No hidden window: the recipient window and the
// settings windows are not built.
// What the program does beyond it (its own file's branding, the built-in
// pictures, the design scale, the hidden recipient window) is what the
// comparison measures.
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextOption>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// Pixels of the drawn layout, grown with the font as the program does.
class Scale {
public:
    // advance/26 is twice the mean letter width, since there are 52 letters. (x+1)/2 rounds that
    // to the nearest pixel, and the result is divided by 6 with a floor of 1. For example, an
    // advance of 364 gives 14, then 7, then a factor of about 1.167; an advance of 312 gives 12,
    // then 6, then 1.0.
    explicit Scale(const QFont& font) {
        const QFontMetrics metrics(font);
        const int advance = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        factor_ = std::max(1.0, ((advance / 26 + 1) / 2) / 6.0);
    }
    // Values are rounded to the nearest pixel: d(8) at 1.167 gives 9.33, which becomes 9.
    int operator()(int pixels) const { return static_cast<int>(std::lround(pixels * factor_)); }

private:
    double factor_ = 1;
};

// Captions in the program's colours.
template <typename W> W* Coloured(W* widget, const QColor& colour = QColor(0x00, 0x00, 0x80)) {
    // Three palette roles are set, so the colour reaches plain labels, button and check-box
    // captions, and edit text alike. The default is navy.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
    return widget;
}

QToolButton* Button(const char* caption, const char* icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(QString::fromLatin1(caption));
    // QIcon::fromTheme gives a null icon when the theme lacks the name, so the button then shows
    // text only.
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

// A wrapped text of a fixed width, measured once: left to the layout, a
// word-wrapped label's height for each width it is offered would be
// computed anew on every pass, which is no floor.
QLabel* Wrapped(const char* text, int width, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setWordWrap(true);
    // The height is taken for this one width and fixed along with the width, so the layout never
    // asks for it again.
    label->setFixedSize(width, label->heightForWidth(width));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The indent comes first, then the widgets with the given gap. The trailing stretch keeps them at
// the left at their own widths.
QHBoxLayout* Row(int indent, std::initializer_list<QWidget*> widgets, int gap) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    row->addSpacing(indent);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch(1);
    return row;
}

// The bevel and the content layout share grid cell 0,0, so the content sits over the sunken panel
// and is inset from it. The content layout is returned for the caller to fill.
QVBoxLayout* Page(QWidget* page, int inset, int spacing) {
    auto* bevel = new QFrame(page);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(bevel, 0, 0);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(inset, inset, inset, inset);
    content->setSpacing(spacing);
    grid->addLayout(content, 0, 0);
    return content;
}

QGroupBox* Group(const char* title, QWidget* page) {
    return new QGroupBox(QString::fromLatin1(title), page);
}

// The margins and the spacing are scaled, with a wider bottom margin than top margin.
QVBoxLayout* Column(QGroupBox* box, const Scale& d, int spacing) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(d(8), d(6), d(8), d(8));
    column->setSpacing(d(spacing));
    return column;
}

QWidget* SetupPage(const Scale& d) {
    auto* page = new QWidget;
    QVBoxLayout* content = Page(page, d(8), d(7));

    QGroupBox* address = Group("Address email could be sent to", page);
    auto* single = Coloured(new QRadioButton(QStringLiteral("Single address"), address));
    auto* singleField = new QLineEdit(QStringLiteral("webmaster@example.com"), address);
    auto* choice = Coloured(new QRadioButton(
        QStringLiteral("Choice of addresses (person can choose who gets email, ie sales)"),
        address));
    auto* choiceField = new QLineEdit(
        QStringLiteral("Sales<sales@example.com> Service<service@example.com> "), address);
    // The cursor is moved to the start, so the long text shows its beginning and not its end.
    choiceField->setCursorPosition(0);
    QToolButton* edit = Button("Edit", "document-edit", address);
    // The start state: single address is chosen, and the choice field and its Edit button are
    // disabled.
    single->setChecked(true);
    choiceField->setEnabled(false);
    edit->setEnabled(false);
    singleField->setMinimumWidth(d(225));
    choiceField->setMinimumWidth(d(225));
    edit->setMinimumSize(d(73), d(21));
    QVBoxLayout* column = Column(address, d, 0);
    column->addWidget(
        new QLabel(QStringLiteral("Address of who gets the submitted form."), address), 0,
        Qt::AlignRight);
    column->addWidget(single);
    column->addLayout(Row(d(16), {singleField}, 0));
    column->addSpacing(d(10));
    column->addWidget(choice);
    column->addLayout(Row(d(16), {choiceField, edit}, d(7)));
    content->addWidget(address);

    QGroupBox* validate = Group("Validate data", page);
    column = Column(validate, d, 6);
    column->addWidget(
        new QLabel(QStringLiteral("Check that these feilds are filled out before sending email."),
                   validate),
        0, Qt::AlignRight);
    auto* boxes = new QGridLayout;
    boxes->setColumnMinimumWidth(0, d(32));
    boxes->setColumnMinimumWidth(1, d(184));
    const char* const captions[] = {"Their name", "Their email address", "Subject of email",
                                    "Message body"};
    // Row i%2 and column 1+i/2 place the boxes as (0,1), (1,1), (0,2), (1,2). Column 0 stays empty
    // as a d(32) indent, and column 3 takes the stretch.
    for (int i = 0; i < 4; ++i) {
        auto* box = Coloured(new QCheckBox(QString::fromLatin1(captions[i]), validate));
        box->setChecked(true);
        boxes->addWidget(box, i % 2, 1 + i / 2);
    }
    boxes->setColumnStretch(3, 1);
    column->addLayout(boxes);
    content->addWidget(validate);

    QGroupBox* prefix = Group("Subject Prefix", page);
    column = Column(prefix, d, 6);
    QLabel* help = Wrapped("Adds this text to the subject, then you could setup a filter/rule in "
                           "your email client to put these emails into a specific folder.",
                           d(345), prefix);
    help->setAlignment(Qt::AlignRight | Qt::AlignTop);
    column->addWidget(help);
    auto* prefixField = new QLineEdit(QStringLiteral("[webform]"), prefix);
    prefixField->setMinimumWidth(d(185));
    column->addLayout(
        Row(d(8), {Coloured(new QLabel(QStringLiteral("Prefix"), prefix)), prefixField}, d(10)));
    content->addWidget(prefix);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(d(7));
    const std::pair<const char*, const char*> actions[] = {
        {"Build", "document-save"}, {"Reset", "edit-undo"}, {"Quit", "application-exit"}};
    // The action buttons get a bold 10-point font and stretch factor 1, so they share the row
    // width equally.
    for (const auto& [caption, icon] : actions) {
        QToolButton* button = Button(caption, icon, page);
        QFont bold = button->font();
        bold.setPointSize(10);
        bold.setBold(true);
        button->setFont(bold);
        button->setMinimumSize(d(113), d(33));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    content->addLayout(buttons);
    // The trailing stretch keeps the groups at the top of the page.
    content->addStretch(1);
    return page;
}

QWidget* CodePage(const Scale& d) {
    auto* page = new QWidget;
    QVBoxLayout* content = Page(page, d(8), d(7));
    QGroupBox* instructions = Group("Instructions", page);
    QVBoxLayout* column = Column(instructions, d, 4);
    column->addWidget(Wrapped("Insert the html code below into your contact page. Then, make sure "
                              "that the generated php file is located in the same folder on the "
                              "server.",
                              d(337), instructions));
    column->addWidget(Wrapped("You can change the form colors and size with a normal html editor, "
                              "but be sure not to edit to much as you may break the form and "
                              "script.",
                              d(337), instructions));
    // This is an empty, hidden label, still measured at its fixed width, in place of the saved
    // path's line.
    QLabel* saved = Wrapped("", d(337), instructions);
    saved->setVisible(false);
    column->addWidget(saved);
    content->addWidget(instructions);
    QGroupBox* code = Group("Form html code", page);
    column = Column(code, d, 5);
    auto* view = new QPlainTextEdit(code);
    // The family list starts with the system's own fixed font, followed by fallbacks. The
    // TypeWriter hint guides matching when none of them is installed.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFamilies({fixed.family(), QStringLiteral("Consolas"), QStringLiteral("Courier New"),
                       QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                       QStringLiteral("Noto Sans Mono"), QStringLiteral("Courier")});
    fixed.setStyleHint(QFont::TypeWriter);
    view->setFont(fixed);
    view->setWordWrapMode(QTextOption::WordWrap);
    view->setMinimumSize(d(353), d(150));
    column->addWidget(view, 1);
    QToolButton* copy = Button("Select all and copy", "edit-copy", code);
    copy->setMinimumSize(d(177), d(22));
    column->addWidget(copy, 0, Qt::AlignHCenter);
    // The code group gets stretch 1, so the text view takes any spare height.
    content->addWidget(code, 1);
    return page;
}

QWidget* DeliveryPage(const Scale& d) {
    auto* page = new QWidget;
    QVBoxLayout* content = Page(page, d(8), d(7));
    // Each call adds a group holding a caption-and-edit row and an indented help row. It captures
    // page, content and d by reference, and is only called within this function while they exist.
    const auto field = [&](const char* title, const char* caption, const char* help) {
        QGroupBox* group = Group(title, page);
        QVBoxLayout* column = Column(group, d, 4);
        auto* edit = new QLineEdit(group);
        edit->setMinimumWidth(d(265));
        column->addLayout(
            Row(d(8), {Coloured(new QLabel(QString::fromLatin1(caption), group)), edit}, d(10)));
        column->addLayout(Row(d(16), {Wrapped(help, d(321), group)}, 0));
        content->addWidget(group);
    };
    field("Sender address", "Sender", "Address on your site that the emails are sent from.");
    QGroupBox* options = Group("Email and form", page);
    QVBoxLayout* column = Column(options, d, 2);
    const std::pair<const char*, const char*> rows[] = {
        {"Send as UTF-8", "Lets people write in any language, accents and all."},
        {"Spam trap", "A hidden field for robots, their emails get dropped."},
        {"Modern html", "Html5 form with labels, checked by the browser too."}};
    // Each option is a check box followed by its indented help and a d(5) gap.
    for (const auto& [caption, help] : rows) {
        column->addLayout(
            Row(d(8), {Coloured(new QCheckBox(QString::fromLatin1(caption), options))}, 0));
        column->addLayout(Row(d(16), {Wrapped(help, d(321), options)}, 0));
        column->addSpacing(d(5));
    }
    content->addWidget(options);
    field("Thank you page", "Page", "Page shown after sending, instead of the normal one.");
    QGroupBox* more = Group("More settings", page);
    column = Column(more, d, 4);
    QToolButton* robots = Button("Robot checks", "document-edit", more);
    robots->setToolTip(QStringLiteral("Time on the page, links, emails an hour, sites."));
    QToolButton* sending = Button("Server and archive", "document-edit", more);
    sending->setToolTip(QStringLiteral("SMTP server, a copy of every email."));
    column->addLayout(Row(d(8), {robots, sending}, d(10)));
    content->addWidget(more);
    content->addStretch(1);
    return page;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mailvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.mailvane.Mailvane"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.mailvane.Mailvane")));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Mailvane"));
    // The scale comes from the window's font before any page is built, so every size uses the same
    // factor.
    const Scale d(window.font());
    auto* pages = new QTabWidget;
    pages->addTab(SetupPage(d), QStringLiteral("Form setup"));
    pages->addTab(CodePage(d), QStringLiteral("Form code"));
    pages->addTab(DeliveryPage(d), QStringLiteral("Delivery"));
    auto* scroll = new QScrollArea(&window);
    scroll->setFrameShape(QFrame::NoFrame);
    // The tab widget is sized to its own hint and the scroll area is fixed to that size, so no
    // scroll bars show at start.
    scroll->setWidget(pages);
    pages->resize(pages->sizeHint());
    scroll->setFixedSize(pages->size());
    // The banner is an empty label of fixed height: it has no picture.
    auto* banner = new QLabel(&window);
    banner->setScaledContents(true);
    banner->setMinimumWidth(d(393));
    banner->setFixedHeight(d(57));
    auto* link = new QLabel(QStringLiteral("Vist my website"), &window);
    link->setAlignment(Qt::AlignCenter);
    Coloured(link, QColor(0x00, 0x00, 0xFF));
    auto* layout = new QVBoxLayout(&window);
    // SetFixedSize gives the window the layout's size hint and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(d(8), d(8), d(8), d(2));
    layout->setSpacing(d(7));
    layout->addWidget(scroll);
    layout->addWidget(banner);
    layout->addWidget(link);

    // adjustSize settles the final size first, so the centre of the screen's available area is
    // computed from it. Without a screen the window is shown where the system puts it.
    if (QScreen* screen = window.screen()) {
        window.adjustSize();
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    return QApplication::exec();
}
