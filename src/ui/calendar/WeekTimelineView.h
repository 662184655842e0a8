#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "base/LocaleDateFormatter.h"
#include "features/calendar/CalendarFeature.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace tavlen {

class SessionBlockView;

// The scrolling content of the week: hour rows under a row of day headers, the session
// blocks of each day, and the red line of the current time in the current week.
// Coordinates: the hour gutter spans x 0 to 40, day d x 40 + 80 d onwards; the header row
// y 0 to 35, hour h y 35 + 40 h onwards.
class WeekTimelineView : public QWidget {
public:
    static constexpr int gutterWidth = 40;
    static constexpr int headerHeight = 35;
    static constexpr int hourHeight = 40;
    static constexpr int dayWidth = 80;

    explicit WeekTimelineView(LocaleDateFormatter weekdayFormatter, QWidget* parent = nullptr);

    // Draws the days with the records filed under them; the current-time line only when
    // `showsCurrentTime`.
    void display(const std::vector<Date>& days, const CalendarFeature::WeeklyRecords& records, bool showsCurrentTime,
                 Date now, const LocalCalendar& calendar);

    // The line's distance below the top of the 0:00 row.
    static double currentTimeOffset(Date now, const LocalCalendar& calendar);

    const std::vector<SessionBlockView*>& blocks() const { return blocks_; }
    const std::vector<QLabel*>& dayNumbers() const { return dayNumbers_; }
    const std::vector<QLabel*>& weekdays() const { return weekdays_; }
    QWidget* currentTimeLine() const { return currentTimeLine_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clear();

    LocaleDateFormatter weekdayFormatter_;
    int dayCount_ = 0;
    std::vector<QLabel*> weekdays_;
    std::vector<QLabel*> dayNumbers_;
    std::vector<SessionBlockView*> blocks_;
    QWidget* currentTimeLine_ = nullptr;
};

}  // namespace tavlen
