// SPDX-License-Identifier: MIT
// The main window's behaviour: its construction, its handlers (buttons,
// branding steps, link, banner-storing timer, close) and the build host the
// generator's Build talks to. Its controls are made in MainPages.cpp.
#include "app/Main.h"

#include "app/Branding.h"
#include "app/Icons.h"
#include "app/MultiEmails.h"
#include "app/WindowParts.h"
#include "brandedexe/BrandedImage.h"
#include "brandedexe/SkinFile.h"
#include "platform/Platform.h"
#include "selfimage/ExeMod.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <sstream>
#include <vector>

namespace mailvane {

namespace {

// Text of the view as the user sees it: lines joined by line feeds, every
// other character kept as it is (QTextDocument::toPlainText would turn
// no-break spaces into spaces).
QString ViewText(const QPlainTextEdit* view) {
    QString text = view->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// The frame the window manager puts around `window`: known at once on some
// platforms, on others only once the window is shown; until then it is
// taken as a title bar and borders the way the style draws them for a
// window inside a window.
QMargins FrameAround(QWidget* window) {
    const QWindow* handle = window->windowHandle();
    const QMargins known = handle != nullptr ? handle->frameMargins() : QMargins();
    if (!known.isNull())
        return known;
    const QStyle* style = window->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {border, title + border, border, border};
}

void LayOutInnermostFirst(QWidget* widget) {
    for (QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            LayOutInnermostFirst(static_cast<QWidget*>(child));
    if (QLayout* layout = widget->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kDefaultTitle));
    setWindowIcon(ApplicationIcon());
    CreateControls();
    ApplyDefaults();
    // The first control of the first page has the focus when the window
    // opens.
    RadioButton1->setFocus(Qt::OtherFocusReason);
    // Where the pages scroll, the control that takes the focus (by Tab, a
    // click or a refusal) is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && PageControl1->isAncestorOf(now))
            ScrollBox1->ensureWidgetVisible(now);
    });
    CenterOnScreen();
    RunGuarded(this, [this] { FormCreate(); });
    // A skin changes the controls' sizes: fitted and centred again. It
    // restyles every control at once, but a layout learns the new sizes of
    // its controls only when laid out again, which the pages not in front
    // would not be until shown: all are laid out first, innermost first.
    if (sd1.Active()) {
        LayOutInnermostFirst(PageControl1);
        CenterOnScreen();
    }
}

TForm1::~TForm1() = default;

void TForm1::SetRecipientWindow(TForm2* form2) {
    if (form2_ != nullptr)
        disconnect(form2_, &TForm2::SummaryChanged, this, nullptr);
    form2_ = form2;
    if (form2_ != nullptr)
        connect(form2_, &TForm2::SummaryChanged, this,
                [this](const QString& summary) { ShowFromStart(Edit2, summary); });
}

TForm2* TForm1::RecipientWindow() const {
    return form2_;
}

void TForm1::FitToScreen() {
    ensurePolished();
    const QSize pages = PageControl1->sizeHint().expandedTo(PageControl1->minimumSizeHint());
    PageControl1->resize(pages);
    ScrollBox1->setFixedSize(pages);
    imgSBIMG->setMinimumWidth(bannerWidth_);
    layout()->activate();
    QScreen* screen = this->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QMargins frame = FrameAround(this);
    const QSize room = screen->availableGeometry().size() -
                       QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Room for the pages: the screen's, less the window's margins, the
    // banner and the link.
    const QSize limit = room - (sizeHint() - pages);
    const int bar =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1->verticalScrollBar());
    bool vertical = pages.height() > limit.height();
    const bool horizontal = pages.width() + (vertical ? bar : 0) > limit.width();
    if (horizontal && !vertical)
        vertical = pages.height() + bar > limit.height();
    if (!vertical && !horizontal)
        return;
    // Scroll bars go beside the pages where there is room for them.
    const QSize box(std::min(pages.width() + (vertical ? bar : 0), limit.width()),
                    std::min(pages.height() + (horizontal ? bar : 0), limit.height()));
    const QSize smallest(4 * bar, 4 * bar);
    ScrollBox1->setFixedSize(box.expandedTo(smallest));
    // The banner stretches to the pages' width; on a screen too narrow for
    // its drawn width it narrows with them.
    if (horizontal)
        imgSBIMG->setMinimumWidth(std::min(bannerWidth_, ScrollBox1->width()));
    layout()->activate();
}

