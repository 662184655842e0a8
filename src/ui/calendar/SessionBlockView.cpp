/*
 * Paints one session block from texts worked out once in the constructor, so painting only reads
 * stored strings and the fill colour. The constructor asks SessionBlockLayout for the colour, the
 * activity flag, the hover text and the wall-time text, and reuses the hover text in the
 * accessible description. paintEvent fills a rounded shape, outlines it while focused, clips to
 * it, and stacks the title lines, the minutes and, when present, a bolt icon with the activity
 * count.
 */
#include "ui/calendar/SessionBlockView.h"

#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace tavlen {
namespace {

// Content inset on each side, so a block of the 16-point minimum height keeps only 8 pixels
// inside.
constexpr int padding = 4;
constexpr int lineSpacing = 2;

// Pixel sizes keep the glyphs in step with the blocks' pixel geometry.
QFont pixelFont(int size, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// The title broken into at most `maxLines` lines of `width`, at word boundaries where it
// can; the last line is cut with an ellipsis when text remains.
QStringList titleLines(const QString& title, const QFont& font, int width, int maxLines) {
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // A title that runs out early gives fewer lines, because createLine then returns an invalid
    // line and the loop stops.
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // On the last allowed line the layout's own break is ignored: all remaining text, with its
        // whitespace collapsed, is elided to the width, which is where the ellipsis comes from.
        if (lines.size() == maxLines - 1) {
            lines << QFontMetrics(font).elidedText(title.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        } else {
            // trimmed drops the space the word wrap broke at.
            lines << title.mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    layout.endLayout();
    return lines;
}

QColor white(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

}  // namespace

QColor SessionBlockView::color(SessionBlockLayout::Color color) {
    using C = SessionBlockLayout::Color;
    switch (color) {
        case C::gray:
            return QColor(0x8E, 0x8E, 0x93);
        case C::brown:
            return QColor(0xA2, 0x84, 0x5E);
        case C::mint:
            return QColor(0x00, 0xC7, 0xBE);
        case C::blue:
            return QColor(0x0A, 0x84, 0xFF);
        case C::purple:
            return QColor(0xBF, 0x5A, 0xF2);
        case C::orange:
            return QColor(0xFF, 0x9F, 0x0A);
        case C::pink:
            return QColor(0xFF, 0x37, 0x5F);
        case C::teal:
            return QColor(0x40, 0xC8, 0xE0);
        case C::indigo:
            return QColor(0x5E, 0x5C, 0xE6);
        case C::cyan:
            return QColor(0x64, 0xD2, 0xFF);
        case C::green:
            return QColor(0x30, 0xD1, 0x58);
    }
    // Reached only for a value outside the named enumerators, since every one of them returns
    // inside the switch.
    return QColor(Qt::gray);
}

SessionBlockView::SessionBlockView(const SessionRecord& record, std::string_view dayText, Date now,
                                   const DayWallTimes& wallTimes, QWidget* parent)
    : QWidget(parent),
      title_(QString::fromStdString(record.taskTitle)),
      minutes_(QString::number(record.durationMinutes(now)) + QStringLiteral("min")),
      fill_(color(SessionBlockLayout::colorForRecord(record))) {
    // activities_ stays empty on short blocks; paintEvent treats that emptiness as "no activity
    // line".
    if (SessionBlockLayout::showsActivityLine(record, now)) {
        activities_ = QString::number(record.activities.size());
    }
    // Built once and shared by the tooltip and the accessible description.
    const std::string tooltip = SessionBlockLayout::tooltipForRecord(record, now);
    setToolTip(QString::fromStdString(tooltip));
    setAccessibleName(title_);
    setAccessibleDescription(
        QString::fromStdString(SessionBlockLayout::whenText(record, dayText, wallTimes) + "\n" + tooltip));
    // StrongFocus lets Tab and clicks reach each block; hasFocus in paintEvent then draws the
    // white outline.
    setFocusPolicy(Qt::StrongFocus);
}

void SessionBlockView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, fill_);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawPath(shape);
    }
    // Clipping keeps text that overflows a short block inside the rounded shape.
    painter.setClipPath(shape);

    const QRect inner = rect().adjusted(padding, padding, -padding, -padding);
    const QFont titleFont = pixelFont(9, QFont::Medium);
    const QFont minutesFont = pixelFont(8);
    const QFont activityFont = pixelFont(7);
    const int minutesHeight = QFontMetrics(minutesFont).height();
    const int activityHeight = activities_.isEmpty() ? 0 : lineSpacing + QFontMetrics(activityFont).height();
    // Two lines of title at most, fewer when the block is too short for them beside the
    // minutes; the last line shown ends with an ellipsis when the title goes on.
    const QFontMetrics titleMetrics(titleFont);
    // A 16-pixel block has 8 inner pixels, so room is 8 - 2 - minutesHeight, which is negative. It
    // divides to at most 0, and the clamp still gives one title line.
    const int room = inner.height() - lineSpacing - minutesHeight - activityHeight;
    const auto lines =
        titleLines(title_, titleFont, inner.width(), std::clamp(room / titleMetrics.lineSpacing(), 1, 2));
    const int titleHeight = static_cast<int>(lines.size()) * titleMetrics.lineSpacing();
    const int contentHeight = titleHeight + lineSpacing + minutesHeight + activityHeight;
    // The stack sits centred in the block, or from the top when it does not fit.
    int y = inner.y() + std::max(0, (inner.height() - contentHeight) / 2);

    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    for (const auto& line : lines) {
        painter.drawText(QRect(inner.x(), y, inner.width(), titleMetrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += titleMetrics.lineSpacing();
    }
    y += lineSpacing;

    painter.setFont(minutesFont);
    painter.setPen(white(0.8));
    painter.drawText(QRect(inner.x(), y, inner.width(), minutesHeight), Qt::AlignLeft | Qt::AlignVCenter, minutes_);
    y += minutesHeight + lineSpacing;

    if (!activities_.isEmpty()) {
        const int height = QFontMetrics(activityFont).height();
        // The 7-pixel icon is centred on the activity line's height, and the count starts after
        // the icon's width plus the spacing.
        painter.drawPixmap(inner.x(), y + (height - 7) / 2,
                           Symbols::pixmap(QStringLiteral("bolt.fill"), 7, white(0.7)));
        painter.setFont(activityFont);
        painter.setPen(white(0.7));
        painter.drawText(QRect(inner.x() + 7 + lineSpacing, y, inner.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                         activities_);
    }
}

}  // namespace tavlen
