// SPDX-License-Identifier: MIT
// The main window's controls: the three pages, the banner and link below
// them, the window's layout, and the state the window opens with and
// "Reset" puts back.
#include "app/Main.h"
#include "app/SnippetView.h"
#include "app/WindowParts.h"
#include "brandedexe/BrandedImage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <initializer_list>
#include <utility>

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

// Adds to `column` a row of widgets after a fixed indent, `gap` apart, the
// rest of the row left empty.
void AddRow(QVBoxLayout* column, int indent, int gap, std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(indent);
    for (QWidget* widget : widgets) {
        if (widget != *widgets.begin())
            row->addSpacing(gap);
        row->addWidget(widget);
    }
    row->addStretch(1);
    column->addLayout(row);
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

} // namespace

void TForm1::CreateControls() {
    const DesignScale d(font());
    CreateSetupPage(d);
    CreateCodePage(d);
    CreateDeliveryPage(d);
    CreateRobotsPage(d);
    CreatePageControl(d);
    CreateFooter(d);
    LayOutWindow(d);
    ConnectHandlers();
}

void TForm1::CreateSetupPage(const DesignScale& d) {
    TabSheet1 = Named(new QWidget, "TabSheet1");
    Bevel1 = Named(new QFrame(TabSheet1), "Bevel1");
    QVBoxLayout* page1 = BevelledPage(TabSheet1, Bevel1, d(8), d(7));

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Address email could be sent to"), TabSheet1),
                      "GroupBox1");
    Label2 = Named(new QLabel(QStringLiteral("Address of who gets the submitted form."), GroupBox1),
                   "Label2");
    RadioButton1 =
        Named(new QRadioButton(QStringLiteral("Single address"), GroupBox1), "RadioButton1");
    Edit1 = Named(new QLineEdit(GroupBox1), "Edit1");
    RadioButton2 = Named(
        new QRadioButton(
            QStringLiteral("Choice of addresses (person can choose who gets email, ie sales)"),
            GroupBox1),
        "RadioButton2");
    Edit2 = Named(new QLineEdit(GroupBox1), "Edit2");
    // The field is too narrow for most lists; its tip shows the whole one.
    connect(Edit2, &QLineEdit::textChanged, Edit2, &QLineEdit::setToolTip);
    SpeedButton1 =
        Named(FlatButton(QStringLiteral("Edit"), "document-edit", GroupBox1), "SpeedButton1");
    SetTextColor(RadioButton1, kNavy);
    SetTextColor(RadioButton2, kNavy);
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
        AddRow(box, d(16), 0, {Edit1});
        box->addSpacing(d(10));
        box->addWidget(RadioButton2);
        AddRow(box, d(16), d(7), {Edit2, SpeedButton1});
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
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        SetTextColor(box, kNavy);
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
    Edit3 = Named(new QLineEdit(GroupBox3), "Edit3");
    Edit3->setMinimumWidth(d(185));
    {
        auto* box = new QVBoxLayout(GroupBox3);
        box->setContentsMargins(d(8), d(6), d(8), d(8));
        box->setSpacing(d(6));
        box->addWidget(Label3);
        AddRow(box, d(8), d(10), {Label4, Edit3});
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

    // What a screen reader calls the fields: the caption that labels each.
    Edit1->setAccessibleName(RadioButton1->text());
    Edit2->setAccessibleName(RadioButton2->text());
    Edit3->setAccessibleName(Label4->text());
    Label4->setBuddy(Edit3);
}

