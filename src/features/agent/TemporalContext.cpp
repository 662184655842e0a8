/*
 * Computes the date strings the model is told, from one instant and one calendar. current() reads
 * both from the dependencies and, if the calendar throws, repeats the work with UTC.
 */
#include "features/agent/TemporalContext.h"

#include "base/Dependencies.h"
#include "base/Iso8601.h"
#include "base/LocaleDateFormatter.h"
#include "base/StandardDependencies.h"

namespace tavlen {

TemporalContext TemporalContext::at(Date now, const LocalCalendar& calendar) {
    std::string zone = calendar.abbreviation(now);
    // An empty abbreviation becomes "Unknown" so the prompt line is never blank.
    if (zone.empty()) zone = "Unknown";
    // Yesterday and tomorrow are the instant shifted by one day in the same calendar, then
    // formatted in that calendar too.
    return TemporalContext{
        .currentDate = Iso8601::formatFullDate(now, calendar),
        .currentDateTime = Iso8601::formatInternetDateTime(now, calendar, /*fractionalSeconds=*/true),
        .yesterday = Iso8601::formatFullDate(calendar.addingDays(now, -1), calendar),
        .tomorrow = Iso8601::formatFullDate(calendar.addingDays(now, 1), calendar),
        .timezone = std::move(zone),
        .weekday = LocaleDateFormatter("EEEE", "ja_JP").format(now, calendar),
    };
}

TemporalContext TemporalContext::current() {
    // now is read once, before the try, so the UTC fallback describes the same instant.
    const Date now = dependency<NowKey>()();
    try {
        return at(now, dependency<CalendarKey>()());
    } catch (...) {
        // A zone whose data cannot be read must not keep a query from starting.
        return at(now, LocalCalendar::utc());
    }
}

}  // namespace tavlen
