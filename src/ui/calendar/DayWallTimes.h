#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

#include <optional>
#include <utility>

namespace tavlen {

// The wall times of a calendar, quick for the instants of one local day: while that day
// keeps one UTC offset, an instant in it is read as its distance from the day's start,
// without asking the zone. The timeline reads a few per session, thousands in a busy
// week. Every reading equals the calendar's own.
class DayWallTimes {
public:
    // For the day holding `instant`.
    DayWallTimes(Date instant, const LocalCalendar& calendar);

    LocalDateTime components(Date date) const;
    const LocalCalendar& calendar() const { return calendar_; }

private:
    LocalCalendar calendar_;
    std::optional<std::pair<Date, Date>> day_;  // none: the day changes its offset
    LocalDateTime start_{};
    long long startSecondOfDay_ = 0;
};

}  // namespace tavlen
