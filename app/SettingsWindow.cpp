// SPDX-License-Identifier: MIT
// The settings windows' frame: page, scroll area, Close button, fitting
// and placing.
#include "app/SettingsWindow.h"

#include "app/PageParts.h"
#include "app/ScreenFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace mailvane {

SettingsWindow::SettingsWindow(QWidget* parent, const char* name, const char* title,
                               const char* pageName)
    : QDialog(parent), scale_(font()) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromLatin1(title));
    const DesignScale& d = scale_;
    page = Named(new QWidget, pageName);
    pageBevel = Named(new QFrame(page), "pageBevel");
    column_ = BevelledPage(page, pageBevel, d(8), d(7));

    // The page scrolls only where the window would not fit its screen
    // (FitToScreen); elsewhere the area is exactly as large as the page.
    pageScroll = Named(new QScrollArea(this), "pageScroll");
    pageScroll->setFrameShape(QFrame::NoFrame);
    pageScroll->setWidgetResizable(false);
    // The area only frames the page: a Tab stop on it would show nothing.
    pageScroll->setFocusPolicy(Qt::NoFocus);
    pageScroll->setWidget(page);
    // A skin paints behind the page; setWidget would have it fill its
    // background over that.
    page->setAutoFillBackground(false);
    pageScroll->setAutoFillBackground(false);
    pageScroll->viewport()->setAutoFillBackground(false);
    pageScroll->viewport()->setObjectName(QStringLiteral("pageScrollViewport"));
    pageScroll->horizontalScrollBar()->setObjectName(QStringLiteral("pageScrollHorizontalBar"));
    pageScroll->verticalScrollBar()->setObjectName(QStringLiteral("pageScrollVerticalBar"));
    UseClearScrollHandles(pageScroll);

    closeButton = Named(FlatButton(QStringLiteral("&Close"), "window-close", this), "closeButton");
    connect(closeButton, &QToolButton::clicked, this, &QDialog::hide);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(d(8), d(8), d(8), d(8));
    frame->setSpacing(d(7));
    frame->addWidget(pageScroll);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    frame->addLayout(buttons);
    // Sized from its layout and not resizable, like the other windows.
    frame->setSizeConstraint(QLayout::SetFixedSize);

    // The control that takes the focus (by Tab, a click or a refusal) is
    // scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && page->isAncestorOf(now)) {
            lastUsed_ = now;
            ScrollIntoView(now);
        }
    });
}

void SettingsWindow::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // The window exists from here on, so its frame is known where the
        // platform knows it before the window is shown.
        (void)winId();
        FitToScreen();
        CentreOverParent(this);
        OrderTabStops();
    }
    const bool opening = visible && !isVisible();
    QDialog::setVisible(visible);
    if (!opening)
        return;
    QWidget* start = lastUsed_;
    if (start == nullptr || !start->isVisibleTo(this) || !start->isEnabled())
        start = FirstTabStop(page);
    if (start != nullptr)
        start->setFocus(Qt::ActiveWindowFocusReason);
}

void SettingsWindow::OrderTabStops() {
    if (tabsOrdered_)
        return;
    tabsOrdered_ = true;
    QWidget* last = nullptr;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0)
            last = w;
    // Close was made with the frame, before the page's controls.
    if (last != nullptr)
        setTabOrder(last, closeButton);
}

void SettingsWindow::Open() {
    show();
    raise();
    activateWindow();
}

void SettingsWindow::ShowField(QWidget* field) {
    Open();
    field->setFocus(Qt::OtherFocusReason);
    // The window may not be active yet, so the focus change that scrolls
    // may come later or not at all; and a window just shown may learn its
    // scroll range only once its pending events are handled. So the field
    // is scrolled into view now and once more after those events.
    ScrollIntoView(field);
    QTimer::singleShot(0, field, [this, field] { ScrollIntoView(field); });
}

void SettingsWindow::ScrollIntoView(QWidget* control) {
    // The whole control with a margin round it: QScrollArea's own
    // ensureWidgetVisible is content with a field's text cursor in view.
    const QPoint centre = control->mapTo(page, control->rect().center());
    const int margin = scale_(8);
    pageScroll->ensureVisible(centre.x(), centre.y(), control->width() / 2 + margin,
                              control->height() / 2 + margin);
}

void SettingsWindow::FitToScreen() {
    ensurePolished();
    const QSize content = page->sizeHint().expandedTo(page->minimumSizeHint());
    page->resize(content);
    pageScroll->setFixedSize(content);
    layout()->activate();
    const std::optional<QSize> room = ClientRoom(this);
    if (!room)
        return;
    // Room for the page: the screen's, less the window's margins and the
    // Close button's row.
    const QSize limit = *room - (sizeHint() - content);
    const int bar =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pageScroll->verticalScrollBar());
    pageScroll->setFixedSize(FitContent(content, limit, bar).Box);
    layout()->activate();
}

} // namespace mailvane