void TForm1::CreateCodePage(const DesignScale& d) {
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
    // Where the last build saved the script, in a line of its own under the
    // instructions; hidden until a build saves one.
    Label14 = Named(new WrappedLabel(QString(), d(337), GroupBox4), "Label14");
    // A path is shown as it is, never as markup, and can be copied.
    Label14->setTextFormat(Qt::PlainText);
    Label14->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label14->setVisible(false);
    {
        auto* box = new QVBoxLayout(GroupBox4);
        box->setContentsMargins(d(16), d(6), d(16), d(8));
        box->setSpacing(d(4));
        box->addWidget(Label5);
        box->addWidget(Label6);
        box->addWidget(Label14);
    }
    page2->addWidget(GroupBox4);

    GroupBox5 = Named(new QGroupBox(QStringLiteral("Form html code"), TabSheet2), "GroupBox5");
    Memo1 = Named(new QPlainTextEdit(GroupBox5), "Memo1");
    // Code reads best in the system's fixed-width font, its lines broken
    // only where they have a blank, never inside a tag's name or value.
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setWordWrapMode(QTextOption::WordWrap);
    WrapOnlyAtBlanks(Memo1);
    // Tab moves on as in every other field; a tab typed into the snippet
    // would be copied with it.
    Memo1->setTabChangesFocus(true);
    UseClearScrollHandles(Memo1);
    // Its height follows the taller first page; this is only the floor.
    memoFloor_ = d(150);
    Memo1->setMinimumSize(d(353), memoFloor_);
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

    Memo1->setAccessibleName(GroupBox5->title());
}

