// SPDX-License-Identifier: MIT
// A probe of the branded program for the process tests: it runs the
// program's own start-up (RunMailvane, through its hooks), so a copy of it
// branded with mailvane-brand reads its own trailer and blocks exactly as
// the program does, and prints what the branding did as key=value lines.
//
// MAILVANE_PROBE_MODE chooses what follows the report:
//   report (default)  close the main window (its close handler runs), exit
//   hold              as report, but only once the file named by
//                     MAILVANE_PROBE_RELEASE exists
//   store-banner      start the banner timer (unless started with
//                     "deltemp"), report nothing and keep running
//   save-dialog       press "Build", print the folder the save dialog
//                     opens in (save_dialog_folder=PATH), cancel it, close
//   open-link         as report, but click the link first (the desktop's
//                     browser is asked to open it) and print link_clicked=1
//   pages             as report, and once the window has settled the size
//                     of its pages and the size they ask for
//                     (pages=WxH, pages_needed=WxH)
//   build-twice       press "Build" twice, answering the save dialog with
//                     first.php and then second.php in the folder named by
//                     MAILVANE_PROBE_SAVE_FOLDER, then press "Quit" (the
//                     program ends as it does when the user quits)
// An error box that appears is printed (error_box=TEXT) and dismissed.
#include "app/Main.h"
#include "app/Startup.h"
#include "app/WindowParts.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

