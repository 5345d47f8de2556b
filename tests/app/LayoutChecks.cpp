// SPDX-License-Identifier: MIT
// The shared layout checks of LayoutChecks.h.
#include "LayoutChecks.h"

#include "app/SettingsWindow.h"
#include "app/WindowParts.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace mailvane::test {

namespace {

// Caption of a control as the user reads it (its shortcut letter is
// underlined, not written).
QString CaptionOf(QWidget* widget) {
    // A group box reads by its title. This test comes first, so a group box that is itself a tab's
    // page still reads by its title and not by its tab.
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return WithoutMnemonic(box->title());
    // A QTabWidget keeps its pages in an inner stacked widget, so a page's grandparent is the tab
    // widget. A widget with no parent gives nullptr, which qobject_cast passes through as nullptr.
    if (auto* tabs = qobject_cast<QTabWidget*>(
            widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr)) {
        // Any other grandchild of the tab widget is not a page, so indexOf gives -1 and the
        // caption falls through to the text property.
        const int index = tabs->indexOf(widget);
        if (index >= 0)
            return WithoutMnemonic(tabs->tabText(index));
    }
    // Every other widget reads by its "text" property. A widget without one gives an invalid
    // QVariant, which converts to an empty string.
    return WithoutMnemonic(widget->property("text").toString());
}

} // namespace

// A data function calls this before adding rows with ControlRow. The test function then fetches
// the three strings by these column names.
void ControlTableColumns() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
}

// The control's name is also the row's tag, so a failing row is reported under that name. All
// three strings are read as Latin-1.
void ControlRow(const char* name, const char* kind, const char* caption) {
    QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                        << QString::fromLatin1(caption);
}

// QVERIFY2 and QCOMPARE return from this helper only, and the calling test goes on. The null check
// comes first, so a missing widget stops here before it is dereferenced.
void CheckControl(QWidget* widget, const QString& name, const QString& kind,
                  const QString& caption) {
    QVERIFY2(widget != nullptr, qPrintable(name));
    // inherits walks the meta-object chain, so `kind` may name a base class: "QAbstractButton"
    // passes for a QToolButton. On failure the message gives the real class.
    QVERIFY2(widget->inherits(kind.toLatin1().constData()), widget->metaObject()->className());
    QCOMPARE(CaptionOf(widget), caption);
}

// Every caption in `window` has the room its font needs.
void CheckCaptionsFit(QWidget* window) {
    // findChildren is recursive, so every descendant is visited, including those inside tab pages
    // and scroll areas. Widgets hidden within the window, such as pages of tabs not shown, are
    // skipped, and so are Qt's own widgets, whose names start with "qt_".
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A window of its own (the robot settings) is checked by itself.
        if (!w->isVisibleTo(window) || w->window() != window ||
            w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // The failure message names the control, as in "settingsWindow/okButton (QPushButton)".
        const QString where =
            window->objectName() + QLatin1Char('/') + w->objectName() + QStringLiteral(" (") +
            QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(")");
        // The metrics come from the widget's own font, since a control may use a font other than
        // the window's.
        const QFontMetrics metrics(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            // A wrapped label only needs the height that its text takes at its current width. Its
            // width is not checked, because the text wraps to whatever width it gets.
            if (label->wordWrap()) {
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(where));
            } else {
                // A shortcut's '&' is not drawn.
                const QString shown =
                    label->buddy() != nullptr ? WithoutMnemonic(label->text()) : label->text();
                // An unwrapped label must hold its whole text on one line. contentsRect leaves out
                // the frame and margins, so these cannot count as room for the text.
                QVERIFY2(label->contentsRect().width() >= metrics.horizontalAdvance(shown),
                         qPrintable(where));
                // The text's own height, rounded up: the integer metrics
                // round ascent and descent apart, a pixel more than the
                // text needs with unhinted fonts.
                const int textHeight =
                    static_cast<int>(std::ceil(QFontMetricsF(label->font()).height()));
                // For example, a fractional height of 15.2 px needs at least 16 px. The message
                // prints both numbers.
                QVERIFY2(label->contentsRect().height() >= textHeight,
                         qPrintable(where + QStringLiteral(" %1 px high < the text's %2")
                                                .arg(label->contentsRect().height())
                                                .arg(textHeight)));
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            // A button must be at least its size hint in both directions. The hint adds the
            // style's padding and any icon to the text, so a button squeezed by its layout fails
            // even when the bare text would fit.
            const QSize hint = button->sizeHint();
            QVERIFY2(button->width() >= hint.width() && button->height() >= hint.height(),
                     qPrintable(where + QStringLiteral(" %1x%2 < hint %3x%4")
                                            .arg(button->width())
                                            .arg(button->height())
                                            .arg(hint.width())
                                            .arg(hint.height())));
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            // minimumSizeHint covers both the title and the contents' layout. The title is then
            // measured as stored, so any '&' in it counts toward the width.
            QVERIFY2(box->width() >= box->minimumSizeHint().width(), qPrintable(where));
            QVERIFY2(box->contentsRect().width() >= metrics.horizontalAdvance(box->title()),
                     qPrintable(where));
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            // An eliding tab bar would shorten captions to fit, so eliding must be off for the
            // widths below to mean anything. A mismatch ends the check here.
            QCOMPARE(bar->elideMode(), Qt::ElideNone);
            for (int i = 0; i < bar->count(); ++i) {
                // Each tab needs its caption's advance plus two average characters for the style's
                // padding. A 60 px caption in a font averaging 7 px needs a tab at least 74 px
                // wide.
                const QRect tab = bar->tabRect(i);
                // A caption is drawn without the '&' of its Alt letter.
                QVERIFY2(tab.width() >=
                             metrics.horizontalAdvance(mailvane::WithoutMnemonic(bar->tabText(i))) +
                                 2 * metrics.averageCharWidth(),
                         qPrintable(where + QLatin1Char(' ') + bar->tabText(i)));
                // QRect::right() is left + width - 1, so a tab ending on the bar's last pixel
                // passes, while a tab pushed past the bar's edge fails.
                QVERIFY2(tab.right() < bar->width(), qPrintable(where));
            }
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            // Each header section must be at least as wide as its own size hint, so no column
            // heading is cut.
            for (int i = 0; i < header->count(); ++i)
                QVERIFY2(header->sectionSize(i) >= header->sectionSizeHint(i),
                         qPrintable(where + QStringLiteral(" column %1").arg(i)));
        }
    }
}

