// SPDX-License-Identifier: MIT
// The main window, TForm1: its controls, its handlers and the build host.
// The build settings are on the pages "Form setup" and "Delivery" (whose
// buttons open the robot and the sending settings in windows of their
// own), the generated HTML snippet on the page "Form code", the banner
// picture and the link below the pages (built in MainPages.cpp). The window
// is the build's host: the build reads the settings from here, from the
// settings windows and from the recipient window, and reports through the
// message boxes, the save dialog and the snippet view of this window. The
// branding (title, link, banner and skin carried by the program's own file)
// is applied when it is created.
#pragma once

#include "app/DeliveryPage.h"
#include "app/FieldsWindow.h"
#include "app/RobotsWindow.h"
#include "app/SendingWindow.h"
#include "app/SkinData.h"
#include "brandedexe/BrandedImage.h"
#include "generator/FormGenerator.h"
#include "livecheck/LiveCheck.h"
#include "platform/EntryId.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

class QCheckBox;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolButton;

namespace mailvane {

class DesignScale;
class LiveCheckWindow;
class TForm2;

// Texts the window starts with and that "Reset" puts back.
inline constexpr const char* kSampleAddress = "webmaster@example.com";
inline constexpr const char* kSampleSummary =
    "Sales<sales@example.com> Service<service@example.com> ";
inline constexpr const char* kDefaultPrefix = "[webform]";
inline constexpr const char* kInitialScriptName = "contact.php";

class TForm1 : public QWidget, public BuildHost {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The recipient window whose list the build reads and whose summary
    // Edit2 shows; the one named last (or none) is the one that counts.
    void SetRecipientWindow(TForm2* form2);
    TForm2* RecipientWindow() const;

    // Controls; Qt's parent chain owns them. Named as in the window's
    // drawing; each also carries its name as objectName.
    // The pages, in a scroll area that is as large as they are wherever
    // the window fits the screen's free area.
    QScrollArea* ScrollBox1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QFrame* Bevel2 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    // "The script was saved as PATH" after a build that saved it.
    QLabel* lblScriptSaved = nullptr;
    // What the owner should know of the settings the last build saved (an
    // address that mails nowhere, a sender that fails DMARC), one line
    // each under the saved script's line; hidden when there is nothing.
    QLabel* lblBuildWarnings = nullptr;
    // "Check the live form", shown with that line: asks the URL of the
    // script just saved and shows the check's report in a window of its
    // own, made the first time it is pressed.
    QToolButton* liveCheckButton = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    // The snippet view: plain text, so the HTML is shown and never rendered.
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    // Page "Delivery", whose "More settings" row opens the robot, the
    // sending and the fields settings, each a window of its own made the
    // first time it is opened (or a refusal names one of its fields); a
    // build before that reads its defaults.
    DeliveryPage* deliveryPage = nullptr;
    OnDemandWindow<RobotsWindow> robotsWindow{this};
    OnDemandWindow<SendingWindow> sendingWindow{this};
    OnDemandWindow<FieldsWindow> fieldsWindow{this};
    QLabel* imgSBIMG = nullptr;
    QLabel* lblTextLink = nullptr;
    QTimer* tmSBIMG = nullptr;
    // The skin component; off until the branding switches it on.
    TSkinData sd1;
    // The script's scratch buffer is a plain line list inside Build, so the
    // window has no hidden text control for it.

    // Handlers.
    void RadioButton1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void robotsButtonClick();
    void sendingButtonClick();
    void fieldsButtonClick();
    void liveCheckButtonClick();
    void FormCreate();
    void FormClose();
    void lblTextLinkClick();
    void tmSBIMGTimer();

    // Address the link label opens (trailer field 3), and the skin file
    // this window extracted; both empty until the branding sets them.
    std::string LinkUrl;
    std::string SkinTempFile;

    // BuildHost. The inputs are handed over in the form's encoding
    // (TextsInFormEncoding), converted here and nowhere else.
    BuildInputs CurrentInputs() override;
    void ShowError(const std::string& message) override;
    std::optional<std::string> AskScriptPath() override;
    void ClearSnippetView() override;
    void AppendSnippetLine(const std::string& line) override;
    void ShowFormCodePage() override;

    // The report window of the live check, made by the first press of
    // liveCheckButton; none before. Tests give `poster` to stand in for
    // the network before the first press.
    LiveCheckWindow* LiveCheckReport() const { return liveCheckWindow_; }
    livecheck::FormPoster liveCheckPoster;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, page by page, then the banner and link below them.
    void CreateControls();
    void CreateSetupPage(const DesignScale& d);
    void CreateCodePage(const DesignScale& d);
    void CreatePageControl(const DesignScale& d);
    void CreateFooter(const DesignScale& d);
    void LayOutWindow(const DesignScale& d);
    void ConnectHandlers();
    // The settings, fields and view the window opens with, and "Reset"
    // puts back (the recipient list, the page shown and the script name
    // offered next stay as they are).
    void ApplyDefaults();
    // Sizes the pages' scroll area: the pages' own size where the whole
    // window (with the frame the window manager adds) fits the free area of
    // its screen, else as much of it as fits, with scroll bars.
    void FitToScreen();
    // Fits the window to its screen and centres it there, title bar and
    // all on the screen.
    void CenterOnScreen();
    // Shows where the script was saved under the instructions; an empty
    // path hides the line.
    void ShowSavedScript(const QString& path, const QStringList& warnings = {});
    // After the error box of a refusal: the setting it names takes the
    // focus. A setting of the first page does so only while its page is in
    // front (the message names it); the Delivery page comes to the front
    // for one of its own, and a settings window opens on one of its own.
    void ShowRefusedSetting(InputField field);
    // After the error box of a refusal of a recipient's name or address:
    // the recipient window opens with that entry chosen. False for any
    // other refusal.
    bool ShowRefusedRecipient(const BuildResult& result);
    // The settings as the windows hold them, every text in UTF-8.
    BuildInputs InputsAsTyped();
    // The control of the first page that edits `field`, if any.
    QWidget* FieldWidget(InputField field) const;
    // The three steps of FormCreate. ShowBanner returns false after an
    // error, which the skin step must not follow.
    void ApplyTrailer(const Result<Branding>& branding);
    bool ShowBanner(const Result<Branding>& branding);
    void ExtractSkin(const Result<Branding>& branding);

    // What the save dialog offers next: the name chosen last.
    QString scriptFileName_ = QString::fromLatin1(kInitialScriptName);
    QPointer<TForm2> form2_;
    // The script the last build saved, which the live check asks, and the
    // check's report window once made.
    QString savedScript_;
    LiveCheckWindow* liveCheckWindow_ = nullptr; // owned as a child
    // The banner's drawn width, and whether a change of screen refits.
    int bannerWidth_ = 0;
    // The snippet view's drawn minimum height.
    int memoFloor_ = 0;
    bool screenWatched_ = false;
    // The extracted skin file as created, so that closing removes that file
    // and never one that took its name later.
    std::optional<platform::EntryId> skinTempId_;
};

} // namespace mailvane
