// SPDX-License-Identifier: MIT
// The widget pieces both windows are made of: the scale that turns lengths
// of the drawn layout into lengths for the font in use, a word-wrapped label
// that keeps its drawn width, a page control whose tabs have a minimum
// width, the flat buttons with a picture beside their caption, text
// conversion at the Qt boundary, the program's one error box, and the guard
// that shows an error escaping a handler instead of letting it unwind
// through Qt.
#pragma once

#include <QLabel>
#include <QProxyStyle>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <string>

class QAbstractScrollArea;
class QFont;
class QLineEdit;
class QToolButton;
class QWidget;

namespace mailvane {

// A flat button that shows the desktop theme's picture `icon` (with the
// built-in fallback) beside its caption. With the focus, Enter presses it
// as Space does.
QToolButton* FlatButton(const QString& caption, const char* icon, QWidget* parent);

// Title of every error box the program shows.
inline constexpr const char* kErrorTitle = "Error";

// The program's error box: `message` under the title "Error", modal to
// `parent` (none: to the application), closed with its one button.
void ShowErrorBox(QWidget* parent, const QString& message);

// The windows were drawn for an 8-point font whose average letter is 6
// pixels wide. A DesignScale maps such a length to the current font, so the
// proportions hold while every caption keeps the room its font needs.
class DesignScale {
public:
    explicit DesignScale(const QFont& font);
    int operator()(int designPixels) const;
    double Factor() const { return factor_; }

private:
    double factor_ = 1.0;
};

// A word-wrapped label that asks for its drawn width and for the height
// its text needs at that width (QLabel's own hint picks a width of its own).
// Layouts ask for that height many times while they settle; laying the text
// out is costly, so the last few answers are kept until text or font change.
class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    WrappedLabel(const QString& text, int width, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Answer {
        QString Text;
        int Width = -1;
        int Height = 0;
    };
    int width_;
    mutable Answer answers_[2];
    mutable int nextAnswer_ = 0;
};

// Tab bar whose first `widenedTabs` tabs are at least a given width wide;
// any later tab takes the width of its caption, so a page added to a
// drawn layout does not make the bar wider than the pages.
class MinimumWidthTabBar : public QTabBar {
    Q_OBJECT
public:
    MinimumWidthTabBar(int minimumTabWidth, int widenedTabs, QWidget* parent);

protected:
    QSize tabSizeHint(int index) const override;

private:
    int minimumTabWidth_;
    int widenedTabs_;
};

// A page control whose first `widenedTabs` tabs have a minimum width.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    PageControl(int minimumTabWidth, int widenedTabs, QWidget* parent);
};

// Draws scroll bars as the current style does, with the handle filled in
// a darker shade than its track. Styles like Fusion draw the handle lighter
// than the track with a faint outline, so a handle at the top reads as an
// empty track with a handle at the bottom, and a track showing above and
// below the handle reads as two handles.
class ClearScrollHandleStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

// Gives the scroll area's bars the clear handle (the style belongs to the
// area and lives as long as it).
void UseClearScrollHandles(QAbstractScrollArea* area);

// A caption as it reads: the '&' that marks its Alt shortcut letter left
// out ("&&", a plain ampersand, read as one).
QString WithoutMnemonic(const QString& caption);

// The first control inside `container`, in Tab's order, that Tab can stop
// on as the window stands (shown, enabled); none if there is none.
QWidget* FirstTabStop(QWidget* container);

// Puts a text into a field and shows its beginning (setText alone leaves
// the cursor, and so the view, at the end of a long text).
void ShowFromStart(QLineEdit* field, const QString& text);

// Texts cross between the core and Qt here, the same on every system:
// into the core as UTF-8 (the build's inputs are then put into the form's
// own encoding in one place, TextsInFormEncoding); out of it as UTF-8, or
// as windows-1252 where a text is not UTF-8 (a windows-1252 form's texts).
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

// Runs a handler body. An exception that escapes it is shown in an error
// box with its text, and the program goes on.
void RunGuarded(QWidget* parent, const std::function<void()>& body);

} // namespace mailvane
