// SPDX-License-Identifier: MIT
// Start-up order and main loop of the program.
#include "app/Startup.h"

#include "app/Icons.h"
#include "app/Main.h"
#include "app/MultiEmails.h"
#include "app/WindowParts.h"
#include "brandedexe/BrandedImage.h"
#include "core/Version.h"
#include "platform/Platform.h"
#include "selfimage/ExeMod.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace mailvane {

namespace {
// The unbranded title; the branding changes the display name later.
const char* const kProgramName = kDefaultTitle;

const char* const kUsage =
    "usage: mailvane [--help | --version] [Qt options]\n"
    "\n"
    "Opens the Mailvane window, which writes a contact form for a web site: an\n"
    "HTML snippet to paste into a page and a PHP script that mails the form.\n"
    "\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Qt's standard options, such as -platform NAME or -style NAME, are accepted.\n"
    "Exit codes: 0 closed normally, 1 start-up error.\n";

// --help and --version answer on the terminal before anything else runs
// (no display needed). Returns true when one of them was given.
bool AnswerInformationOption(int argc, char** argv) {
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("mailvane %s\n", kVersion);
        return true;
    }
    return false;
}

// Qt's file dialog keeps its history, sidebar and view in the settings of
// "QtProject" when it closes (~/.config/QtProject.conf), and the program
// writes nothing but the scripts, the skin file and its own copies. On
// Linux those settings are files in the folder QSettings is given here:
// inside the null device, which is never a folder, so QSettings can't make
// the folder and gives up before it writes anything. The dialog reads
// nothing from there either and starts from what the program sets. (On
// Windows these settings are in the registry, which this does not move.)
void KeepQtSettingsUnwritten() {
#ifndef _WIN32
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
#endif
}
} // namespace

int RunMailvane(int argc, char** argv, const StartupHooks& hooks) {
    if (AnswerInformationOption(argc, argv))
        return std::fflush(stdout) == 0 ? 0 : 1;
    platform::InitPlatform(argc, argv);
    // The appended-data routine runs before the application object exists;
    // it may start another copy of the program and ask this one to quit.
    const Status startup = SelfImageStartup();
    if (!startup)
        std::fprintf(stderr, "%s: %s\n", kProgramName, startup.ErrorMessage().c_str());

    QApplication app(argc, argv);
    KeepQtSettingsUnwritten();
    QApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(kProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    // Lets the desktop match the running window to the installed entry.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    QApplication::setWindowIcon(ApplicationIcon());
    if (!startup) {
        ShowErrorBox(nullptr, ToQt(startup.ErrorMessage()));
        return 1;
    }
    SetMessagePump([] { QCoreApplication::processEvents(); });
    if (hooks.ApplicationReady)
        hooks.ApplicationReady();

    TForm1 form1;                                // runs FormCreate
    form1.SetRecipientWindow(new TForm2(form1)); // hidden; owned by the main window
    form1.show();
    if (hooks.WindowShown)
        hooks.WindowShown(form1);

    // A quit asked for during start-up ends the loop at its first turn,
    // after the windows exist and without the main window's close handler
    // (exit, not quit: quit would first close the windows and so run it).
    QTimer::singleShot(0, &app, [] {
        if (QuitRequested())
            QCoreApplication::exit(0);
    });
    const int code = QApplication::exec();
    SetMessagePump(nullptr);
    return code;
}

} // namespace mailvane
