/*
 * Draws the week grid: paintEvent paints the hour labels and separators, and each display call
 * rebuilds the child widgets. For every day, display creates a weekday label and a day number. For
 * each record it creates a SessionBlockView placed from SessionBlockLayout's frames, shifted by
 * the gutter and the header. It then moves the current-time line. dayCount_ is set only by
 * display, so before the first call the separators are zero wide.
 */
#include "ui/calendar/WeekTimelineView.h"

#include "base/DateFormat.h"
#include "ui/Theme.h"
#include "ui/calendar/SessionBlockLayout.h"
#include "ui/calendar/SessionBlockView.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <string>

namespace tavlen {
namespace {

QLabel* label(QWidget* parent, Theme::TextStyle style, const QColor& color) {
    auto* l = new QLabel(parent);
    l->setFont(Theme::font(style));
    l->setAlignment(Qt::AlignCenter);
    // Without a valid colour, the text takes the theme's and follows it.
    if (color.isValid()) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, color);
        l->setPalette(palette);
    }
    return l;
}

// The frame's edges each rounded to the nearest pixel, so that blocks apart in points
// never share a pixel.
QRect pixelRect(const SessionBlockLayout::Frame& frame) {
    // Rounding both edges, not the width, keeps neighbours apart. A block from 10.4 to 13.6
    // becomes 10 to 14, width 4, and the next block starting at 14.0 begins at pixel 14.
    const double left = WeekTimelineView::gutterWidth + frame.x;
    const double top = WeekTimelineView::headerHeight + frame.y;
    return QRect(qRound(left), qRound(top), qRound(left + frame.width) - qRound(left),
                 qRound(top + frame.height) - qRound(top));
}

}  // namespace

WeekTimelineView::WeekTimelineView(LocaleDateFormatter weekdayFormatter, QWidget* parent)
    : QWidget(parent), weekdayFormatter_(std::move(weekdayFormatter)) {
    setAccessibleName(QStringLiteral("Week timeline"));
    // A plain child widget filled red through its palette. It stays hidden until display asks for
    // it, and clear never deletes it.
    currentTimeLine_ = new QWidget(this);
    currentTimeLine_->setAutoFillBackground(true);
    QPalette palette = currentTimeLine_->palette();
    palette.setColor(QPalette::Window, Theme::red());
    currentTimeLine_->setPalette(palette);
    currentTimeLine_->setAccessibleName(QStringLiteral("Current time"));
    currentTimeLine_->hide();
    // Always sized for seven day columns, whatever number of days display later receives.
    setFixedSize(gutterWidth + 7 * dayWidth, headerHeight + 24 * hourHeight);
}

// Wall minutes since midnight with seconds dropped: 9:30 gives 9.5 × hourHeight. This reads the
// calendar directly, not a DayWallTimes.
double WeekTimelineView::currentTimeOffset(Date now, const LocalCalendar& calendar) {
    const auto wall = calendar.components(now);
    return std::max(0.0, (wall.hour * 60.0 + wall.minute) / 60 * hourHeight);
}

// Deletes the previous week's children at once, so repeated display calls do not pile up widgets.
void WeekTimelineView::clear() {
    for (auto* w : weekdays_) delete w;
    for (auto* w : dayNumbers_) delete w;
    for (auto* w : blocks_) delete w;
    weekdays_.clear();
    dayNumbers_.clear();
    blocks_.clear();
}

void WeekTimelineView::display(const std::vector<Date>& days, const CalendarFeature::WeeklyRecords& records,
                               bool showsCurrentTime, Date now, const LocalCalendar& calendar) {
    clear();
    dayCount_ = static_cast<int>(days.size());
    // days[d] must be a day start to compare equal to today, which then gets a blue number.
    const Date today = calendar.startOfDay(now);
    // "6/10(火)": how a session's accessible description names its day.
    std::vector<std::string> dayTexts;
    for (int d = 0; d < dayCount_; ++d) {
        const int x = gutterWidth + d * dayWidth;
        const std::string weekdayText = weekdayFormatter_.format(days[d], calendar);
        dayTexts.push_back(DateFormat::format(days[d], DateFormat::Pattern::monthDay, calendar) + "(" + weekdayText +
                           ")");
        auto* weekday = label(this, Theme::TextStyle::caption2, Theme::secondaryText());
        weekday->setText(QString::fromStdString(weekdayText));
        auto* number = label(this, Theme::TextStyle::headline, days[d] == today ? Theme::blue() : QColor());
        number->setText(QString::number(calendar.components(days[d]).day));
        const int weekdayHeight = weekday->sizeHint().height();
        const int numberHeight = number->sizeHint().height();
        // Centres the weekday and number, 2 pixels apart, in the header; if they are too tall, the
        // max pins them to the top.
        const int top = std::max(0, (headerHeight - weekdayHeight - 2 - numberHeight) / 2);
        weekday->setGeometry(x, top, dayWidth, weekdayHeight);
        number->setGeometry(x, top + weekdayHeight + 2, dayWidth, numberHeight);
        weekday->show();
        number->show();
        weekdays_.push_back(weekday);
        dayNumbers_.push_back(number);
    }
    // Day by day and within a day in the list's order, the order the keyboard takes.
    for (int d = 0; d < dayCount_; ++d) {
        const auto found = records.find(days[d]);
        // Days without an entry simply get no blocks.
        if (found == records.end()) continue;
        const auto& dayRecords = found->second;
        // One DayWallTimes per day, shared by the frame layout and every block's wall-time text.
        const DayWallTimes wallTimes(days[d], calendar);
        // Frames come back in the list's order, so frames[i] belongs to dayRecords[i].
        const auto frames = SessionBlockLayout::framesForDay(dayRecords, d, now, wallTimes);
        for (std::size_t i = 0; i < dayRecords.size(); ++i) {
            auto* block =
                new SessionBlockView(dayRecords[i], dayTexts[static_cast<std::size_t>(d)], now, wallTimes, this);
            block->setGeometry(pixelRect(frames[i]));
            block->show();
            blocks_.push_back(block);
        }
    }
    currentTimeLine_->setVisible(showsCurrentTime);
    if (showsCurrentTime) {
        const int y = headerHeight + static_cast<int>(currentTimeOffset(now, calendar));
        currentTimeLine_->setGeometry(gutterWidth, y, dayCount_ * dayWidth, 2);
        // Blocks are created after this line, so raise keeps it drawn above them.
        currentTimeLine_->raise();
    }
    // Repaints the separators, whose width follows dayCount_.
    update();
}

void WeekTimelineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(Theme::font(Theme::TextStyle::caption2));
    QColor separator = Theme::secondaryText();
    for (int hour = 0; hour < 24; ++hour) {
        const int top = headerHeight + hour * hourHeight;
        painter.setPen(Theme::secondaryText());
        painter.drawText(QRect(0, top, gutterWidth, hourHeight), Qt::AlignCenter, QStringLiteral("%1:00").arg(hour));
        // Even hours' lines stronger than odd ones'.
        separator.setAlphaF(hour % 2 == 0 ? 0.5f : 0.2f);
        // The separator takes the bottom pixel row of each hour row.
        painter.fillRect(gutterWidth, top + hourHeight - 1, dayCount_ * dayWidth, 1, separator);
    }
}

}  // namespace tavlen