namespace {

// "Bevel1", "TabSheet2", "topBevel" and "generalPage" all match this test, while "pageLabel" does
// not.
bool LiesUnderEverything(const QString& name) {
    return name.startsWith(QLatin1String("Bevel")) || name.startsWith(QLatin1String("TabSheet")) ||
           name.endsWith(QLatin1String("Bevel")) || name.endsWith(QLatin1String("Page"));
}

} // namespace

// There are two passes: every name is looked up and placed, then same-parent pairs are tested for
// overlap. The first failure returns from this helper.
void CheckArrangement(const QStringList& names,
                      const std::function<QWidget*(const QString&)>& control) {
    QList<QWidget*> controls;
    for (const QString& name : names) {
        QWidget* w = control(name);
        QVERIFY2(w != nullptr, qPrintable(name));
        // isVisible is false when the widget or any of its ancestors is hidden, so controls on tab
        // pages that are not shown are left out.
        if (!w->isVisible() || w->isWindow() || LiesUnderEverything(name))
            continue;
        // A widget that is not a window has a parent, so parentWidget is not null here. geometry
        // is in the parent's coordinates, and rect() starts at (0,0) in the same coordinates.
        QVERIFY2(w->parentWidget()->rect().contains(w->geometry()),
                 qPrintable(name + QStringLiteral(" leaves its parent")));
        controls << w;
    }
    // With n controls, each pair is tested once, n(n-1)/2 tests in all. Only siblings are
    // compared, because their geometries share one coordinate system. Touching edges do not
    // intersect: (0,0,10,10) and (10,0,10,10) pass.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (controls[i]->parentWidget() == controls[j]->parentWidget())
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + QStringLiteral(" overlaps ") +
                                    controls[j]->objectName()));
}

void CheckSettingsWindowFrame(SettingsWindow& window, QWidget* opener, const QString& title,
                              const QStringList& names) {
    // The main window's size is taken before the press, so the comparison afterwards shows that
    // opening the settings left the main window's size alone.
    QWidget* main = opener->window();
    const QSize mainSize = main->size();
    qobject_cast<QAbstractButton*>(opener)->click();
    // Waiting for exposure lets the layout settle before any geometry is read.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(main->size(), mainSize);
    QCOMPARE(window.windowTitle(), title);
    // Sized from its layout and fixed, like the recipient window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    // findChild searches only descendants, so the window's own name is mapped to the window
    // itself.
    CheckArrangement(names, [&window](const QString& name) {
        return name == window.objectName() ? &window : window.findChild<QWidget*>(name);
    });
    // A failure inside CheckArrangement only returns from that helper. This line stops the later
    // checks from running on a failed arrangement.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(window.rect().contains(window.closeButton->geometry()));
    // The scroll area ends strictly above Close, so the two share no row of pixels.
    QVERIFY(window.pageScroll->geometry().bottom() < window.closeButton->geometry().top());
    QWidget* page = window.page;
    // The page must be at least its layout's minimum, so a page too tall to show whole scrolls
    // instead of being squeezed.
    const QSize needed = page->layout()->minimumSize();
    QVERIFY2(page->width() >= needed.width() && page->height() >= needed.height(),
             qPrintable(QStringLiteral("page %1x%2 < %3x%4")
                            .arg(page->width())
                            .arg(page->height())
                            .arg(needed.width())
                            .arg(needed.height())));
    // Every descendant must carry an object name. A nameless one is reported by its class and its
    // parent, as in "QLabel in QGroupBox generalBox".
    for (QWidget* w : window.findChildren<QWidget*>())
        QVERIFY2(
            !w->objectName().isEmpty(),
            qPrintable(QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" in ") +
                       (w->parentWidget() != nullptr
                            ? QString::fromLatin1(w->parentWidget()->metaObject()->className()) +
                                  QLatin1Char(' ') + w->parentWidget()->objectName()
                            : QString())));
}

