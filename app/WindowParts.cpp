// SPDX-License-Identifier: MIT
// Shared window pieces: design scale, wrapped label, page control, text
// conversion, the error box and the handler guard.
#include "app/WindowParts.h"

#include "app/Icons.h"
#include "generator/InputChecks.h"
#include "generator/Punycode.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <exception>

namespace mailvane {

namespace {

// Qt's tool buttons answer Space only; a button with the focus should
// answer Enter too, as push buttons do.
class FlatToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Return and keypad Enter count only without modifiers; KeypadModifier is masked out because
    // keypad Enter always carries it, so Ctrl+Enter and the like go on to QToolButton's own
    // handling.
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            // Auto-repeats are accepted but don't click again, so holding Enter presses the button
            // once and the repeats don't reach the parent either.
            if (!event->isAutoRepeat())
                click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

} // namespace

QToolButton* FlatButton(const QString& caption, const char* icon, QWidget* parent) {
    auto* button = new FlatToolButton(parent);
    button->setText(caption);
    button->setIcon(ThemeIcon(icon));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

namespace {
// Average letter width of the font the layout was drawn for.
constexpr double kDesignLetterWidth = 6.0;
} // namespace

DesignScale::DesignScale(const QFont& font) {
    // The same average the drawn layout was measured with: all 52 letters,
    // rounded to whole pixels.
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds advance/52 to whole pixels with integer division: an advance of 338 gives 338/26 =
    // 13, then (13+1)/2 = 7, so the factor is 7/6 ≈ 1.167. The floor of 1.0 keeps fonts narrower
    // than the design from shrinking the layout.
    const int letterWidth = (advance / 26 + 1) / 2;
    factor_ = std::max(1.0, letterWidth / kDesignLetterWidth);
}

int DesignScale::operator()(int designPixels) const {
    // With a factor of 1.167, 100 design pixels become lround(116.7) = 117.
    return static_cast<int>(std::lround(designPixels * factor_));
}

WrappedLabel::WrappedLabel(const QString& text, int width, QWidget* parent)
    : QLabel(text, parent), width_(width) {
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappedLabel::sizeHint() const {
    // The width is always the fixed drawn width, whatever the layout offers; only the height
    // follows the text.
    return {width_, heightForWidth(width_)};
}

QSize WrappedLabel::minimumSizeHint() const {
    return sizeHint();
}

int WrappedLabel::heightForWidth(int width) const {
    // An answer matches on both width and text, so a setText call needs no event of its own to
    // avoid a stale height.
    for (const Answer& answer : answers_)
        if (answer.Width == width && answer.Text == text())
            return answer.Height;
    // On a miss the two slots are overwritten in turn, so the last two distinct widths asked for
    // stay cached.
    Answer& answer = answers_[nextAnswer_];
    nextAnswer_ = (nextAnswer_ + 1) % 2;
    answer = {text(), width, QLabel::heightForWidth(width)};
    return answer.Height;
}

void WrappedLabel::changeEvent(QEvent* event) {
    // A width of -1 makes the following lookups for real widths miss, so heights are measured
    // again with the new font, style or margins.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange)
        for (Answer& answer : answers_)
            answer.Width = -1;
    QLabel::changeEvent(event);
}

MinimumWidthTabBar::MinimumWidthTabBar(int minimumTabWidth, int widenedTabs, QWidget* parent)
    : QTabBar(parent), minimumTabWidth_(minimumTabWidth), widenedTabs_(widenedTabs) {
    // Captions are never shortened; the bar grows instead.
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(false);
}

QSize MinimumWidthTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    // Only indices below widenedTabs_ are widened; a count of zero or less widens none.
    if (index < widenedTabs_)
        size.setWidth(std::max(size.width(), minimumTabWidth_));
    return size;
}

PageControl::PageControl(int minimumTabWidth, int widenedTabs, QWidget* parent)
    : QTabWidget(parent) {
    // Set in the constructor, before any page is added, as QTabWidget requires for a replacement
    // bar.
    setTabBar(new MinimumWidthTabBar(minimumTabWidth, widenedTabs, this));
}

void ClearScrollHandleStyle::drawComplexControl(ComplexControl control,
                                                const QStyleOptionComplex* option,
                                                QPainter* painter, const QWidget* widget) const {
    // The style's own drawing comes first; the handle is then painted over it. Bars with nothing
    // to scroll (minimum equals maximum) keep the plain look.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr || bar->minimum == bar->maximum)
        return;
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    if (handle.isEmpty())
        return;
    const bool active = bar->activeSubControls & SC_ScrollBarSlider;
    const QPalette& palette = option->palette;
    painter->save();
    painter->setPen(palette.color(QPalette::Shadow));
    painter->setBrush(active ? palette.color(QPalette::Dark) : palette.color(QPalette::Mid));
    // drawRect with a one-pixel pen covers one pixel more to the right and below, so the uneven
    // inset keeps the outline inside the handle's rectangle.
    painter->drawRect(handle.adjusted(1, 1, -2, -2));
    painter->restore();
}

void UseClearScrollHandles(QAbstractScrollArea* area) {
    // One style serves both bars; as a child of the area it is deleted with it.
    auto* style = new ClearScrollHandleStyle;
    style->setParent(area);
    area->verticalScrollBar()->setStyle(style);
    area->horizontalScrollBar()->setStyle(style);
}

QString WithoutMnemonic(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    // "Save && &Quit" becomes "Save & Quit": each '&' drops itself and keeps the next character. A
    // '&' at the very end has no next character and is kept.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

QWidget* FirstTabStop(QWidget* container) {
    QWidget* window = container->window();
    // The focus chain is circular, so the walk ends when it gets back to the container.
    // isVisibleTo(window) leaves out controls on hidden pages, and a widget with a focus proxy is
    // skipped because focus would land elsewhere.
    for (QWidget* w = container->nextInFocusChain(); w != container; w = w->nextInFocusChain())
        if (container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0 &&
            w->isEnabled() && w->isVisibleTo(window) && w->focusProxy() == nullptr)
            return w;
    return nullptr;
}

void ShowFromStart(QLineEdit* field, const QString& text) {
    field->setText(text);
    field->setCursorPosition(0);
}

QString ToQt(const std::string& text) {
    if (IsValidUtf8(text))
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Text that isn't valid UTF-8 is read as windows-1252, which maps every byte, so no input
    // fails here.
    const std::u32string code = DecodeWindows1252(text);
    return QString::fromUcs4(code.data(), static_cast<qsizetype>(code.size()));
}

std::string FromQt(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QString::fromLatin1(kErrorTitle), message);
}

void RunGuarded(QWidget* parent, const std::function<void()>& body) {
    QString message;
    // The return inside the try means the box appears only when the body throws; it is shown after
    // the catch, once the handler has finished.
    try {
        body();
        return;
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        message = QStringLiteral("An unexpected error occurred.");
    }
    ShowErrorBox(parent, message);
}

} // namespace mailvane
