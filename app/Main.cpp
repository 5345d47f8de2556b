// SPDX-License-Identifier: MIT
// The main window's behaviour: its construction, its handlers (buttons,
// branding steps, link, banner-storing timer, close) and the build host the
// generator's Build talks to. Its controls are made in MainPages.cpp.
#include "app/Main.h"

#include "app/Branding.h"
#include "app/Icons.h"
#include "app/LiveCheckWindow.h"
#include "app/MultiEmails.h"
#include "app/ScreenFit.h"
#include "app/WindowParts.h"
#include "brandedexe/BrandedImage.h"
#include "brandedexe/SkinFile.h"
#include "generator/FormEncoding.h"
#include "platform/Platform.h"
#include "selfimage/ExeMod.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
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
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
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
    if (sd1.Active())
        LayOutInnermostFirst(PageControl1);
    // So does a banner, which the window had no room for before.
    if (sd1.Active() || !imgSBIMG->isHidden())
        CenterOnScreen();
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
    const std::optional<QSize> room = ClientRoom(this);
    if (!room)
        return;
    // Room for the pages: the screen's, less the window's margins, the
    // banner and the link.
    const QSize limit = *room - (sizeHint() - pages);
    const int bar =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1->verticalScrollBar());
    const ScrollFit fit = FitContent(pages, limit, bar);
    if (!fit.Across && !fit.Down)
        return;
    ScrollBox1->setFixedSize(fit.Box);
    // The banner stretches to the pages' width; on a screen too narrow for
    // its drawn width it narrows with them.
    if (fit.Across)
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
    const QScreen* screen = ScreenOf(this);
    if (screen == nullptr)
        return;
    // The frame is what is centred, and its top left corner is kept on the
    // screen.
    const QSize outer = size().grownBy(FrameAround(this));
    PlaceFrame(this, screen->availableGeometry().center() -
                         QPoint(outer.width() / 2, outer.height() / 2));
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
        // A character the form's encoding can't hold is refused before
        // anything else, as the build refuses: every later check reads the
        // texts in that encoding.
        // (The two refusals every build starts with still come first.)
        BuildInputs typed = InputsAsTyped();
        const std::optional<Refusal> first = FirstRefusal(typed);
        const bool startsRefused = first && (first->Field == InputField::RecipientList ||
                                             first->Field == InputField::RequiredFields);
        if (const std::optional<Refusal> refusal =
                startsRefused ? std::nullopt : TextsInFormEncoding(typed)) {
            Memo1->clear();
            ShowSavedScript(QString());
            ShowError(refusal->Message);
            ShowRefusedSetting(refusal->Field);
            return;
        }
        const BuildResult result = Build(*this);
        // Appending scrolled the view to the last line; show the snippet
        // from its first one.
        Memo1->moveCursor(QTextCursor::Start);
        // Shown with the saved script: the build stands, the owner decides
        // whether to change a setting.
        QStringList warnings;
        if (result.Outcome == BuildOutcome::Built)
            for (const std::string& warning : result.Warnings)
                warnings << ToQt(warning);
        ShowSavedScript(result.Outcome == BuildOutcome::Built
                            ? QDir::toNativeSeparators(
                                  QFile::decodeName(QByteArray::fromStdString(result.ScriptPath)))
                            : QString(),
                        warnings);
        if (result.Outcome == BuildOutcome::FileError)
            ShowError(result.ErrorMessage);
        if (result.Refused() && !ShowRefusedRecipient(result))
            ShowRefusedSetting(result.Field);
    });
}

void TForm1::ShowSavedScript(const QString& path, const QStringList& warnings) {
    lblScriptSaved->setText(path.isEmpty() ? QString()
                                           : QStringLiteral("The script was saved as ") + path);
    lblScriptSaved->setVisible(!path.isEmpty());
    liveCheckButton->setVisible(!path.isEmpty());
    const bool warned = !path.isEmpty() && !warnings.isEmpty();
    lblBuildWarnings->setText(warned ? QStringLiteral("Warning: ") +
                                           warnings.join(QStringLiteral("\nWarning: "))
                                     : QString());
    lblBuildWarnings->setVisible(warned);
    savedScript_ = path;
    // The snippet view gives the lines and the button their room (a long
    // path or a warning takes several lines), so the page keeps its size.
    const int spacing = GroupBox4->layout()->spacing();
    int taken = 0;
    if (!path.isEmpty())
        taken = lblScriptSaved->sizeHint().height() + liveCheckButton->sizeHint().height() +
                2 * spacing;
    if (warned)
        taken += lblBuildWarnings->sizeHint().height() + spacing;
    Memo1->setMinimumHeight(std::max(memoFloor_ / 3, memoFloor_ - taken));
}

