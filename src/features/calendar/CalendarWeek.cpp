#include "features/calendar/CalendarWeek.h"

namespace tavlen {
namespace {

// About 10,000 years of weeks: the span of years the calendar handles at all. Further
// offsets would overflow the day arithmetic.
constexpr std::int64_t maxOffset = 530000;

}  // namespace

std::optional<CalendarWeek> CalendarWeek::containing(Date now, std::int64_t offset, const LocalCalendar& calendar) {
    if (offset > maxOffset || offset < -maxOffset) return std::nullopt;
    const Date monday = calendar.startOfWeek(now);
    const Date start = calendar.startOfDay(calendar.addingDays(monday, static_cast<int>(offset * 7)));
    const Date end = calendar.startOfDay(calendar.addingDays(start, 7));
    // At the ends of the calendar's range the arithmetic is clamped and stops making weeks.
    if (!(end > start) || calendar.components(start).weekday != 1 || calendar.components(end).weekday != 1) {
        return std::nullopt;
    }
    return CalendarWeek{start, end};
}

std::vector<Date> CalendarWeek::days(const LocalCalendar& calendar) const {
    std::vector<Date> days;
    days.reserve(7);
    for (int i = 0; i < 7; ++i) days.push_back(calendar.startOfDay(calendar.addingDays(start, i)));
    return days;
}

}  // namespace tavlen
