// SPDX-License-Identifier: MIT
// The main window's controls: the pages "Form setup" and "Form code" (the
// page "Delivery" is a class of its own), the banner and link below them,
// the window's layout, and the state the window opens with and
// "Reset" puts back.
#include "app/Main.h"
#include "app/PageParts.h"
#include "app/SnippetView.h"
#include "app/WindowParts.h"
#include "brandedexe/BrandedImage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFont>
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
#include <algorithm>

namespace mailvane {

void TForm1::CreateControls() {
    const DesignScale d(font());
    CreateSetupPage(d);
    CreateCodePage(d);
    deliveryPage = new DeliveryPage(d);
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
        Named(new QRadioButton(QStringLiteral("&Single address"), GroupBox1), "RadioButton1");
    Edit1 = Named(new QLineEdit(GroupBox1), "Edit1");
    RadioButton2 = Named(
        new QRadioButton(
            QStringLiteral("&Choice of addresses (person can choose who gets email, ie sales)"),
            GroupBox1),
        "RadioButton2");
    Edit2 = Named(new QLineEdit(GroupBox1), "Edit2");
    // The field is too narrow for most lists; its tip shows the whole one.
    connect(Edit2, &QLineEdit::textChanged, Edit2, &QLineEdit::setToolTip);
    SpeedButton1 =
        Named(FlatButton(QStringLiteral("&Edit"), "document-edit", GroupBox1), "SpeedButton1");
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
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Their &name"), GroupBox2), "CheckBox1");
    CheckBox2 =
        Named(new QCheckBox(QStringLiteral("Their email &address"), GroupBox2), "CheckBox2");
    CheckBox3 = Named(new QCheckBox(QStringLiteral("S&ubject of email"), GroupBox2), "CheckBox3");
    CheckBox4 = Named(new QCheckBox(QStringLiteral("&Message body"), GroupBox2), "CheckBox4");
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        SetTextColor(box, kNavy);
    // Tab reads the grid row by row, as the eye does.
    setTabOrder(CheckBox1, CheckBox3);
    setTabOrder(CheckBox3, CheckBox2);
    setTabOrder(CheckBox2, CheckBox4);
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
    Label4 = Named(new QLabel(QStringLiteral("&Prefix"), GroupBox3), "Label4");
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
        Named(FlatButton(QStringLiteral("&Build"), "document-save", TabSheet1), "SpeedButton2");
    SpeedButton3 =
        Named(FlatButton(QStringLiteral("&Reset"), "edit-undo", TabSheet1), "SpeedButton3");
    SpeedButton4 =
        Named(FlatButton(QStringLiteral("&Quit"), "application-exit", TabSheet1), "SpeedButton4");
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
    Edit1->setAccessibleName(WithoutMnemonic(RadioButton1->text()));
    Edit2->setAccessibleName(WithoutMnemonic(RadioButton2->text()));
    Edit3->setAccessibleName(WithoutMnemonic(Label4->text()));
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
    lblScriptSaved = Named(new WrappedLabel(QString(), d(337), GroupBox4), "lblScriptSaved");
    // A path is shown as it is, never as markup, and can be copied.
    lblScriptSaved->setTextFormat(Qt::PlainText);
    lblScriptSaved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblScriptSaved->setVisible(false);
    lblBuildWarnings = Named(new WrappedLabel(QString(), d(337), GroupBox4), "lblBuildWarnings");
    lblBuildWarnings->setTextFormat(Qt::PlainText);
    lblBuildWarnings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetTextColor(lblBuildWarnings, QColor(0x99, 0x00, 0x00));
    lblBuildWarnings->setVisible(false);
    // The check of the live form asks the script just saved, so it comes
    // with the line that names it.
    liveCheckButton =
        Named(FlatButton(QStringLiteral("Chec&k the live form"), "document-edit", GroupBox4),
              "liveCheckButton");
    liveCheckButton->setToolTip(
        QStringLiteral("Ask the uploaded script what is wrong with its host."));
    liveCheckButton->setVisible(false);
    {
        auto* box = new QVBoxLayout(GroupBox4);
        box->setContentsMargins(d(16), d(6), d(16), d(8));
        box->setSpacing(d(4));
        box->addWidget(Label5);
        box->addWidget(Label6);
        box->addWidget(lblScriptSaved);
        box->addWidget(lblBuildWarnings);
        box->addWidget(liveCheckButton, 0, Qt::AlignLeft);
    }
    page2->addWidget(GroupBox4);

    GroupBox5 = Named(new QGroupBox(QStringLiteral("Form html code"), TabSheet2), "GroupBox5");
    Memo1 = Named(new QPlainTextEdit(GroupBox5), "Memo1");
    // Code reads best in the system's fixed-width font, its lines broken
    // only where they have a blank, never inside a tag's name or value.
    // The common fixed-width families follow the system's own, for a system
    // that names one it lacks (Wine's has no Courier New).
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code.setFamilies({code.family(), QStringLiteral("Consolas"), QStringLiteral("Courier New"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Noto Sans Mono"), QStringLiteral("Courier")});
    code.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(code);
    Memo1->setWordWrapMode(QTextOption::WordWrap);
    WrapOnlyAtBlanks(Memo1);
    // Tab moves on as in every other field; a tab typed into the snippet
    // would be copied with it.
    Memo1->setTabChangesFocus(true);
    UseClearScrollHandles(Memo1);
    // Its height follows the taller first page; this is only the floor.
    memoFloor_ = d(150);
    Memo1->setMinimumSize(d(353), memoFloor_);
    SpeedButton5 = Named(FlatButton(QStringLiteral("Select a&ll and copy"), "edit-copy", GroupBox5),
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

void TForm1::CreatePageControl(const DesignScale& d) {
    // The two drawn pages keep their wide tabs; "Delivery" fits beside them.
    PageControl1 = Named(new PageControl(d(150), 2, this), "PageControl1");
    PageControl1->tabBar()->setObjectName(QStringLiteral("PageControl1TabBar"));
    PageControl1->addTab(TabSheet1, QStringLiteral("&Form setup"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Form c&ode"));
    PageControl1->addTab(deliveryPage, QStringLiteral("&Delivery"));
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
    // Its room is taken only by a banner (the branding shows it).
    imgSBIMG->setVisible(false);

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
    // The area only frames the pages: a Tab stop on it would show nothing.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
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
    connect(liveCheckButton, &QToolButton::clicked, this, &TForm1::liveCheckButtonClick);
    connect(deliveryPage->robotsButton, &QToolButton::clicked, this, &TForm1::robotsButtonClick);
    connect(deliveryPage->sendingButton, &QToolButton::clicked, this, &TForm1::sendingButtonClick);
    connect(deliveryPage->fieldsButton, &QToolButton::clicked, this, &TForm1::fieldsButtonClick);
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
    deliveryPage->Reset();
    robotsWindow.Reset();
    sendingWindow.Reset();
    fieldsWindow.Reset();
}

} // namespace mailvane