QWidget* TForm1::FieldWidget(InputField field) const {
    switch (field) {
    case InputField::RecipientList:
    case InputField::RecipientAddress:
    case InputField::RecipientName:
        return SpeedButton1;
    case InputField::RequiredFields:
        return CheckBox2;
    case InputField::SingleAddress:
        return Edit1;
    case InputField::SubjectPrefix:
        return Edit3;
    default:
        return nullptr;
    }
}

void TForm1::ShowRefusedSetting(InputField field) {
    if (field == InputField::None)
        return;
    QWidget* control = FieldWidget(field);
    if (control == nullptr) {
        control = deliveryPage->FieldWidget(field);
        // Nothing else shows the setting the message names.
        if (control != nullptr)
            PageControl1->setCurrentWidget(deliveryPage);
    }
    if (control != nullptr) {
        if (!PageControl1->currentWidget()->isAncestorOf(control) || !control->isEnabled())
            return;
        control->setFocus(Qt::OtherFocusReason);
        ScrollBox1->ensureWidgetVisible(control);
        // The error box is gone; the field is typed into at once.
        activateWindow();
        return;
    }
    // The sending, the robot and the fields settings have windows of their
    // own, opened on the field. The windows made so far are asked first;
    // one is made only where none of those holds the field.
    const auto showIn = [field](SettingsWindow* window) {
        QWidget* own = window != nullptr ? window->FieldWidget(field) : nullptr;
        if (own != nullptr)
            window->ShowField(own);
        return own != nullptr;
    };
    (void)(showIn(sendingWindow.IfMade()) || showIn(robotsWindow.IfMade()) ||
           showIn(fieldsWindow.IfMade()) || showIn(&sendingWindow.Get()) ||
           showIn(&robotsWindow.Get()) || showIn(&fieldsWindow.Get()));
}

bool TForm1::ShowRefusedRecipient(const BuildResult& result) {
    if (form2_ == nullptr)
        return false;
    const std::optional<std::size_t> entry =
        RefusedRecipient(CurrentInputs(), Refusal{result.ErrorMessage, result.Field});
    if (!entry)
        return false;
    form2_->ShowEntry(static_cast<int>(*entry));
    return true;
}

void TForm1::SpeedButton3Click() {
    RunGuarded(this, [this] { ApplyDefaults(); });
}

void TForm1::SpeedButton4Click() {
    RunGuarded(this, [this] { close(); });
}

void TForm1::liveCheckButtonClick() {
    if (savedScript_.isEmpty())
        return;
    if (liveCheckWindow_ == nullptr)
        liveCheckWindow_ = new LiveCheckWindow(this, liveCheckPoster ? liveCheckPoster
                                                                     : livecheck::PlatformPoster());
    liveCheckWindow_->CheckLiveForm(savedScript_);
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
    // The three steps take the record and the blocks from the in-memory
    // image of the program's file, read and searched once for all of them
    // (the file is several MB).
    const Result<Branding> branding = ReadOwnBranding();
    ApplyTrailer(branding);
    if (ShowBanner(branding))
        ExtractSkin(branding);
}

void TForm1::ApplyTrailer(const Result<Branding>& branding) {
    // Whatever goes wrong here only ends the step; what was set stays. A
    // file that can't be read ends this step silently; the banner step
    // reports it.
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

bool TForm1::ShowBanner(const Result<Branding>& branding) {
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
    // The label stretches the picture to its own box, which takes its room
    // below the pages from here on.
    imgSBIMG->setPixmap(QPixmap::fromImage(picture.Value()));
    imgSBIMG->setVisible(true);
    return true;
}

void TForm1::ExtractSkin(const Result<Branding>& branding) {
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

void TForm1::robotsButtonClick() {
    RunGuarded(this, [this] { robotsWindow.Get().Open(); });
}

void TForm1::sendingButtonClick() {
    RunGuarded(this, [this] { sendingWindow.Get().Open(); });
}

void TForm1::fieldsButtonClick() {
    RunGuarded(this, [this] { fieldsWindow.Get().Open(); });
}

BuildInputs TForm1::CurrentInputs() {
    BuildInputs inputs = InputsAsTyped();
    // Checked before the build started (SpeedButton2Click): here it only
    // converts.
    (void)TextsInFormEncoding(inputs);
    return inputs;
}

BuildInputs TForm1::InputsAsTyped() {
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
    inputs.Delivery = deliveryPage->Options();
    const SendingOptions sending = sendingWindow.Current();
    inputs.Delivery.Smtp = sending.Smtp;
    inputs.Delivery.ArchiveDir = sending.ArchiveDir;
    inputs.Robots = robotsWindow.Current();
    FieldsOptions fields = fieldsWindow.Current();
    inputs.Form = std::move(fields.Form);
    inputs.Attachments = std::move(fields.Attachments);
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
    FitDialogToScreen(&dialog);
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
