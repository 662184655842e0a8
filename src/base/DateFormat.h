#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// The fixed date patterns of the program, written and read with POSIX conventions
// (Gregorian calendar, English names, ASCII digits) in a given calendar.
class DateFormat {
public:
    enum class Pattern {
        dateTimeMillis,  // yyyy-MM-dd HH:mm:ss.SSS
        day,             // yyyy-MM-dd
        dayMinute,       // yyyy-MM-dd HH:mm
        hourMinute,      // HH:mm
        slashDay,        // yyyy/M/d
        monthDay,        // M/d
        dateTime,        // yyyy-MM-dd'T'HH:mm:ss
        weekdayName,     // EEEE, e.g. Monday
    };

    // Parts of a second are cut toward the past: 10:00:00.9996 is written 10:00:00.999.
    static std::string format(Date date, Pattern pattern, const LocalCalendar& calendar);
    // Reads exactly the pattern (fixed field widths, 1 or 2 digits for M and d) as a wall
    // time of `calendar`. Patterns that name no day (hourMinute, monthDay, weekdayName)
    // and invalid fields (2025-02-30, 24:00) give none.
    static std::optional<Date> parse(std::string_view text, Pattern pattern, const LocalCalendar& calendar);

    // The database's text form of an instant: dateTimeMillis in UTC, so the texts sort
    // like the instants.
    static std::string databaseText(Date date);
    // Reads the database form and the shorter forms other programs write: without the
    // milliseconds, without the seconds, a date alone; 'T' may stand for the space.
    static std::optional<Date> parseDatabaseText(std::string_view text);
};

}  // namespace tavlen
