/*
 * Sizes a read-only, selectable text edit to the height of its first maximumLines_ wrapped lines.
 * shownHeight walks the document layout to find that height, and sizeHint and minimumSizeHint
 * report it. resizeEvent asks for a new layout whenever rewrapping at a new width changes the
 * height. setShownText replaces the text only when it differs, so refreshing with the same text
 * keeps the selection and scroll position.
 */
#include "ui/agent/BoundedTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace tavlen {

BoundedTextView::BoundedTextView(int maximumLines, QWidget* parent)
    : QTextEdit(parent), maximumLines_(std::max(1, maximumLines)) {
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    // The fixed vertical policy makes layouts use sizeHint's height, so the view takes exactly the
    // room of its shown lines.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BoundedTextView::setShownText(const QString& text) {
    if (text == toPlainText()) return;
    setPlainText(text);
    setAccessibleName(text);
    updateGeometry();
}

int BoundedTextView::shownHeight() const {
    // The edit lays its document out at the viewport's width. Lines differ in height (a
    // fallback font for other scripts is taller), so the bound is where the last whole
    // shown line ends.
    const QAbstractTextDocumentLayout& layout = *document()->documentLayout();
    qreal bottom = 0;
    int lines = 0;
    // Both loops share one line count across blocks: with a bound of 4 and blocks of 3 and 2
    // lines, bottom stops at the first line of the second block.
    for (QTextBlock block = document()->begin(); block.isValid() && lines < maximumLines_; block = block.next()) {
        const qreal top = layout.blockBoundingRect(block).top();
        const QTextLayout& text = *block.layout();
        for (int i = 0; i < text.lineCount() && lines < maximumLines_; ++i, ++lines) {
            bottom = top + text.lineAt(i).rect().bottom();
        }
    }
    // ceil rounds a fractional bottom up so the last line is not clipped; if no line was counted,
    // one line spacing is the floor.
    return std::max(int(std::ceil(bottom)), fontMetrics().lineSpacing()) + 2 * frameWidth();
}

QSize BoundedTextView::sizeHint() const { return {QTextEdit::sizeHint().width(), shownHeight()}; }

QSize BoundedTextView::minimumSizeHint() const {
    // Eight average characters plus the scroll bar keep the width from collapsing below a usable
    // minimum.
    return {fontMetrics().averageCharWidth() * 8 + verticalScrollBar()->sizeHint().width(), shownHeight()};
}

void BoundedTextView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // A new width wraps the text anew.
    if (shownHeight() != height()) updateGeometry();
}

}  // namespace tavlen