void CheckFieldInView(SettingsWindow& window, QWidget* field) {
    QWidget* viewport = window.pageScroll->viewport();
    // The field's top-left corner is mapped into viewport coordinates, and the field's own size
    // then gives the rectangle it covers there.
    const QRect where(field->mapTo(viewport, QPoint(0, 0)), field->size());
    QVERIFY2(viewport->rect().contains(where),
             qPrintable(field->objectName() + QStringLiteral(" at ") + QDebug::toString(where) +
                        QStringLiteral(", view ") + QDebug::toString(viewport->rect()) +
                        QStringLiteral(", scrolled %1 of %2")
                            .arg(window.pageScroll->verticalScrollBar()->value())
                            .arg(window.pageScroll->verticalScrollBar()->maximum())));
}

void CheckSettingsWindowFits(SettingsWindow& window, QWidget* lastField) {
    window.Open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // availableGeometry leaves out the taskbars and docks, and frameGeometry includes the title
    // bar and borders, so the whole window must lie in the free area.
    const QRect area = window.screen()->availableGeometry();
    const QRect outer = window.frameGeometry();
    QWidget* page = window.page;
    // The logged sizes show which screen a failing run had.
    qInfo("%s: screen area %dx%d, window %dx%d, page %dx%d", qPrintable(window.objectName()),
          area.width(), area.height(), outer.width(), outer.height(), page->width(),
          page->height());
    QVERIFY2(
        area.contains(outer),
        qPrintable(QDebug::toString(outer) + QStringLiteral(" outside ") + QDebug::toString(area)));
    // The scroll area must neither stretch nor shrink the page. For a hint of 400x300 and a
    // minimum of 420x250, the page must be 420x300.
    QCOMPARE(page->size(), page->sizeHint().expandedTo(page->minimumSizeHint()));
    QScrollArea* box = window.pageScroll;
    const QSize view = box->viewport()->size();
    QScrollBar* across = box->horizontalScrollBar();
    QScrollBar* down = box->verticalScrollBar();
    // A bar's maximum equals the page's overflow past the viewport, and it is never negative. A
    // page 900 px tall in a 600 px view gives a maximum of 300.
    QCOMPARE(std::max(0, page->width() - view.width()), across->maximum());
    QCOMPARE(std::max(0, page->height() - view.height()), down->maximum());
    // Each bar must be shown exactly when it has range to scroll.
    QCOMPARE(across->isVisible(), across->maximum() > 0);
    QCOMPARE(down->isVisible(), down->maximum() > 0);
    const bool scrolls = across->isVisible() || down->isVisible();
    if (scrolls) {
        // Only where the page whole would take the window off the area.
        const QSize whole = outer.size() - box->size() + page->size();
        QVERIFY2(whole.width() > area.width() || whole.height() > area.height(),
                 qPrintable(QStringLiteral("scrolls, yet %1x%2 would fit")
                                .arg(whole.width())
                                .arg(whole.height())));
    } else {
        // Without scrolling, the viewport must match the page exactly and leave no spare room.
        QCOMPARE(view, page->size());
    }
    QToolButton* close = window.closeButton;
    QVERIFY(window.rect().contains(close->geometry()));
    QVERIFY(close->isVisible());
    QVERIFY2(area.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())),
             "Close is off the screen");
    QVERIFY(!box->geometry().intersects(close->geometry()));
    // The window must be active before setFocus can move the focus into it.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    lastField->setFocus(Qt::TabFocusReason);
    // Processing events delivers the focus change, and any scrolling it causes, before the field's
    // position is read.
    QCoreApplication::processEvents();
    QVERIFY(lastField->hasFocus());
    CheckFieldInView(window, lastField);
}

} // namespace mailvane::test
