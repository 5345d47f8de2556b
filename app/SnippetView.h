// SPDX-License-Identifier: MIT
// The snippet view's line breaking: a plain text view whose long lines
// wrap only after a blank (space or tab), never inside a tag's name, an
// attribute or a value, whatever Unicode's line-break rules would allow
// there (after '-', '/', '?' and the like). The text itself is untouched.
#pragma once

#include <QPlainTextDocumentLayout>

class QPlainTextEdit;
class QTextBlock;

namespace mailvane {

// The layout behind such a view. Lines are filled as far as the width
// allows and then broken after the last blank that fits. Only a run of
// text with no blank that is wider than the whole view is broken at the
// view's edge: there is no blank to break it at, and cut off it would
// hide text.
class BlankWrapLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit BlankWrapLayout(QTextDocument* document);
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Whether the block's lines are broken after blanks only (Qt's own
    // layout of the block may have broken them elsewhere).
    static bool BrokenAtBlanksOnly(const QTextBlock& block);
    void LayOut(const QTextBlock& block);
    void NoteSizeChange();

    bool sizeNoticePending_ = false;
};

// Gives the view a document laid out by BlankWrapLayout, wrapping at the
// view's width.
void WrapOnlyAtBlanks(QPlainTextEdit* view);

} // namespace mailvane
