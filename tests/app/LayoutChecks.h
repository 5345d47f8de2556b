// SPDX-License-Identifier: MIT
// Layout checks the window tests share: every caption has the room its
// font needs, and named controls lie inside their parents without
// overlapping a sibling.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace mailvane {
class SettingsWindow;
}

namespace mailvane::test {

// The columns of a table of controls (name, kind, caption), and one row.
void ControlTableColumns();
void ControlRow(const char* name, const char* kind, const char* caption);

// `widget` (looked up by `name`) exists, is a `kind` and reads `caption`
// (a group's title, a page's tab, else its text).
void CheckControl(QWidget* widget, const QString& name, const QString& kind,
                  const QString& caption);

// Every caption in `window` has the room its font needs (fails the
// calling test otherwise).
void CheckCaptionsFit(QWidget* window);

// The controls `names` (found through `control`) lie inside their parent
// and do not overlap a sibling; bevels and pages lie under everything by
// design and are only looked up.
void CheckArrangement(const QStringList& names,
                      const std::function<QWidget*(const QString&)>& control);

// `window`, opened by `opener` (as the main window's size stays), has the
// title `title`, a fixed size, the controls `names` in place (see
// CheckArrangement), its page whole above Close and every widget named.
void CheckSettingsWindowFrame(SettingsWindow& window, QWidget* opener, const QString& title,
                              const QStringList& names);

// `window`, opened, lies whole, frame and all, in its screen's free area;
// its page keeps its size and scrolls only where the window would not fit
// the area with the page whole, every part of it in reach with the bars;
// Close lies in the window, on the screen; `lastField`, given the focus,
// is scrolled wholly into view.
void CheckSettingsWindowFits(SettingsWindow& window, QWidget* lastField);

// `field` lies wholly in the visible part of its window's page.
void CheckFieldInView(SettingsWindow& window, QWidget* field);

} // namespace mailvane::test
