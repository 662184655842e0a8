#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

#include <string>

namespace tavlen {

// The date context of one query: what the model is told about "now", taken once when the
// query starts so that every step of it agrees.
struct TemporalContext {
    std::string currentDate;      // 2025-01-15
    std::string currentDateTime;  // 2025-01-15T10:30:00.250+09:00, Z for a zero offset
    std::string yesterday;
    std::string tomorrow;
    std::string timezone;  // the zone's abbreviation, "Unknown" when it has none
    std::string weekday;   // 水曜日

    bool operator==(const TemporalContext&) const = default;

    // The context of `now` in `calendar`.
    static TemporalContext at(Date now, const LocalCalendar& calendar);
    // The present moment in the user's calendar, both from the current dependencies. Never
    // throws: a calendar that cannot be read gives the UTC context.
    static TemporalContext current();
};

}  // namespace tavlen
