// SPDX-License-Identifier: MIT
// Fitting a window to its screen: the frame the window manager adds, the
// room its screen's free area leaves for the window's own area, the size
// of a scroll area that shows as much of its content as fits, and placing
// a window so that its frame, title bar first, lies on the screen, centred
// over the window it belongs to.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <optional>

class QScreen;
class QWidget;

namespace mailvane {

// The screen `window` is on, else the primary one (none: no screen at all).
QScreen* ScreenOf(const QWidget* window);

// The frame the window manager puts around `window`: known at once on some
// platforms, on others only once the window is shown; until then it is
// taken as a title bar and borders the way the style draws them for a
// window inside a window.
QMargins FrameAround(QWidget* window);

// The room for the window's own area on its screen: the free area less the
// frame; nothing without a screen.
std::optional<QSize> ClientRoom(QWidget* window);

// A scroll area's size for `content` where the room left for it is
// `limit`: the content's own size where it fits, else as much as fits,
// with bars `bar` wide beside the content where there is room for them.
struct ScrollFit {
    QSize Box;
    bool Across = false;
    bool Down = false;
};
ScrollFit FitContent(QSize content, QSize limit, int bar);

// Moves `window` so that its frame's top left corner is at `frameTopLeft`,
// moved up and left as far as needed for the frame to end on the screen's
// free area and never above or left of it (a window larger than the area
// keeps its title bar on it).
void PlaceFrame(QWidget* window, QPoint frameTopLeft);

// Sizes a dialog about to open to at most its screen's free area (frame
// and all: its layout's minimum gives way where it would not fit, as Qt's
// own file dialog asks for more than a small screen at a large scale has)
// and places it centred over its parent's window, on the screen.
void FitDialogToScreen(QWidget* dialog);

// Places `window`, frame and all, centred over its parent's window where
// that is shown, else over its screen's free area (PlaceFrame keeps it on
// the screen).
void CentreOverParent(QWidget* window);

} // namespace mailvane
