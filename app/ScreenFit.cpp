// SPDX-License-Identifier: MIT
// The screen fitting of ScreenFit.h, shared by the main window and the
// settings windows.
#include "app/ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace mailvane {

// window->screen() can be null; the primary screen is the fallback, and that can be null too when
// there are no screens, which callers check for.
QScreen* ScreenOf(const QWidget* window) {
    QScreen* screen = window->screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// Uses the platform's margins when they are not all zero. Otherwise it builds them from the style:
// one border width on the left, right and bottom, and the title bar plus a border on top. For
// example, a border of 4 and a title of 22 give (4, 26, 4, 4).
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

// availableGeometry already leaves out panels and taskbars. For example, a 1920×1040 free area
// with a (4, 26, 4, 4) frame leaves 1912×1010.
std::optional<QSize> ClientRoom(QWidget* window) {
    const QScreen* screen = ScreenOf(window);
    if (screen == nullptr)
        return std::nullopt;
    const QMargins frame = FrameAround(window);
    return screen->availableGeometry().size() -
           QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

// The height is tested first. A vertical bar takes width, so the width test adds it, and a
// horizontal bar that appears only then takes height, so the height is tested again. For example,
// with a limit of 500×400 and a bar of 16, content 510×390 needs both bars and the box becomes
// min(526, 500) × min(406, 400) = 500×400. The box is never smaller than 4×bar on either side,
// even when the limit is.
ScrollFit FitContent(QSize content, QSize limit, int bar) {
    ScrollFit fit;
    fit.Down = content.height() > limit.height();
    fit.Across = content.width() + (fit.Down ? bar : 0) > limit.width();
    if (fit.Across && !fit.Down)
        fit.Down = content.height() + bar > limit.height();
    if (!fit.Down && !fit.Across) {
        fit.Box = content;
        return fit;
    }
    const QSize box(std::min(content.width() + (fit.Down ? bar : 0), limit.width()),
                    std::min(content.height() + (fit.Across ? bar : 0), limit.height()));
    fit.Box = box.expandedTo(QSize(4 * bar, 4 * bar));
    return fit;
}

void PlaceFrame(QWidget* window, QPoint frameTopLeft) {
    const QScreen* screen = ScreenOf(window);
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // Where the window manager adds the frame only once the window is
    // shown, the frame is taken as FrameAround reckons it, and move(),
    // knowing of no frame yet, places the window's own area: that goes
    // inside the reckoned frame.
    const QWindow* handle = window->windowHandle();
    const bool frameKnown = handle != nullptr && !handle->frameMargins().isNull();
    const QMargins frame = FrameAround(window);
    const QSize outer = window->size().grownBy(frame);
    QPoint topLeft = frameTopLeft;
    // QRect's right() and bottom() are inclusive, hence the +1. For example, an area from 0 to
    // 1919 with an outer width of 800 caps x at 1120.
    topLeft.setX(std::min(topLeft.x(), area.right() + 1 - outer.width()));
    topLeft.setY(std::min(topLeft.y(), area.bottom() + 1 - outer.height()));
    // The left and top are clamped after the right and bottom, so a frame larger than the area
    // starts at the area's corner and its title bar stays on the screen.
    topLeft.setX(std::max(area.left(), topLeft.x()));
    topLeft.setY(std::max(area.top(), topLeft.y()));
    window->move(frameKnown ? topLeft : topLeft + QPoint(frame.left(), frame.top()));
}

// winId() creates the native window so that its frame can be known, and ensurePolished() applies
// the style so that sizeHint is final. The size never shrinks below the dialog's current size.
void FitDialogToScreen(QWidget* dialog) {
    (void)dialog->winId();
    dialog->ensurePolished();
    const std::optional<QSize> room = ClientRoom(dialog);
    if (!room)
        return;
    QSize size = dialog->sizeHint().expandedTo(dialog->size());
    // Only when the dialog is too large is its layout's size constraint removed, since otherwise
    // the layout would override the smaller resize.
    if (QLayout* layout = dialog->layout();
        layout != nullptr && (size.width() > room->width() || size.height() > room->height()))
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    size = size.boundedTo(*room);
    // The minimum is lowered to the new size so that resize() is not held above it.
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(size));
    dialog->resize(size);
    CentreOverParent(dialog);
}

// The whole outer frame is centred, not just the window's own area. If the parent's window is
// hidden and there is no screen, centre stays at (0, 0) and PlaceFrame returns without moving the
// window. For example, a parent centred at (960, 540) and an outer size of 400×300 give a top left
// of (760, 390).
void CentreOverParent(QWidget* window) {
    const QSize outer = window->size().grownBy(FrameAround(window));
    const QWidget* over =
        window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    QPoint centre;
    if (over != nullptr && over->isVisible())
        centre = over->frameGeometry().center();
    else if (const QScreen* screen = ScreenOf(window))
        centre = screen->availableGeometry().center();
    PlaceFrame(window, centre - QPoint(outer.width() / 2, outer.height() / 2));
}

} // namespace mailvane
