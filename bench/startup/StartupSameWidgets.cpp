// SPDX-License-Identifier: MIT
// Baseline for the start-up probe that builds what the program builds, in
// plain Qt: the main window with its three pages in a scroll area, the same
// controls, captions and layouts (the snippet view in the fixed-width font,
// the hidden line for the saved script's path), the banner and the link
// below the pages, the hidden recipient, robot and sending windows, and the same
// theme icons on the buttons and windows (taken from the theme alone: this
// baseline has no pictures of its own).
// What the program does beyond it (its own file's branding, the built-in
// pictures, the design scale) is what the comparison measures.
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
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
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

namespace {

// Pixels of the drawn layout, grown with the font as the program does.
class Scale {
public:
    explicit Scale(const QFont& font) {
        const QFontMetrics metrics(font);
        const int advance = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        factor_ = std::max(1.0, ((advance / 26 + 1) / 2) / 6.0);
    }
    int operator()(int pixels) const { return static_cast<int>(std::lround(pixels * factor_)); }

private:
    double factor_ = 1;
};

// Captions in the program's colours.
template <typename W> W* Coloured(W* widget, const QColor& colour = QColor(0x00, 0x00, 0x80)) {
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
    label->setFixedSize(width, label->heightForWidth(width));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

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
    choiceField->setCursorPosition(0);
    QToolButton* edit = Button("Edit", "document-edit", address);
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
    QLabel* saved = Wrapped("", d(337), instructions);
    saved->setVisible(false);
    column->addWidget(saved);
    content->addWidget(instructions);
    QGroupBox* code = Group("Form html code", page);
    column = Column(code, d, 5);
    auto* view = new QPlainTextEdit(code);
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
    content->addWidget(code, 1);
    return page;
}

QWidget* DeliveryPage(const Scale& d) {
    auto* page = new QWidget;
    QVBoxLayout* content = Page(page, d(8), d(7));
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

// A settings window around its page: the page, a Close button under it,
// and the size the two need.
void FrameSettingsWindow(QWidget* window, QWidget* page, const char* title, const Scale& d) {
    auto* frame = new QVBoxLayout(window);
    frame->setContentsMargins(d(8), d(8), d(8), d(8));
    frame->setSpacing(d(7));
    frame->addWidget(page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button("Close", "window-close", window));
    frame->addLayout(buttons);
    frame->setSizeConstraint(QLayout::SetFixedSize);
    window->setWindowTitle(QString::fromLatin1(title));
}

// The hidden window of the robot settings, opened from the Delivery page.
void BuildRobotsWindow(QWidget* window, const Scale& d) {
    auto* page = new QWidget(window);
    QVBoxLayout* content = Page(page, d(8), d(7));
    QGroupBox* checks = Group("Robot checks", page);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(d(10));
    const char* const rows[][2] = {{"Seconds", "least time on the page (needs JavaScript)"},
                                   {"Links", "most links in a message"},
                                   {"Per hour", "most emails from one visitor"}};
    int row = 0;
    for (const auto& [caption, help] : rows) {
        auto* edit = new QLineEdit(checks);
        edit->setFixedWidth(d(60));
        grid->addWidget(Coloured(new QLabel(QString::fromLatin1(caption), checks)), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(help), checks), row, 2);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    Column(checks, d, 4)->addLayout(grid);
    content->addWidget(checks);
    const char* const fields[][3] = {
        {"Counters folder", "Folder", "Server folder for the hourly counts, outside the web root."},
        {"Allowed sites", "Sites", "Sites the form may be sent from, a space between them."}};
    for (const auto& [title, caption, help] : fields) {
        QGroupBox* group = Group(title, page);
        QVBoxLayout* column = Column(group, d, 4);
        auto* edit = new QLineEdit(group);
        edit->setMinimumWidth(d(265));
        column->addLayout(
            Row(d(8), {Coloured(new QLabel(QString::fromLatin1(caption), group)), edit}, d(10)));
        column->addLayout(Row(d(16), {Wrapped(help, d(321), group)}, 0));
        content->addWidget(group);
    }
    QGroupBox* confirmation = Group("Confirmation page", page);
    QVBoxLayout* column = Column(confirmation, d, 4);
    column->addLayout(
        Row(d(8), {Coloured(new QCheckBox(QStringLiteral("Hide the address"), confirmation))}, 0));
    column->addLayout(Row(
        d(16),
        {Wrapped("Shows the recipient's name, never an email address.", d(321), confirmation)}, 0));
    content->addWidget(confirmation);
    FrameSettingsWindow(window, page, "Robots", d);
}

// The hidden window of the sending settings, opened from the Delivery page.
void BuildSendingWindow(QWidget* window, const Scale& d) {
    auto* page = new QWidget(window);
    QVBoxLayout* content = Page(page, d(8), d(7));
    QGroupBox* server = Group("SMTP server", page);
    const auto caption = [server](const char* text) {
        return Coloured(new QLabel(QString::fromLatin1(text), server));
    };
    auto* host = new QLineEdit(server);
    host->setPlaceholderText(QStringLiteral("smtp.example.com"));
    host->setMinimumWidth(d(150));
    auto* port = new QLineEdit(server);
    port->setFixedWidth(d(48));
    port->setPlaceholderText(QStringLiteral("587"));
    auto* security = new QHBoxLayout;
    security->setSpacing(d(16));
    for (const char* word : {"starttls", "tls", "none"})
        security->addWidget(Coloured(new QRadioButton(QString::fromLatin1(word), server)));
    security->addStretch(1);
    auto* passwordFile = new QLineEdit(server);
    passwordFile->setPlaceholderText(QStringLiteral("/home/site/smtp-password"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(d(10));
    grid->setVerticalSpacing(d(4));
    grid->addWidget(caption("Server"), 0, 0);
    grid->addLayout(Row(0, {host, caption("Port"), port}, d(10)), 0, 1);
    grid->addWidget(caption("Security"), 1, 0);
    grid->addLayout(security, 1, 1);
    grid->addWidget(caption("Login"), 2, 0);
    grid->addWidget(new QLineEdit(server), 2, 1);
    grid->addWidget(caption("Password file"), 3, 0);
    grid->addWidget(passwordFile, 3, 1);
    grid->setColumnStretch(1, 1);
    QVBoxLayout* column = Column(server, d, 4);
    column->addLayout(grid);
    column->addLayout(Row(d(8),
                          {Wrapped("Without a server the web server sends the email. The "
                                   "password is read on the server, from this file outside the "
                                   "web root.",
                                   d(321), server)},
                          0));
    content->addWidget(server);
    QGroupBox* archive = Group("Archive", page);
    column = Column(archive, d, 4);
    auto* folder = new QLineEdit(archive);
    folder->setPlaceholderText(QStringLiteral("/home/site/mail-archive"));
    folder->setMinimumWidth(d(265));
    column->addLayout(
        Row(d(8), {Coloured(new QLabel(QStringLiteral("Folder"), archive)), folder}, d(10)));
    column->addLayout(Row(d(16),
                          {Wrapped("Folder on the server that keeps a copy of every email, "
                                   "outside the web root.",
                                   d(321), archive)},
                          0));
    content->addWidget(archive);
    FrameSettingsWindow(window, page, "Sending", d);
}

void BuildRecipientWindow(QWidget* window) {
    const Scale d(window->font());
    window->setWindowTitle(QStringLiteral("Manage emails"));
    auto* bevel = new QFrame(window);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* list = new QTreeWidget(window);
    list->setHeaderLabels({QStringLiteral("Name (description)"), QStringLiteral("Email address")});
    list->setRootIsDecorated(false);
    list->setColumnWidth(0, d(110));
    list->setColumnWidth(1, d(160));
    list->setMinimumSize(d(281), d(169));
    auto* grid = new QGridLayout(window);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(d(8), d(8), d(8), d(8));
    grid->addWidget(bevel, 0, 0);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(d(8), d(8), d(8), d(8));
    content->setSpacing(d(7));
    content->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(d(7));
    const std::pair<const char*, const char*> actions[] = {
        {"Add email", "list-add"}, {"Delete email", "list-remove"}, {"Close", "window-close"}};
    for (const auto& [caption, icon] : actions) {
        QToolButton* button = Button(caption, icon, window);
        button->setMinimumSize(std::max(d(89), button->sizeHint().width()), d(22));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    content->addLayout(buttons);
    grid->addLayout(content, 0, 0);
    window->move(477, 438);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mailvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.mailvane.Mailvane"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.mailvane.Mailvane")));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Mailvane"));
    const Scale d(window.font());
    auto* pages = new QTabWidget;
    pages->addTab(SetupPage(d), QStringLiteral("Form setup"));
    pages->addTab(CodePage(d), QStringLiteral("Form code"));
    pages->addTab(DeliveryPage(d), QStringLiteral("Delivery"));
    auto* scroll = new QScrollArea(&window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(pages);
    pages->resize(pages->sizeHint());
    scroll->setFixedSize(pages->size());
    auto* banner = new QLabel(&window);
    banner->setScaledContents(true);
    banner->setMinimumWidth(d(393));
    banner->setFixedHeight(d(57));
    auto* link = new QLabel(QStringLiteral("Vist my website"), &window);
    link->setAlignment(Qt::AlignCenter);
    Coloured(link, QColor(0x00, 0x00, 0xFF));
    auto* layout = new QVBoxLayout(&window);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(d(8), d(8), d(8), d(2));
    layout->setSpacing(d(7));
    layout->addWidget(scroll);
    layout->addWidget(banner);
    layout->addWidget(link);

    auto* recipients = new QWidget(&window, Qt::Tool);
    BuildRecipientWindow(recipients);
    BuildRobotsWindow(new QDialog(&window), d);
    BuildSendingWindow(new QDialog(&window), d);

    if (QScreen* screen = window.screen()) {
        window.adjustSize();
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    return QApplication::exec();
}
