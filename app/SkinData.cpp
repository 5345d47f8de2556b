// SPDX-License-Identifier: MIT
// The skin component: reading a skin file, narrowing its rules to the
// widgets it may restyle, and switching it on and off for the application.
#include "app/SkinData.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFile>
#include <QStyle>
#include <QWidget>

namespace mailvane {

namespace {

QString Marker() {
    return QLatin1Char('[') + QLatin1String(kSkinnedProperty) + QLatin1String("=\"true\"]");
}

bool IsQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Index just past the quoted text that starts at `at`.
qsizetype SkipQuoted(const QString& s, qsizetype at) {
    const QChar quote = s[at];
    for (qsizetype i = at + 1; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\'))
            ++i;
        else if (s[i] == quote)
            return i + 1;
    }
    return s.size();
}

bool CommentAt(const QString& s, qsizetype at) {
    return at + 1 < s.size() && s[at] == QLatin1Char('/') && s[at + 1] == QLatin1Char('*');
}

// Index just past the comment that starts at `at`.
qsizetype SkipComment(const QString& s, qsizetype at) {
    const qsizetype end = s.indexOf(QLatin1String("*/"), at + 2);
    return end < 0 ? s.size() : end + 2;
}

bool Opens(QChar c) {
    return c == QLatin1Char('[') || c == QLatin1Char('(');
}

bool Closes(QChar c) {
    return c == QLatin1Char(']') || c == QLatin1Char(')');
}

// Moves past the character at `at`, keeping `depth` inside brackets and
// parentheses and stepping over quoted text whole; returns the next index.
qsizetype StepOver(const QString& s, qsizetype at, int& depth) {
    const QChar c = s[at];
    if (IsQuote(c))
        return SkipQuoted(s, at);
    if (Opens(c))
        ++depth;
    else if (Closes(c) && depth > 0)
        --depth;
    return at + 1;
}

// One selector with the marker added to the compound it finally picks,
// before that compound's pseudo-states and sub-controls.
QString NarrowSelector(const QString& selector) {
    qsizetype subject = 0;
    bool between = false; // after whitespace or a combinator
    int depth = 0;
    for (qsizetype i = 0; i < selector.size();) {
        const QChar c = selector[i];
        if (depth == 0) {
            if (c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('+') ||
                c == QLatin1Char('~')) {
                between = true;
                ++i;
                continue;
            }
            if (between) {
                subject = i;
                between = false;
            }
        }
        i = StepOver(selector, i, depth);
    }
    qsizetype insertAt = selector.size();
    depth = 0;
    for (qsizetype i = subject; i < selector.size();) {
        if (depth == 0 && selector[i] == QLatin1Char(':')) {
            insertAt = i;
            break;
        }
        i = StepOver(selector, i, depth);
    }
    return selector.left(insertAt) + Marker() + selector.mid(insertAt);
}

QString NarrowSelectorList(const QString& selectors) {
    QStringList parts;
    qsizetype from = 0;
    int depth = 0;
    for (qsizetype i = 0; i <= selectors.size(); ++i) {
        if (i < selectors.size()) {
            const QChar c = selectors[i];
            if (IsQuote(c)) {
                i = SkipQuoted(selectors, i) - 1;
                continue;
            }
            if (Opens(c))
                ++depth;
            else if (Closes(c) && depth > 0)
                --depth;
            if (c != QLatin1Char(',') || depth > 0)
                continue;
        }
        const QString part = selectors.mid(from, i - from).trimmed();
        if (!part.isEmpty())
            parts << NarrowSelector(part);
        from = i + 1;
    }
    return parts.join(QLatin1String(", "));
}

bool HasUnskinnedTag(const QWidget* widget) {
    const QVariant tag = widget->property("tag");
    bool isNumber = false;
    return tag.isValid() && tag.toInt(&isNumber) == kUnskinnedTag && isNumber;
}

} // namespace

QString NarrowToSkinnedWidgets(const QString& styleSheet) {
    QString out;
    qsizetype at = 0;
    const qsizetype size = styleSheet.size();
    while (at < size) {
        // Selectors, up to the block's opening brace.
        QString selectors;
        int depth = 0;
        while (at < size && !(depth == 0 && styleSheet[at] == QLatin1Char('{'))) {
            const QChar c = styleSheet[at];
            if (CommentAt(styleSheet, at)) {
                at = SkipComment(styleSheet, at);
                selectors += QLatin1Char(' ');
                continue;
            }
            if (IsQuote(c)) {
                const qsizetype end = SkipQuoted(styleSheet, at);
                selectors += styleSheet.mid(at, end - at);
                at = end;
                continue;
            }
            if (Opens(c))
                ++depth;
            else if (Closes(c) && depth > 0)
                --depth;
            selectors += c;
            ++at;
        }
        if (at >= size)
            break; // trailing text without a block is no rule
        // The declaration block, copied as it stands.
        const qsizetype blockStart = at;
        int braces = 0;
        while (at < size) {
            const QChar c = styleSheet[at];
            if (CommentAt(styleSheet, at)) {
                at = SkipComment(styleSheet, at);
                continue;
            }
            if (IsQuote(c)) {
                at = SkipQuoted(styleSheet, at);
                continue;
            }
            ++at;
            if (c == QLatin1Char('{'))
                ++braces;
            else if (c == QLatin1Char('}') && --braces == 0)
                break;
        }
        const QString narrowed = NarrowSelectorList(selectors);
        if (narrowed.isEmpty())
            continue; // a block without selectors applies to nothing
        out += narrowed + QLatin1Char(' ') + styleSheet.mid(blockStart, at - blockStart) +
               QLatin1Char('\n');
    }
    return out;
}

bool MarkForSkin(QWidget* widget) {
    const bool wanted = !HasUnskinnedTag(widget);
    const bool has = widget->property(kSkinnedProperty).toBool();
    if (wanted == has)
        return false;
    widget->setProperty(kSkinnedProperty, wanted ? QVariant(true) : QVariant());
    return true;
}

TSkinData::TSkinData(QObject* parent) : QObject(parent) {}

TSkinData::~TSkinData() {
    if (active_)
        Restore();
}

Status TSkinData::SetActive(bool active) {
    if (!active) {
        if (active_)
            Restore();
        return {};
    }
    QFile file(skinFile_);
    if (!file.open(QIODevice::ReadOnly)) {
        const QByteArray name = QFile::encodeName(skinFile_);
        return Error{"Cannot read the skin file \"" +
                     std::string(name.constData(), static_cast<std::size_t>(name.size())) +
                     "\": " + file.errorString().toStdString()};
    }
    const QString sheet = QString::fromUtf8(file.readAll());
    file.close();
    Apply(NarrowToSkinnedWidgets(sheet));
    return {};
}

void TSkinData::Apply(const QString& narrowedSheet) {
    if (!active_) {
        previousSheet_ = qApp->styleSheet();
        // Widgets made later get their mark when they are polished, which
        // comes before the style sheet looks at them.
        qApp->installEventFilter(this);
        active_ = true;
    }
    // Existing widgets are restyled at once by setStyleSheet, so they need
    // their marks first.
    for (QWidget* widget : QApplication::allWidgets())
        MarkForSkin(widget);
    // The rules that were there before stay in force under the skin.
    qApp->setStyleSheet(previousSheet_.isEmpty()
                            ? narrowedSheet
                            : previousSheet_ + QLatin1Char('\n') + narrowedSheet);
}

void TSkinData::Restore() {
    active_ = false;
    qApp->removeEventFilter(this);
    qApp->setStyleSheet(previousSheet_);
    for (QWidget* widget : QApplication::allWidgets())
        widget->setProperty(kSkinnedProperty, QVariant());
    previousSheet_.clear();
}

bool TSkinData::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish) {
            MarkForSkin(widget);
        } else if (event->type() == QEvent::DynamicPropertyChange &&
                   static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "tag") {
            // A tag set on a widget the skin has already styled: style it
            // again under its new mark.
            if (MarkForSkin(widget) && widget->testAttribute(Qt::WA_WState_Polished)) {
                widget->style()->unpolish(widget);
                widget->style()->polish(widget);
                widget->update();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mailvane
