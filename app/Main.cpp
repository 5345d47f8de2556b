// SPDX-License-Identifier: MIT
// The main window: its controls and layout, its button handlers, the build
// host the generator's Build talks to, and the branding applied when it
// opens (trailer, banner, skin), the link and the banner-storing timer.
#include "app/Main.h"

#include "app/Branding.h"
#include "app/Icons.h"
#include "app/MultiEmails.h"
#include "app/WindowParts.h"
#include "selfimage/ExeMod.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

namespace mailvane {

namespace {

const QColor kNavy(0x00, 0x00, 0x80);

template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QFont BoldFont(const QFont& base, int points) {
    QFont font(base);
    font.setPointSize(points);
    font.setBold(true);
    return font;
}

// A row layout that starts with a fixed indent.
QHBoxLayout* IndentedRow(int indent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(indent);
    return row;
}

// The page's layout: a bevel filling the page with the content laid over it.
QVBoxLayout* BevelledPage(QWidget* page, QFrame* bevel, int inset, int spacing) {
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

// Text of the view as the user sees it: lines joined by line feeds, every
// other character kept as it is (QTextDocument::toPlainText would turn
// no-break spaces into spaces).
QString ViewText(const QPlainTextEdit* view) {
    QString text = view->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Mailvane"));
    setWindowIcon(ApplicationIcon());
    CreateControls();
    CenterOnScreen();
    RunGuarded(this, [this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::SetRecipientWindow(TForm2* form2) {
    form2_ = form2;
}

TForm2* TForm1::RecipientWindow() const {
    return form2_;
}

void TForm1::CreateControls() {
    const DesignScale d(font());

    // Page "Form setup".
    TabSheet1 = Named(new QWidget, "TabSheet1");
    Bevel1 = Named(new QFrame(TabSheet1), "Bevel1");
    QVBoxLayout* page1 = BevelledPage(TabSheet1, Bevel1, d(8), d(7));

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Address email could be sent to"), TabSheet1),
                      "GroupBox1");
    Label2 = Named(new QLabel(QStringLiteral("Address of who gets the submitted form."), GroupBox1),
                   "Label2");
    RadioButton1 =
        Named(new QRadioButton(QStringLiteral("Single address"), GroupBox1), "RadioButton1");
    Edit1 = Named(new QLineEdit(QString::fromLatin1(kSampleAddress), GroupBox1), "Edit1");
    RadioButton2 = Named(
        new QRadioButton(
            QStringLiteral("Choice of addresses (person can choose who gets email, ie sales)"),
            GroupBox1),
        "RadioButton2");
    Edit2 = Named(new QLineEdit(GroupBox1), "Edit2");
    // The field is too narrow for most lists; its tip shows the whole one.
    connect(Edit2, &QLineEdit::textChanged, Edit2, &QLineEdit::setToolTip);
    ShowFromStart(Edit2, QString::fromLatin1(kSampleSummary));
    SpeedButton1 =
        Named(FlatButton(QStringLiteral("Edit"), "document-edit", GroupBox1), "SpeedButton1");
    SetTextColor(RadioButton1, kNavy);
    SetTextColor(RadioButton2, kNavy);
    RadioButton1->setChecked(true);
    Edit2->setEnabled(false);
    SpeedButton1->setEnabled(false);
    Edit1->setMinimumWidth(d(225));
    Edit2->setMinimumWidth(d(225));
    SpeedButton1->setMinimumSize(d(73), d(21));
    {
        auto* box = new QVBoxLayout(GroupBox1);
        box->setContentsMargins(d(8), d(2), d(8), d(10));
        box->setSpacing(0);
        box->addWidget(Label2, 0, Qt::AlignRight);
        box->addSpacing(d(2));
        box->addWidget(RadioButton1);
        QHBoxLayout* single = IndentedRow(d(16));
        single->addWidget(Edit1);
        single->addStretch(1);
        box->addLayout(single);
        box->addSpacing(d(10));
        box->addWidget(RadioButton2);
        QHBoxLayout* choice = IndentedRow(d(16));
        choice->addWidget(Edit2);
        choice->addSpacing(d(7));
        choice->addWidget(SpeedButton1);
        choice->addStretch(1);
        box->addLayout(choice);
    }
    page1->addWidget(GroupBox1);

    GroupBox2 = Named(new QGroupBox(QStringLiteral("Validate data"), TabSheet1), "GroupBox2");
    Label1 = Named(
        new QLabel(QStringLiteral("Check that these feilds are filled out before sending email."),
                   GroupBox2),
        "Label1");
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Their name"), GroupBox2), "CheckBox1");
    CheckBox2 = Named(new QCheckBox(QStringLiteral("Their email address"), GroupBox2), "CheckBox2");
    CheckBox3 = Named(new QCheckBox(QStringLiteral("Subject of email"), GroupBox2), "CheckBox3");
    CheckBox4 = Named(new QCheckBox(QStringLiteral("Message body"), GroupBox2), "CheckBox4");
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) {
        SetTextColor(box, kNavy);
        box->setChecked(true);
    }
    {
        auto* box = new QVBoxLayout(GroupBox2);
        box->setContentsMargins(d(8), d(2), d(8), d(8));
        box->setSpacing(d(6));
        box->addWidget(Label1, 0, Qt::AlignRight);
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(d(7));
        grid->setColumnMinimumWidth(0, d(32));
        grid->setColumnMinimumWidth(1, d(184));
        grid->addWidget(CheckBox1, 0, 1);
        grid->addWidget(CheckBox2, 1, 1);
        grid->addWidget(CheckBox3, 0, 2);
        grid->addWidget(CheckBox4, 1, 2);
        grid->setColumnStretch(3, 1);
        box->addLayout(grid);
    }
    page1->addWidget(GroupBox2);

    GroupBox3 = Named(new QGroupBox(QStringLiteral("Subject Prefix"), TabSheet1), "GroupBox3");
    Label3 = Named(
        new WrappedLabel(QStringLiteral("Adds this text to the subject, then you could setup a "
                                        "filter/rule in your email client to put these emails into "
                                        "a specific folder."),
                         d(345), GroupBox3),
        "Label3");
    Label3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label4 = Named(new QLabel(QStringLiteral("Prefix"), GroupBox3), "Label4");
    SetTextColor(Label4, kNavy);
    Edit3 = Named(new QLineEdit(QString::fromLatin1(kDefaultPrefix), GroupBox3), "Edit3");
    Edit3->setMinimumWidth(d(185));
    {
        auto* box = new QVBoxLayout(GroupBox3);
        box->setContentsMargins(d(8), d(6), d(8), d(8));
        box->setSpacing(d(6));
        box->addWidget(Label3);
        QHBoxLayout* prefix = IndentedRow(d(8));
        prefix->addWidget(Label4);
        prefix->addSpacing(d(10));
        prefix->addWidget(Edit3);
        prefix->addStretch(1);
        box->addLayout(prefix);
    }
    page1->addWidget(GroupBox3);

    SpeedButton2 =
        Named(FlatButton(QStringLiteral("Build"), "document-save", TabSheet1), "SpeedButton2");
    SpeedButton3 =
        Named(FlatButton(QStringLiteral("Reset"), "edit-undo", TabSheet1), "SpeedButton3");
    SpeedButton4 =
        Named(FlatButton(QStringLiteral("Quit"), "application-exit", TabSheet1), "SpeedButton4");
    {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(d(8), 0, d(8), 0);
        row->setSpacing(d(7));
        for (QToolButton* button : {SpeedButton2, SpeedButton3, SpeedButton4}) {
            button->setFont(BoldFont(font(), 10));
            button->setMinimumSize(d(113), d(33));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            row->addWidget(button, 1);
        }
        page1->addLayout(row);
    }
    page1->addStretch(1);

    // Page "Form code".
    TabSheet2 = Named(new QWidget, "TabSheet2");
    Bevel2 = Named(new QFrame(TabSheet2), "Bevel2");
    QVBoxLayout* page2 = BevelledPage(TabSheet2, Bevel2, d(8), d(7));

    GroupBox4 = Named(new QGroupBox(QStringLiteral("Instructions"), TabSheet2), "GroupBox4");
    Label5 = Named(
        new WrappedLabel(QStringLiteral("Insert the html code below into your contact page. Then, "
                                        "make sure that the generated php file is located in the "
                                        "same folder on the server."),
                         d(337), GroupBox4),
        "Label5");
    Label6 = Named(new WrappedLabel(
                       QStringLiteral("You can change the form colors and size with a normal html "
                                      "editor, but be sure not to edit to much as you may break "
                                      "the form and script."),
                       d(337), GroupBox4),
                   "Label6");
    {
        auto* box = new QVBoxLayout(GroupBox4);
        box->setContentsMargins(d(16), d(6), d(16), d(8));
        box->setSpacing(d(4));
        box->addWidget(Label5);
        box->addWidget(Label6);
    }
    page2->addWidget(GroupBox4);

    GroupBox5 = Named(new QGroupBox(QStringLiteral("Form html code"), TabSheet2), "GroupBox5");
    Memo1 = Named(new QPlainTextEdit(GroupBox5), "Memo1");
    // Tab moves on as in every other field; a tab typed into the snippet
    // would be copied with it.
    Memo1->setTabChangesFocus(true);
    UseClearScrollHandles(Memo1);
    // Its height follows the taller first page; this is only the floor.
    Memo1->setMinimumSize(d(353), d(150));
    SpeedButton5 = Named(FlatButton(QStringLiteral("Select all and copy"), "edit-copy", GroupBox5),
                         "SpeedButton5");
    SpeedButton5->setFont(BoldFont(font(), 8));
    SpeedButton5->setMinimumSize(d(177), d(22));
    {
        auto* box = new QVBoxLayout(GroupBox5);
        box->setContentsMargins(d(8), d(2), d(8), d(5));
        box->setSpacing(d(5));
        box->addWidget(Memo1, 1);
        box->addWidget(SpeedButton5, 0, Qt::AlignHCenter);
    }
    page2->addWidget(GroupBox5, 1);

    // What a screen reader calls the fields: the caption that labels each.
    Edit1->setAccessibleName(RadioButton1->text());
    Edit2->setAccessibleName(RadioButton2->text());
    Edit3->setAccessibleName(Label4->text());
    Label4->setBuddy(Edit3);
    Memo1->setAccessibleName(GroupBox5->title());

    CreateDeliveryPage(d);

    // The two drawn pages keep their wide tabs; "Delivery" fits beside them.
    PageControl1 = Named(new PageControl(d(150), 2, this), "PageControl1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Form setup"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Form code"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Delivery"));
    PageControl1->setCurrentWidget(TabSheet1);

    // Below the pages: the banner and the link.
    imgSBIMG = Named(new QLabel(this), "imgSBIMG");
    imgSBIMG->setScaledContents(true);
    imgSBIMG->setMinimumWidth(d(393));
    imgSBIMG->setFixedHeight(d(57));
    imgSBIMG->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    lblTextLink = Named(new QLabel(QStringLiteral("Vist my website"), this), "lblTextLink");
    lblTextLink->setAlignment(Qt::AlignCenter);
    lblTextLink->setCursor(Qt::PointingHandCursor);
    // The caption comes from the trailer: shown as text, never as markup.
    lblTextLink->setTextFormat(Qt::PlainText);
    lblTextLink->installEventFilter(this);
    SetTextColor(lblTextLink, QColor(0x00, 0x00, 0xFF));

    tmSBIMG = Named(new QTimer(this), "tmSBIMG");
    tmSBIMG->setInterval(200);

    auto* window = new QVBoxLayout(this);
    window->setSizeConstraint(QLayout::SetFixedSize);
    window->setContentsMargins(0, d(8), 0, d(2));
    window->setSpacing(0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(d(8), 0, d(8), 0);
    body->setSpacing(d(7));
    body->addWidget(PageControl1);
    body->addWidget(imgSBIMG);
    window->addLayout(body);
    window->addSpacing(d(5));
    window->addWidget(lblTextLink);

    connect(RadioButton1, &QRadioButton::clicked, this, &TForm1::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm1::RadioButton1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    connect(tmSBIMG, &QTimer::timeout, this, &TForm1::tmSBIMGTimer);
}

void TForm1::CreateDeliveryPage(const DesignScale& d) {
    TabSheet3 = Named(new QWidget, "TabSheet3");
    Bevel3 = Named(new QFrame(TabSheet3), "Bevel3");
    QVBoxLayout* page = BevelledPage(TabSheet3, Bevel3, d(8), d(7));
    const auto help = [&d](const char* text, QWidget* parent, const char* name) {
        return Named(new WrappedLabel(QString::fromLatin1(text), d(321), parent), name);
    };
    // A row of widgets after an indent, the rest of the row left empty.
    const auto addRow = [&d](QVBoxLayout* column, int indent,
                             std::initializer_list<QWidget*> widgets) {
        QHBoxLayout* row = IndentedRow(d(indent));
        for (QWidget* widget : widgets) {
            if (widget != *widgets.begin())
                row->addSpacing(d(10));
            row->addWidget(widget);
        }
        row->addStretch(1);
        column->addLayout(row);
    };
    const auto groupColumn = [&d](QGroupBox* box, int spacing) {
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(d(8), d(6), d(8), d(8));
        column->setSpacing(d(spacing));
        return column;
    };
    // A group with a caption and its field in one row, the help line under
    // them; the names are the group's, the caption's, the field's and the
    // help line's.
    struct FieldGroup {
        QGroupBox*& Box;
        QLabel*& Caption;
        QLineEdit*& Field;
        QLabel*& Help;
    };
    const auto fieldGroup = [&](FieldGroup g, const char* title, const char* caption,
                                const char* helpText, const char* const(&names)[4]) {
        g.Box = Named(new QGroupBox(QString::fromLatin1(title), TabSheet3), names[0]);
        g.Caption = Named(new QLabel(QString::fromLatin1(caption), g.Box), names[1]);
        g.Field = Named(new QLineEdit(g.Box), names[2]);
        g.Help = help(helpText, g.Box, names[3]);
        SetTextColor(g.Caption, kNavy);
        g.Field->setMinimumWidth(d(265));
        QVBoxLayout* column = groupColumn(g.Box, 4);
        addRow(column, 8, {g.Caption, g.Field});
        addRow(column, 16, {g.Help});
        page->addWidget(g.Box);
    };

    fieldGroup({GroupBox6, Label7, Edit4, Label8}, "Sender address", "Sender",
               "Address on your site that the emails are sent from.",
               {"GroupBox6", "Label7", "Edit4", "Label8"});

    GroupBox7 = Named(new QGroupBox(QStringLiteral("Email and form"), TabSheet3), "GroupBox7");
    CheckBox5 = Named(new QCheckBox(QStringLiteral("Send as UTF-8"), GroupBox7), "CheckBox5");
    Label9 = help("Lets people write in any language, accents and all.", GroupBox7, "Label9");
    CheckBox6 = Named(new QCheckBox(QStringLiteral("Spam trap"), GroupBox7), "CheckBox6");
    Label10 = help("A hidden field for robots, their emails get dropped.", GroupBox7, "Label10");
    CheckBox7 = Named(new QCheckBox(QStringLiteral("Modern html"), GroupBox7), "CheckBox7");
    Label11 = help("Html5 form with labels, checked by the browser too.", GroupBox7, "Label11");
    {
        QVBoxLayout* column = groupColumn(GroupBox7, 2);
        const std::pair<QCheckBox*, QLabel*> rows[] = {
            {CheckBox5, Label9}, {CheckBox6, Label10}, {CheckBox7, Label11}};
        for (const auto& [box, line] : rows) {
            SetTextColor(box, kNavy);
            addRow(column, 8, {box});
            addRow(column, 16, {line});
            if (box != CheckBox7)
                column->addSpacing(d(5));
        }
    }
    page->addWidget(GroupBox7);

    fieldGroup({GroupBox8, Label12, Edit5, Label13}, "Thank you page", "Page",
               "Page shown after sending, instead of the normal one.",
               {"GroupBox8", "Label12", "Edit5", "Label13"});
    page->addStretch(1);
}

void TForm1::CenterOnScreen() {
    // Polish first so that showing the window does not lay it out again.
    ensurePolished();
    layout()->activate();
    QScreen* screen = this->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // move() places the frame, so the frame is what is centred. Its size is
    // known once the window exists (on systems whose window manager adds
    // the frame later, it is the window's own size).
    (void)winId();
    const QSize outer = frameGeometry().size();
    QPoint topLeft = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
    topLeft.setX(std::max(area.left(), topLeft.x()));
    topLeft.setY(std::max(area.top(), topLeft.y()));
    move(topLeft);
}

void TForm1::RadioButton1Click() {
    RunGuarded(this, [this] {
        const bool single = RadioButton1->isChecked();
        Edit1->setEnabled(single);
        SpeedButton1->setEnabled(!single);
        Edit2->setEnabled(false);
    });
}

void TForm1::SpeedButton1Click() {
    RunGuarded(this, [this] {
        if (form2_ == nullptr)
            return;
        form2_->show();
        form2_->raise();
        form2_->activateWindow();
    });
}

void TForm1::SpeedButton2Click() {
    RunGuarded(this, [this] {
        const BuildResult result = Build(*this);
        // Appending scrolled the view to the last line; show the snippet
        // from its first one.
        Memo1->moveCursor(QTextCursor::Start);
        if (result.Outcome == BuildOutcome::FileError)
            QMessageBox::critical(this, QString::fromLatin1(kErrorTitle),
                                  ToQt(result.ErrorMessage));
    });
}

void TForm1::SpeedButton3Click() {
    RunGuarded(this, [this] {
        Memo1->clear();
        Edit1->setText(QString::fromLatin1(kSampleAddress));
        ShowFromStart(Edit2, QString::fromLatin1(kSampleSummary));
        for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
            box->setChecked(true);
        RadioButton1->setChecked(true);
        Edit1->setEnabled(true);
        SpeedButton1->setEnabled(false);
        Edit3->setText(QString::fromLatin1(kDefaultPrefix));
        Edit4->clear();
        Edit5->clear();
        for (QCheckBox* box : {CheckBox5, CheckBox6, CheckBox7})
            box->setChecked(false);
    });
}

void TForm1::SpeedButton4Click() {
    RunGuarded(this, [this] { close(); });
}

void TForm1::SpeedButton5Click() {
    RunGuarded(this, [this] {
        Memo1->setFocus(Qt::OtherFocusReason);
        Memo1->selectAll();
        // Set the text directly rather than through QPlainTextEdit::copy():
        // an empty selection copies nothing and would leave the old text on
        // the clipboard.
        QGuiApplication::clipboard()->setText(ViewText(Memo1));
    });
}

void TForm1::FormCreate() {
    ApplyTrailer();
    if (ShowBanner())
        ExtractSkin();
}

void TForm1::ApplyTrailer() {
    // Whatever goes wrong here only ends the step; what was set stays.
    // The record is taken from the in-memory image of the program's file,
    // which the banner and skin steps need anyway: the file (several MB)
    // is then read once at start-up instead of twice. A file that can't be
    // read ends this step silently; the banner step reports it.
    const Result<Branding> branding = ReadOwnBranding();
    if (!branding)
        return;
    const std::vector<std::string>& fields = branding.Value().Fields;
    if (fields.empty())
        return;
    QGuiApplication::setApplicationDisplayName(ToQt(fields[0]));
    setWindowTitle(ToQt(fields[0]));
    if (fields.size() < 2)
        return;
    lblTextLink->setText(ToQt(fields[1]));
    if (fields.size() < 3)
        return;
    LinkUrl = fields[2];
}

bool TForm1::ShowBanner() {
    const Result<Branding> branding = ReadOwnBranding();
    if (!branding) {
        ShowError(branding.ErrorMessage());
        return false;
    }
    if (branding.Value().Banner.empty())
        return true;
    std::stringstream stream;
    BytesToStream(branding.Value().Banner, stream);
    const Result<QImage> picture = BannerImage(stream.str());
    if (!picture) {
        ShowError(picture.ErrorMessage());
        return false;
    }
    // The label stretches the picture to its own box.
    imgSBIMG->setPixmap(QPixmap::fromImage(picture.Value()));
    return true;
}

void TForm1::ExtractSkin() {
    const Result<Branding> branding = ReadOwnBranding();
    if (!branding) {
        ShowError(branding.ErrorMessage());
        return;
    }
    if (branding.Value().Skin.empty())
        return;
    const Result<std::string> path = CreateTempSkinFile(branding.Value().Skin);
    if (!path) {
        ShowError(path.ErrorMessage());
        return;
    }
    SkinTempFile = path.Value();
    skinTempId_ = platform::EntryIdentity(SkinTempFile);
    sd1.SetSkinFile(QFile::decodeName(
        QByteArray(SkinTempFile.data(), static_cast<qsizetype>(SkinTempFile.size()))));
    if (const Status on = sd1.SetActive(true); !on)
        ShowError(on.ErrorMessage());
}

void TForm1::FormClose() {
    (void)sd1.SetActive(false);
    // Only the file this window created goes: a name that now holds
    // something else (or a link) is left alone.
    if (const Status removed = RemoveSkinFile(SkinTempFile, skinTempId_); !removed)
        ShowError(removed.ErrorMessage());
    skinTempId_.reset();
}

void TForm1::lblTextLinkClick() {
    RunGuarded(this, [this] {
        // Without an address there is nothing to open, so no browser is
        // started (rather than one showing an empty page).
        if (LinkUrl.empty())
            return;
        // The address is handed over as a URL, never through a shell.
        QDesktopServices::openUrl(QUrl::fromUserInput(ToQt(LinkUrl)));
    });
}

void TForm1::tmSBIMGTimer() {
    RunGuarded(this, [this] {
        tmSBIMG->stop();
        // Only an image that gives back exactly the new banner, with the
        // trailer record still last, is handed over.
        if (const Status stored = StoreOwnBanner(platform::ParamStr(1)); !stored) {
            ShowError(stored.ErrorMessage());
            return;
        }
        if (const Status committed = CommitSelfImage(); !committed) {
            ShowError(committed.ErrorMessage());
            return;
        }
        // The temporary copy takes over; this process ends as the start-up
        // routine's quit would end it, without the close handler.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblTextLink && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            lblTextLink->rect().contains(mouse->position().toPoint()))
            lblTextLinkClick();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    RunGuarded(this, [this] { FormClose(); });
    event->accept();
}

BuildInputs TForm1::CurrentInputs() {
    BuildInputs inputs;
    inputs.Mode = RadioButton1->isChecked() ? RecipientMode::Single : RecipientMode::Choice;
    inputs.SingleAddress = FromQt(Edit1->text());
    if (form2_ != nullptr)
        inputs.Recipients = form2_->Recipients();
    inputs.Require.Name = CheckBox1->isChecked();
    inputs.Require.Address = CheckBox2->isChecked();
    inputs.Require.Subject = CheckBox3->isChecked();
    inputs.Require.Message = CheckBox4->isChecked();
    inputs.SubjectPrefix = FromQt(Edit3->text());
    inputs.Delivery.SenderAddress = FromQt(Edit4->text());
    inputs.Delivery.Utf8 = CheckBox5->isChecked();
    inputs.Delivery.Honeypot = CheckBox6->isChecked();
    inputs.Delivery.ModernHtml = CheckBox7->isChecked();
    inputs.Delivery.ThankYouUrl = FromQt(Edit5->text());
    return inputs;
}

void TForm1::ShowError(const std::string& message) {
    QMessageBox::critical(this, QString::fromLatin1(kErrorTitle), ToQt(message));
}

std::optional<std::string> TForm1::AskScriptPath() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PHP Files (*.php)"));
    dialog.setDefaultSuffix(QStringLiteral("php"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Start in the folder used last in this run, else the home folder:
    // never the current folder, which is the program's own (an installed
    // program's folder is no place for the user's files).
    const QFileInfo last(scriptFileName_);
    dialog.setDirectory(last.isAbsolute() ? last.absolutePath() : QDir::homePath());
    dialog.selectFile(last.fileName());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    scriptFileName_ = chosen.first();
    // Qt's dialogs answer with '/'; the file is written, and named in any
    // error, with the system's own separators.
    const QByteArray path = QFile::encodeName(QDir::toNativeSeparators(scriptFileName_));
    return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

void TForm1::ClearSnippetView() {
    Memo1->clear();
}

void TForm1::AppendSnippetLine(const std::string& line) {
    Memo1->appendPlainText(ToQt(line));
}

void TForm1::ShowFormCodePage() {
    PageControl1->setCurrentWidget(TabSheet2);
}

} // namespace mailvane