void TForm1::CreateDeliveryPage(const DesignScale& d) {
    TabSheet3 = Named(new QWidget, "TabSheet3");
    Bevel3 = Named(new QFrame(TabSheet3), "Bevel3");
    QVBoxLayout* page = BevelledPage(TabSheet3, Bevel3, d(8), d(7));
    const auto help = [&d](const char* text, QWidget* parent, const char* name) {
        return Named(new WrappedLabel(QString::fromLatin1(text), d(321), parent), name);
    };
    const auto addRow = [&d](QVBoxLayout* column, int indent,
                             std::initializer_list<QWidget*> widgets) {
        AddRow(column, d(indent), d(10), widgets);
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

    // The robot settings have a window of their own: a fourth tab would
    // not fit beside the three.
    GroupBox13 = Named(new QGroupBox(QStringLiteral("Robots"), TabSheet3), "GroupBox13");
    SpeedButton6 = Named(FlatButton(QStringLiteral("Robot checks"), "document-edit", GroupBox13),
                         "SpeedButton6");
    Label26 = Named(
        new QLabel(QStringLiteral("Time on the page, links, emails an hour, sites."), GroupBox13),
        "Label26");
    addRow(groupColumn(GroupBox13, 4), 8, {SpeedButton6, Label26});
    page->addWidget(GroupBox13);
    page->addStretch(1);
}

void TForm1::CreateRobotsPage(const DesignScale& d) {
    RobotsWindow = Named(new QDialog(this), "RobotsWindow");
    RobotsWindow->setWindowTitle(QStringLiteral("Robots"));
    TabSheet4 = Named(new QWidget(RobotsWindow), "TabSheet4");
    Bevel4 = Named(new QFrame(TabSheet4), "Bevel4");
    QVBoxLayout* page = BevelledPage(TabSheet4, Bevel4, d(8), d(7));
    const auto caption = [](const char* text, QWidget* parent, const char* name) {
        QLabel* label = Named(new QLabel(QString::fromLatin1(text), parent), name);
        SetTextColor(label, kNavy);
        return label;
    };
    const auto groupColumn = [&d](QGroupBox* box) {
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(d(8), d(6), d(8), d(8));
        column->setSpacing(d(4));
        return column;
    };

    // The three numbers: a caption, a short field and its help beside it.
    GroupBox9 = Named(new QGroupBox(QStringLiteral("Robot checks"), TabSheet4), "GroupBox9");
    {
        auto* grid = new QGridLayout;
        grid->setContentsMargins(d(8), 0, 0, 0);
        grid->setHorizontalSpacing(d(10));
        grid->setVerticalSpacing(d(4));
        struct NumberRow {
            QLabel*& Caption;
            QLineEdit*& Field;
            QLabel*& Help;
            const char* CaptionText;
            const char* HelpText;
            const char* Names[3];
        };
        const NumberRow rows[] = {
            {Label15,
             Edit6,
             Label16,
             "Seconds",
             "least time on the page (needs JavaScript)",
             {"Label15", "Edit6", "Label16"}},
            {Label17,
             Edit7,
             Label18,
             "Links",
             "most links in a message",
             {"Label17", "Edit7", "Label18"}},
            {Label19,
             Edit8,
             Label20,
             "Per hour",
             "most emails from one visitor",
             {"Label19", "Edit8", "Label20"}},
        };
        int row = 0;
        for (const NumberRow& r : rows) {
            r.Caption = caption(r.CaptionText, GroupBox9, r.Names[0]);
            r.Field = Named(new QLineEdit(GroupBox9), r.Names[1]);
            r.Field->setFixedWidth(d(60));
            r.Help = Named(new QLabel(QString::fromLatin1(r.HelpText), GroupBox9), r.Names[2]);
            grid->addWidget(r.Caption, row, 0);
            grid->addWidget(r.Field, row, 1);
            grid->addWidget(r.Help, row, 2);
            ++row;
        }
        grid->setColumnStretch(2, 1);
        groupColumn(GroupBox9)->addLayout(grid);
    }
    page->addWidget(GroupBox9);

    // A folder and the site list: a caption and a wide field, help under.
    struct FieldGroup {
        QGroupBox*& Box;
        QLabel*& Caption;
        QLineEdit*& Field;
        QLabel*& Help;
        const char* Title;
        const char* CaptionText;
        const char* HelpText;
        const char* Names[4];
    };
    const FieldGroup groups[] = {
        {GroupBox10,
         Label21,
         Edit9,
         Label22,
         "Counters folder",
         "Folder",
         "Server folder for the hourly counts, outside the web root.",
         {"GroupBox10", "Label21", "Edit9", "Label22"}},
        {GroupBox11,
         Label23,
         Edit10,
         Label24,
         "Allowed sites",
         "Sites",
         "Sites the form may be sent from, a space between them.",
         {"GroupBox11", "Label23", "Edit10", "Label24"}},
    };
    for (const FieldGroup& g : groups) {
        g.Box = Named(new QGroupBox(QString::fromLatin1(g.Title), TabSheet4), g.Names[0]);
        g.Caption = caption(g.CaptionText, g.Box, g.Names[1]);
        g.Field = Named(new QLineEdit(g.Box), g.Names[2]);
        g.Field->setMinimumWidth(d(265));
        g.Help =
            Named(new WrappedLabel(QString::fromLatin1(g.HelpText), d(321), g.Box), g.Names[3]);
        QVBoxLayout* column = groupColumn(g.Box);
        AddRow(column, d(8), d(10), {g.Caption, g.Field});
        AddRow(column, d(16), d(10), {g.Help});
        page->addWidget(g.Box);
    }

    GroupBox12 = Named(new QGroupBox(QStringLiteral("Confirmation page"), TabSheet4), "GroupBox12");
    CheckBox8 = Named(new QCheckBox(QStringLiteral("Hide the address"), GroupBox12), "CheckBox8");
    SetTextColor(CheckBox8, kNavy);
    Label25 = Named(new WrappedLabel(QStringLiteral("Shows the recipient's name, never an email "
                                                    "address."),
                                     d(321), GroupBox12),
                    "Label25");
    {
        QVBoxLayout* column = groupColumn(GroupBox12);
        AddRow(column, d(8), d(10), {CheckBox8});
        AddRow(column, d(16), d(10), {Label25});
    }
    page->addWidget(GroupBox12);

    SpeedButton7 =
        Named(FlatButton(QStringLiteral("Close"), "window-close", RobotsWindow), "SpeedButton7");
    auto* frame = new QVBoxLayout(RobotsWindow);
    frame->setContentsMargins(d(8), d(8), d(8), d(8));
    frame->setSpacing(d(7));
    frame->addWidget(TabSheet4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton7);
    frame->addLayout(buttons);
    // Sized from its layout and not resizable, like the other windows.
    frame->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm1::CreatePageControl(const DesignScale& d) {
    // The two drawn pages keep their wide tabs; "Delivery" fits beside them.
    PageControl1 = Named(new PageControl(d(150), 2, this), "PageControl1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Form setup"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Form code"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Delivery"));
    PageControl1->setCurrentWidget(TabSheet1);
}

// Below the pages: the banner and the link, and the timer that stores a
// new banner.
void TForm1::CreateFooter(const DesignScale& d) {
    imgSBIMG = Named(new QLabel(this), "imgSBIMG");
    imgSBIMG->setScaledContents(true);
    bannerWidth_ = d(393);
    imgSBIMG->setMinimumWidth(bannerWidth_);
    imgSBIMG->setFixedHeight(d(57));
    imgSBIMG->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    lblTextLink = Named(new QLabel(QString::fromLatin1(kDefaultLinkCaption), this), "lblTextLink");
    lblTextLink->setAlignment(Qt::AlignCenter);
    lblTextLink->setCursor(Qt::PointingHandCursor);
    // The caption comes from the trailer: shown as text, never as markup.
    lblTextLink->setTextFormat(Qt::PlainText);
    lblTextLink->installEventFilter(this);
    SetTextColor(lblTextLink, QColor(0x00, 0x00, 0xFF));

    tmSBIMG = Named(new QTimer(this), "tmSBIMG");
    tmSBIMG->setInterval(200);
}

void TForm1::LayOutWindow(const DesignScale& d) {
    // The pages sit in a scroll area that is exactly as large as they are
    // wherever the window fits the screen, and smaller, with scroll bars,
    // where it does not (FitToScreen).
    ScrollBox1 = Named(new QScrollArea(this), "ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setWidget(PageControl1);
    // setWidget makes the pages fill their background, which would hide
    // what a skin paints behind them.
    PageControl1->setAutoFillBackground(false);
    ScrollBox1->viewport()->setObjectName(QStringLiteral("ScrollBox1Viewport"));
    // The window's own background shows through, as it did behind the
    // pages before.
    ScrollBox1->viewport()->setAutoFillBackground(false);
    ScrollBox1->setAutoFillBackground(false);
    ScrollBox1->horizontalScrollBar()->setObjectName(QStringLiteral("ScrollBox1HorizontalBar"));
    ScrollBox1->verticalScrollBar()->setObjectName(QStringLiteral("ScrollBox1VerticalBar"));

    auto* window = new QVBoxLayout(this);
    window->setSizeConstraint(QLayout::SetFixedSize);
    window->setContentsMargins(0, d(8), 0, d(2));
    window->setSpacing(0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(d(8), 0, d(8), 0);
    body->setSpacing(d(7));
    body->addWidget(ScrollBox1);
    body->addWidget(imgSBIMG);
    window->addLayout(body);
    window->addSpacing(d(5));
    window->addWidget(lblTextLink);
}

void TForm1::ConnectHandlers() {
    connect(RadioButton1, &QRadioButton::clicked, this, &TForm1::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm1::RadioButton1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TForm1::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, RobotsWindow, &QDialog::hide);
    connect(tmSBIMG, &QTimer::timeout, this, &TForm1::tmSBIMGTimer);
}

void TForm1::ApplyDefaults() {
    Memo1->clear();
    ShowSavedScript(QString());
    Edit1->setText(QString::fromLatin1(kSampleAddress));
    ShowFromStart(Edit2, QString::fromLatin1(kSampleSummary));
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        box->setChecked(true);
    RadioButton1->setChecked(true);
    Edit1->setEnabled(true);
    // The summary field only shows the list; it never takes typing.
    Edit2->setEnabled(false);
    SpeedButton1->setEnabled(false);
    Edit3->setText(QString::fromLatin1(kDefaultPrefix));
    Edit4->clear();
    Edit5->clear();
    for (QCheckBox* box : {CheckBox5, CheckBox6, CheckBox7, CheckBox8})
        box->setChecked(false);
    for (QLineEdit* field : {Edit6, Edit7, Edit8, Edit9, Edit10})
        field->clear();
}

} // namespace mailvane
