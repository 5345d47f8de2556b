// SPDX-License-Identifier: MIT
// The base of the settings windows the Delivery page opens: a dialog with
// one page of settings and a Close button under it. Where the page does not
// fit its screen the page scrolls inside the window, as the main window's
// pages do, and the window is placed with its title bar on the screen.
// Each window is made the first time it is needed (OnDemandWindow); until
// then the build reads its defaults. It opens with the keyboard in its page:
// on the control used last, else on the first one, so typing goes where it
// is seen to go; Tab follows the page from top to bottom and ends on Close.
#pragma once

#include "app/WindowParts.h"
#include "generator/FormGenerator.h"

#include <QDialog>
#include <QPointer>
#include <utility>

class QFrame;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace mailvane {

class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the window fitted to its screen, in front and active. Not
    // modal: the settings are read at the next build, open or closed.
    void Open();
    // Opens the window with `field` (one of its own) focused and scrolled
    // into view, as after a refusal that names it.
    void ShowField(QWidget* field);

    // Puts back what the window shows when it is made.
    virtual void Reset() = 0;
    // The control that edits `field`, or none where it is not this window's.
    virtual QWidget* FieldWidget(InputField field) const = 0;

    void setVisible(bool visible) override;

    // The page's scroll area, the page and the bevel under it, and Close.
    QScrollArea* pageScroll = nullptr;
    QWidget* page = nullptr;
    QFrame* pageBevel = nullptr;
    QToolButton* closeButton = nullptr;

protected:
    // Makes the window named `name` with the title `title` and an empty
    // page named `pageName`, whose column PageColumn() the window fills.
    SettingsWindow(QWidget* parent, const char* name, const char* title, const char* pageName);

    QVBoxLayout* PageColumn() const { return column_; }
    const DesignScale& Scale() const { return scale_; }

private:
    // The page's own size where the window, frame and all, fits its
    // screen's free area; else as much as fits, with scroll bars.
    void FitToScreen();
    // Scrolls the page so that `control` shows whole, where it can.
    void ScrollIntoView(QWidget* control);
    // Tab goes through the page's controls in the order they were made,
    // which is the order they are laid out in, and then to Close.
    void OrderTabStops();

    // The page's control that had the focus last; the window opens on it
    // again, and on the page's first control before any had it.
    QPointer<QWidget> lastUsed_;
    bool tabsOrdered_ = false;

    DesignScale scale_;
    QVBoxLayout* column_ = nullptr;
};

// A settings window made the first time it is asked for; until then its
// options are the defaults, which are what a window just made shows.
template <typename W> class OnDemandWindow {
public:
    using Options = decltype(std::declval<const W&>().Options());

    explicit OnDemandWindow(QWidget* parent) : parent_(parent) {}

    W& Get() {
        if (window_ == nullptr)
            window_ = new W(parent_);
        return *window_;
    }
    W* IfMade() const { return window_; }
    Options Current() const { return window_ != nullptr ? window_->Options() : Options{}; }
    void Reset() {
        if (window_ != nullptr)
            window_->Reset();
    }

private:
    QWidget* parent_;
    QPointer<W> window_;
};

} // namespace mailvane
