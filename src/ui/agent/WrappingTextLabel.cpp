/*
 * Replaces QLabel's own layout with a QTextLayout that wraps at word boundaries, or inside a word
 * where one word does not fit, with an optional cap on the line count. Height-for-width and the
 * size hint are cached and dropped whenever text, line cap, font or style change. Painting repeats
 * the same layout at the contents width, so what is drawn matches what was measured.
 */
#include "ui/agent/WrappingTextLabel.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tavlen {
namespace {
// Wide enough for any row of the popup; keeps the unwrapped measure bounded.
constexpr int widestHint = 4000;
}  // namespace

WrappingTextLabel::WrappingTextLabel(QWidget* parent) : QLabel(parent) {
    // A height-for-width policy makes layouts ask `heightForWidth` for the height at the width
    // they give.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingTextLabel::setPlainText(const QString& text) {
    // Unchanged text returns early, which keeps the cached sizes and skips a relayout.
    if (text == this->text()) return;
    setText(text);
    forgetSizes();
}

void WrappingTextLabel::setMaximumLines(int lines) {
    // Negative values become 0, and `layOut` treats 0 as no cap.
    maximumLines_ = std::max(0, lines);
    forgetSizes();
}

void WrappingTextLabel::forgetSizes() {
    // A width of -1 forces the next `heightForWidth` to lay out again for any real width.
    cachedWidth_ = -1;
    cachedHint_ = QSize();
    updateGeometry();
    update();
}

QString WrappingTextLabel::withLineSeparators(const QString& text) {
    QString shown = text;
    // "\r\n" is replaced first so that the pair becomes one break, not two. A line separator
    // breaks the line while the text stays one paragraph.
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return shown;
}

qreal WrappingTextLabel::layOut(QTextLayout& layout, qreal width) const {
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // Lines are counted after their height is added. With a cap of 50, the 50 lines are
        // measured and no 51st line is created.
        if (maximumLines_ > 0 && ++lines >= maximumLines_) break;
    }
    layout.endLayout();
    return y;
}

int WrappingTextLabel::heightForWidth(int width) const {
    if (width != cachedWidth_) {
        const QMargins margins = contentsMargins();
        // The inner width is at least 1, so a zero or negative width still lays out.
        const int inner = std::max(1, width - margins.left() - margins.right());
        QTextLayout layout(withLineSeparators(text()));
        // The height is rounded up so that no line is clipped. For example, 3 lines of 16.5 give
        // 49.5, which rounds up to 50 before the margins are added.
        cachedHeight_ = int(std::ceil(layOut(layout, inner))) + margins.top() + margins.bottom();
        cachedWidth_ = width;
    }
    return cachedHeight_;
}

QSize WrappingTextLabel::sizeHint() const {
    if (!cachedHint_.isValid()) {
        QTextLayout layout(withLineSeparators(text()));
        // Laying out at 4000 finds each line's natural width. Only lines longer than that wrap in
        // the hint.
        layOut(layout, widestHint);
        qreal widest = 0;
        for (int i = 0; i < layout.lineCount(); ++i) widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
        const QMargins margins = contentsMargins();
        // The extra pixel keeps the widest line from wrapping again after rounding. For example, a
        // width of 123.4 becomes 124, plus the margins, plus 1.
        const int width = int(std::ceil(widest)) + margins.left() + margins.right() + 1;
        // The hint's height comes from `heightForWidth`, which also fills that cache for this
        // width.
        cachedHint_ = QSize(width, heightForWidth(width));
    }
    return cachedHint_;
}

QSize WrappingTextLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    // The minimum width is about four average characters and never more than the hint; the minimum
    // height is one line.
    const int width = std::min(sizeHint().width(), fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right());
    return QSize(width, fontMetrics().height() + margins.top() + margins.bottom());
}

void WrappingTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner = contentsRect();
    QTextLayout layout(withLineSeparators(text()));
    layOut(layout, inner.width());
    // A disabled label draws with the Disabled colour group of its foreground role.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    // Clipping keeps text that is taller than a capped maximum height out of the margins.
    painter.setClipRect(inner);
    layout.draw(&painter, inner.topLeft());
}

void WrappingTextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font or style measures text differently, so the cached sizes are dropped.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) forgetSizes();
}

}  // namespace tavlen
