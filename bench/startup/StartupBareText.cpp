// SPDX-License-Identifier: MIT
// Second baseline for the start-up probe: the bare window with one line of
// text, so it also pays for starting the font system, as any window that
// shows a caption does.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Mailvane")));
    window.resize(484, 568);
    window.show();
    return QApplication::exec();
}
