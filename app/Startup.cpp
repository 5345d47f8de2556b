// Start-up order and main loop of the program.
#include "app/Startup.h"

#include "app/Main.h"
#include "app/MultiEmails.h"
#include "app/WindowParts.h"
#include "platform/Platform.h"
#include "selfimage/ExeMod.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace mailvane {

namespace {
const char* const kProgramName = "Mailvane";
} // namespace

int RunMailvane(int argc, char** argv, const StartupHooks& hooks) {
    platform::InitPlatform(argc, argv);
    // The appended-data routine runs before the application object exists;
    // it may start another copy of the program and ask this one to quit.
    const Status startup = SelfImageStartup();
    if (!startup)
        std::fprintf(stderr, "%s: %s\n", kProgramName, startup.ErrorMessage().c_str());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(kProgramName));
    if (!startup) {
        QMessageBox::critical(nullptr, QString::fromLatin1(kErrorTitle),
                              ToQt(startup.ErrorMessage()));
        return 1;
    }
    SetMessagePump([] { QCoreApplication::processEvents(); });
    if (hooks.ApplicationReady)
        hooks.ApplicationReady();

    TForm1 form1;      // runs FormCreate
    new TForm2(form1); // hidden; owned by the main window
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
