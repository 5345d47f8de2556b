// SPDX-License-Identifier: MIT
// Theme icons with the built-in pictures (the "icons" resource, made from
// app/icons/*.svg and the program's icon when the program is built) behind
// them. A built-in picture is read only when it is drawn, and then only the
// file of the size it is drawn at: decoding them all up front cost a fifth
// of the program's start-up.
#include "app/Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <map>
#include <utility>

namespace mailvane {

namespace {

// The built-in pictures of one icon, one PNG file per size
// (":/icons/NAME-SIZE.png"), each read the first time a size it serves is
// asked for. Modes other than Normal come from Qt's own icon engine, which
// makes the disabled look from the picture the way the style wants it.
class BuiltInIconEngine : public QIconEngine {
public:
    BuiltInIconEngine(QString name, QList<int> sizes)
        : name_(std::move(name)), sizes_(std::move(sizes)) {
        std::sort(sizes_.begin(), sizes_.end());
    }

    QIconEngine* clone() const override { return new BuiltInIconEngine(*this); }

    QString key() const override { return QStringLiteral("mailvane-built-in"); }

    bool isNull() override { return sizes_.isEmpty(); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int size : sizes_)
            sizes.append(QSize(size, size));
        return sizes;
    }

    // The size of the file that serves `size`, shrunk to fit it (pictures
    // are never blown up past their file).
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (sizes_.isEmpty())
            return {};
        const int side = FileSideFor(size);
        QSize actual(side, side);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (sizes_.isEmpty())
            return {};
        // The size is in device pixels already: ask at a ratio of 1.
        return FileIcon(FileSideFor(size)).pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatio();
        QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

private:
    // The smallest file at least as large as the requested size, else the
    // largest file.
    int FileSideFor(const QSize& size) const {
        const int wanted = std::max(size.width(), size.height());
        for (int side : sizes_)
            if (side >= wanted)
                return side;
        return sizes_.last();
    }

    QIcon& FileIcon(int side) {
        auto found = files_.find(side);
        if (found == files_.end()) {
            QIcon icon;
            icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name_).arg(side),
                         QSize(side, side));
            found = files_.emplace(side, icon).first;
        }
        return found->second;
    }

    QString name_;
    QList<int> sizes_;
    std::map<int, QIcon> files_;
};

QIcon BuiltIn(const QString& name, QList<int> sizes) {
    return QIcon(new BuiltInIconEngine(name, std::move(sizes)));
}

} // namespace

QIcon BuiltInButtonIcon(const char* name) {
    return BuiltIn(QString::fromLatin1(name), {16, 32});
}

QIcon BuiltInApplicationIcon() {
    return BuiltIn(QString::fromLatin1(kApplicationId), {48, 128, 256});
}

QIcon ThemeIcon(const char* name) {
    return QIcon::fromTheme(QString::fromLatin1(name), BuiltInButtonIcon(name));
}

QIcon ApplicationIcon() {
    return QIcon::fromTheme(QString::fromLatin1(kApplicationId), BuiltInApplicationIcon());
}

} // namespace mailvane
