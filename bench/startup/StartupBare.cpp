// SPDX-License-Identifier: MIT
// Baseline for the start-up probe: a bare Qt window of the same size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(484, 568);
    window.show();
    return QApplication::exec();
}