std::string Bytes(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// One report line; line breaks in the value are written as \n.
void Print(const std::string& key, const std::string& value) {
    std::string line = key + "=";
    for (char c : value) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void Print(const std::string& key, bool value) {
    Print(key, std::string(value ? "1" : "0"));
}

void Report(mailvane::TForm1& form) {
    Print("pid", std::to_string(QCoreApplication::applicationPid()));
    Print("title", Bytes(QGuiApplication::applicationDisplayName()));
    Print("caption", Bytes(form.windowTitle()));
    Print("link", Bytes(form.lblTextLink->text()));
    Print("url", form.LinkUrl);
    const QPixmap banner = form.imgSBIMG->pixmap();
    if (banner.isNull()) {
        Print("banner", std::string("none"));
    } else {
        Print("banner", std::to_string(banner.width()) + "x" + std::to_string(banner.height()));
        const QColor pixel = banner.toImage().pixelColor(banner.width() / 4, banner.height() / 4);
        Print("pixel", std::to_string(pixel.red()) + "," + std::to_string(pixel.green()) + "," +
                           std::to_string(pixel.blue()));
        Print("label", std::to_string(form.imgSBIMG->width()) + "x" +
                           std::to_string(form.imgSBIMG->height()));
        // The banner's box as the window's layout scales it for its font.
        const mailvane::DesignScale d(form.font());
        Print("design_label", std::to_string(d(393)) + "x" + std::to_string(d(57)));
    }
    Print("skin_file", form.SkinTempFile);
    Print("skin_active", form.sd1.Active());
    Print("skin_source", Bytes(form.sd1.SkinFile()));
    Print("app_sheet", !qApp->styleSheet().isEmpty());
    Print("skin_file_exists",
          !form.SkinTempFile.empty() && mailvane::platform::FileExists(form.SkinTempFile));
    Print("reported", true);
}

// A left click in the middle of the link, delivered as the window system
// would deliver it, so the window's own event filter handles it.
void ClickLink(mailvane::TForm1& form) {
    QLabel* link = form.lblTextLink;
    const QPointF centre = QRectF(link->rect()).center();
    const QPointF global = link->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(link, &press);
    QCoreApplication::sendEvent(link, &release);
    Print("link_clicked", true);
}

// The paths the next save dialogs are answered with; with none left a save
// dialog is cancelled.
std::deque<QString> g_saveAs;

void AnswerSaveDialog(QFileDialog* dialog) {
    Print("save_dialog_folder", Bytes(dialog->directory().absolutePath()));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (g_saveAs.empty() || field == nullptr) {
        dialog->reject();
        return;
    }
    // As typing does: the name goes into the field, and the file the
    // dialog offered (the last one saved) is no longer chosen in its list.
    dialog->selectFile(g_saveAs.front());
    Print("save_as", Bytes(g_saveAs.front()));
    g_saveAs.pop_front();
    // The dialog's Save button (QFileDialog::accept is reached through
    // QDialog's public slot).
    static_cast<QDialog*>(dialog)->accept();
}

void CloseAndTell(mailvane::TForm1& form) {
    form.close();
    Print("closed_skin_active", form.sd1.Active());
    Print("closed_app_sheet", !qApp->styleSheet().isEmpty());
    Print("closed", true);
}

} // namespace

int main(int argc, char** argv) {
    // The dialogs answered here are Qt's own, never a desktop's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const char* modeValue = std::getenv("MAILVANE_PROBE_MODE");
    const std::string mode = modeValue != nullptr ? modeValue : "report";
    const char* releaseValue = std::getenv("MAILVANE_PROBE_RELEASE");
    const QString release =
        releaseValue != nullptr ? QString::fromLocal8Bit(releaseValue) : QString();

    mailvane::StartupHooks hooks;
    hooks.ApplicationReady = [] {
        // Error boxes are modal: watch for one from a timer, which also runs
        // inside the box's own loop, and answer it.
        auto* watch = new QTimer(qApp);
        watch->setInterval(20);
        QObject::connect(watch, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                Print("error_box", Bytes(box->text()));
                box->done(QMessageBox::Ok);
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                AnswerSaveDialog(dialog);
            }
        });
        watch->start();
    };
    hooks.WindowShown = [mode, release](mailvane::TForm1& form) {
        if (mode == "store-banner") {
            Print("started",
                  mailvane::platform::FileNameOf(mailvane::platform::OwnExecutablePath()) + " " +
                      mailvane::platform::ParamStr(1));
            if (mailvane::platform::ParamStr(1) != "deltemp")
                form.tmSBIMG->start();
            return;
        }
        if (mode == "build-twice") {
            const char* folder = std::getenv("MAILVANE_PROBE_SAVE_FOLDER");
            const QString base = QString::fromLocal8Bit(folder != nullptr ? folder : ".");
            g_saveAs = {base + QStringLiteral("/first.php"), base + QStringLiteral("/second.php")};
            QTimer::singleShot(0, &form, [&form] {
                form.SpeedButton2->click();
                form.SpeedButton2->click();
                Print("builds", true);
                form.SpeedButton4->click();
            });
            return;
        }
        if (mode == "save-dialog") {
            QTimer::singleShot(0, &form, [&form] {
                form.SpeedButton2->click();
                CloseAndTell(form);
            });
            return;
        }
        Report(form);
        if (mode == "pages") {
            QTimer::singleShot(300, &form, [&form] {
                const QSize size = form.PageControl1->size();
                const QSize needed =
                    form.PageControl1->sizeHint().expandedTo(form.PageControl1->minimumSizeHint());
                Print("pages", std::to_string(size.width()) + "x" + std::to_string(size.height()));
                Print("pages_needed",
                      std::to_string(needed.width()) + "x" + std::to_string(needed.height()));
                CloseAndTell(form);
            });
            return;
        }
        if (mode == "open-link")
            ClickLink(form);
        if (mode == "hold") {
            auto* poll = new QTimer(&form);
            poll->setInterval(20);
            QObject::connect(poll, &QTimer::timeout, [&form, poll, release] {
                if (QFile::exists(release)) {
                    poll->stop();
                    CloseAndTell(form);
                }
            });
            poll->start();
        } else {
            QTimer::singleShot(0, &form, [&form] { CloseAndTell(form); });
        }
    };
    return mailvane::RunMailvane(argc, argv, hooks);
}