void TForm1::CenterOnScreen() {
    // The window exists from here on, so its frame is known where the
    // platform knows it before the window is shown.
    (void)winId();
    if (!screenWatched_ && windowHandle() != nullptr) {
        screenWatched_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { FitToScreen(); });
    }
    // Fitting polishes and lays out, so showing the window does not lay it
    // out again.
    FitToScreen();
    QScreen* screen = this->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is what is centred, and its top left corner is kept on the
    // screen. Where the window manager adds the frame only once the window
    // is shown, the frame is taken as FitToScreen reckons it, and move(),
    // knowing of no frame yet, places the window's own area: that goes
    // inside the reckoned frame.
    const QWindow* handle = windowHandle();
    const bool frameKnown = handle != nullptr && !handle->frameMargins().isNull();
    const QMargins frame = FrameAround(this);
    const QSize outer = size().grownBy(frame);
    QPoint topLeft = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
    topLeft.setX(std::max(area.left(), topLeft.x()));
    topLeft.setY(std::max(area.top(), topLeft.y()));
    move(frameKnown ? topLeft : topLeft + QPoint(frame.left(), frame.top()));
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
        ShowSavedScript(result.Outcome == BuildOutcome::Built
                            ? QDir::toNativeSeparators(
                                  QFile::decodeName(QByteArray::fromStdString(result.ScriptPath)))
                            : QString());
        if (result.Outcome == BuildOutcome::FileError)
            ShowError(result.ErrorMessage);
        if (result.Refused())
            ShowRefusedSetting(result.Field);
    });
}

void TForm1::ShowSavedScript(const QString& path) {
    lblScriptSaved->setText(path.isEmpty() ? QString()
                                           : QStringLiteral("The script was saved as ") + path);
    lblScriptSaved->setVisible(!path.isEmpty());
    // The snippet view gives the line its room (a long path takes several),
    // so the page keeps its size.
    const int taken =
        path.isEmpty() ? 0 : lblScriptSaved->sizeHint().height() + GroupBox4->layout()->spacing();
    Memo1->setMinimumHeight(std::max(memoFloor_ / 3, memoFloor_ - taken));
}

namespace {

// Where each setting a refusal names is edited, and whether its page comes
// to the front. The refusals about the two first pages' settings leave the
// page in front as it is (the list's and the check boxes' refusals always
// have); the pages added after them come to the front, as nothing else
// shows the setting the message names. A page added later adds its rows.
struct RefusedSettingPlace {
    InputField Field;
    QWidget* (*Control)(TForm1&);
    bool BringsPageToFront;
};

constexpr RefusedSettingPlace kRefusedSettingPlaces[] = {
    {InputField::RecipientList, [](TForm1& f) -> QWidget* { return f.SpeedButton1; }, false},
    {InputField::RequiredFields, [](TForm1& f) -> QWidget* { return f.CheckBox2; }, false},
    {InputField::SingleAddress, [](TForm1& f) -> QWidget* { return f.Edit1; }, false},
    {InputField::RecipientAddress, [](TForm1& f) -> QWidget* { return f.SpeedButton1; }, false},
    {InputField::SubjectPrefix, [](TForm1& f) -> QWidget* { return f.Edit3; }, false},
    {InputField::RecipientName, [](TForm1& f) -> QWidget* { return f.SpeedButton1; }, false},
    {InputField::SenderAddress, [](TForm1& f) -> QWidget* { return f.Edit4; }, true},
    {InputField::ThankYouUrl, [](TForm1& f) -> QWidget* { return f.Edit5; }, true},
    {InputField::SmtpServer, [](TForm1& f) -> QWidget* { return f.Edit11; }, true},
    {InputField::SmtpPort, [](TForm1& f) -> QWidget* { return f.Edit12; }, true},
    {InputField::SmtpSecurity, [](TForm1& f) -> QWidget* { return f.RadioButton5; }, true},
    {InputField::SmtpUser, [](TForm1& f) -> QWidget* { return f.Edit13; }, true},
    {InputField::SmtpPasswordFile, [](TForm1& f) -> QWidget* { return f.Edit14; }, true},
    {InputField::ArchiveFolder, [](TForm1& f) -> QWidget* { return f.Edit15; }, true},
    {InputField::MinSeconds, [](TForm1& f) -> QWidget* { return f.Edit6; }, true},
    {InputField::MaxLinks, [](TForm1& f) -> QWidget* { return f.Edit7; }, true},
    {InputField::RateLimit, [](TForm1& f) -> QWidget* { return f.Edit8; }, true},
    {InputField::StateFolder, [](TForm1& f) -> QWidget* { return f.Edit9; }, true},
    {InputField::AllowedSites, [](TForm1& f) -> QWidget* { return f.Edit10; }, true},
};

} // namespace

