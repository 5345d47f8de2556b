// SPDX-License-Identifier: MIT
// The snippet view's line breaking after blanks only.
#include "app/SnippetView.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>
#include <algorithm>

namespace mailvane {

namespace {

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

BlankWrapLayout::BlankWrapLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

bool BlankWrapLayout::BrokenAtBlanksOnly(const QTextBlock& block) {
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0)
        return false;
    const QString text = block.text();
    for (int i = 1; i < layout->lineCount(); ++i) {
        const int start = layout->lineAt(i).textStart();
        if (start > 0 && !IsBlank(text.at(start - 1))) {
            // Allowed only where the line before has no blank at all.
            const QTextLine before = layout->lineAt(i - 1);
            for (int at = before.textStart(); at < start; ++at)
                if (IsBlank(text.at(at)))
                    return false;
        }
    }
    return true;
}

void BlankWrapLayout::LayOut(const QTextBlock& block) {
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    // The width Qt's own layout of the block was given is the one to fill.
    ensureBlockLayout(block);
    QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0)
        return;
    const qreal available = layout->lineAt(0).width();
    // Filled as far as the width allows, whatever the character; the break
    // is then moved back to the last blank.
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout->setTextOption(option);
    const QString text = block.text();
    const int length = int(text.size());
    qreal height = 0;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        const int start = line.textStart();
        int end = start + line.textLength();
        if (end < length) {
            int cut = end;
            // A break just before a blank keeps the word whole: the blanks
            // stay at the end of this line.
            if (IsBlank(text.at(cut)))
                while (cut < length && IsBlank(text.at(cut)))
                    ++cut;
            else
                while (cut > start && !IsBlank(text.at(cut - 1)))
                    --cut;
            if (cut > start && cut != end)
                line.setNumColumns(cut - start, available);
        }
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout->endLayout();
    const int before = doc->lineCount();
    const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    if (doc->lineCount() != before)
        NoteSizeChange();
}

void BlankWrapLayout::NoteSizeChange() {
    // Told once the current pass (a paint, a scroll) is over.
    if (sizeNoticePending_)
        return;
    sizeNoticePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            sizeNoticePending_ = false;
            emit documentSizeChanged(documentSize());
        },
        Qt::QueuedConnection);
}

QRectF BlankWrapLayout::blockBoundingRect(const QTextBlock& block) const {
    if (block.isValid() && !BrokenAtBlanksOnly(block))
        const_cast<BlankWrapLayout*>(this)->LayOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void BlankWrapLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    QTextDocument* doc = document();
    QTextBlock block = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(std::max(0, from + charsAdded));
    while (block.isValid()) {
        if (block.layout()->lineCount() > 0 && !BrokenAtBlanksOnly(block))
            LayOut(block);
        if (block == last)
            break;
        block = block.next();
    }
}

void WrapOnlyAtBlanks(QPlainTextEdit* view) {
    auto* document = new QTextDocument(view);
    document->setDocumentLayout(new BlankWrapLayout(document));
    document->setDefaultFont(view->font());
    view->setDocument(document);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

} // namespace mailvane
