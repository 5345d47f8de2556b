// SPDX-License-Identifier: MIT
// Theme icons with the built-in pictures (the "icons" resource, made from
// app/icons/*.svg and the program's icon when the program is built) behind
// them.
#include "app/Icons.h"

#include <QString>

namespace mailvane {

namespace {

QIcon BuiltIn(const QString& name, std::initializer_list<int> sizes) {
    QIcon icon;
    for (int size : sizes)
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

} // namespace

QIcon ThemeIcon(const char* name) {
    const QString themeName = QString::fromLatin1(name);
    return QIcon::fromTheme(themeName, BuiltIn(themeName, {16, 32}));
}

QIcon ApplicationIcon() {
    const QString id = QString::fromLatin1(kApplicationId);
    return QIcon::fromTheme(id, BuiltIn(id, {48, 128, 256}));
}

} // namespace mailvane