void TForm1::ShowRefusedSetting(InputField field) {
    for (const RefusedSettingPlace& place : kRefusedSettingPlaces) {
        if (place.Field != field)
            continue;
        QWidget* control = place.Control(*this);
        // The sending and the robot settings have windows of their own,
        // opened on the field.
        const bool sending = SendingWindow->isAncestorOf(control);
        if (sending || RobotsWindow->isAncestorOf(control)) {
            sending ? SpeedButton8Click() : SpeedButton6Click();
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
        QWidget* page = nullptr;
        for (int i = 0; i < PageControl1->count() && page == nullptr; ++i)
            if (PageControl1->widget(i)->isAncestorOf(control))
                page = PageControl1->widget(i);
        if (page == nullptr)
            return;
        if (place.BringsPageToFront)
            PageControl1->setCurrentWidget(page);
        if (PageControl1->currentWidget() != page || !control->isEnabled())
            return;
        control->setFocus(Qt::OtherFocusReason);
        ScrollBox1->ensureWidgetVisible(control);
        // The error box is gone; the field is typed into at once.
        activateWindow();
        return;
    }
}

void TForm1::SpeedButton3Click() {
    RunGuarded(this, [this] { ApplyDefaults(); });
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

// Not modal: the settings are read at the next build, open or closed.
void TForm1::SpeedButton6Click() {
    RobotsWindow->show();
    RobotsWindow->raise();
    RobotsWindow->activateWindow();
}

void TForm1::SpeedButton8Click() {
    SendingWindow->show();
    SendingWindow->raise();
    SendingWindow->activateWindow();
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
    inputs.Robots.MinSeconds = FromQt(Edit6->text());
    inputs.Robots.MaxLinks = FromQt(Edit7->text());
    inputs.Robots.RateLimit = FromQt(Edit8->text());
    inputs.Robots.StateDir = FromQt(Edit9->text());
    for (const QString& site : Edit10->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        inputs.Robots.Sites.push_back(FromQt(site));
    inputs.Robots.HideAddress = CheckBox8->isChecked();
    SmtpOptions& smtp = inputs.Delivery.Smtp;
    smtp.Host = FromQt(Edit11->text());
    smtp.Port = FromQt(Edit12->text());
    smtp.Security = RadioButton4->isChecked()   ? SmtpSecurity::Tls
                    : RadioButton5->isChecked() ? SmtpSecurity::None
                                                : SmtpSecurity::StartTls;
    smtp.User = FromQt(Edit13->text());
    smtp.PasswordFile = FromQt(Edit14->text());
    inputs.Delivery.ArchiveDir = FromQt(Edit15->text());
    return inputs;
}

void TForm1::ShowError(const std::string& message) {
    ShowErrorBox(this, ToQt(message));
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
