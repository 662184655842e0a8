#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavlen {

// A Monday-to-Sunday week of the user's calendar. Its bounds come from calendar
// arithmetic, never from adding seconds: a week across a daylight-saving change lasts
// 167 or 169 hours, and a day may begin at 01:00 where midnight does not exist.
struct CalendarWeek {
    Date start;  // the first instant of the Monday
    Date end;    // the first instant of the next Monday

    bool operator==(const CalendarWeek&) const = default;

    // The week `offset` whole weeks from the one holding `now` (a Sunday belongs to the
    // week that began six days before). None when it lies outside the calendar's range.
    static std::optional<CalendarWeek> containing(Date now, std::int64_t offset, const LocalCalendar& calendar);

    // The starts of its seven days, Monday first.
    std::vector<Date> days(const LocalCalendar& calendar) const;
};

}  // namespace tavlen
