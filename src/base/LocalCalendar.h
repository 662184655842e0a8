#pragma once

#include "base/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace date {
class time_zone;
}

namespace tavlen {

// A wall-clock reading in some time zone.
struct LocalDateTime {
    int year;
    unsigned month;
    unsigned day;
    int hour;
    int minute;
    double second;
    unsigned weekday;  // 1 = Monday ... 7 = Sunday
    bool operator==(const LocalDateTime&) const = default;
};

// The Gregorian calendar in one time zone: days, weeks and wall times of instants.
//
// Instants outside the years 0 to 9999 (and NaN, read as the reference date) are
// clamped into that range first, so no input can overflow the arithmetic.
class LocalCalendar {
public:
    // The user's zone, resolved at each call: $TZ when it names a known zone, else the
    // system's zone, else UTC.
    static LocalCalendar current();
    static LocalCalendar utc();
    static std::optional<LocalCalendar> named(std::string_view zoneName);

    const std::string& zoneName() const { return zoneName_; }

    // Local midnight starting the day that holds `date`; where midnight does not exist
    // (a daylight-saving gap at midnight), the first instant of that day.
    Date startOfDay(Date date) const;
    // The same local wall time `days` later; a day across a daylight-saving change lasts
    // 23 or 25 hours. A wall time that does not exist on the target day moves forward.
    Date addingDays(Date date, int days) const;
    // The start of the day after the one holding `date`.
    std::optional<Date> nextDay(Date date) const;
    // The starts of the day holding `date` and of the next day, when the zone keeps one
    // offset through the day: every instant from the first up to the second then has the
    // first as its startOfDay, which spares asking it per instant. None for a day with an
    // offset change, and at the end of the supported range.
    std::optional<std::pair<Date, Date>> dayWithOneOffset(Date date) const;
    // Monday 00:00 local starting the week that holds `date`.
    Date startOfWeek(Date date) const;
    LocalDateTime components(Date date) const;
    // The instant of a local wall time. Times in a daylight-saving gap move forward by
    // the gap, ambiguous times take the earlier instant; invalid fields give none.
    std::optional<Date> date(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                             double second = 0) const;
    long long utcOffsetSeconds(Date date) const;
    // The zone's abbreviation at `date` ("CET", "JST"); "UTC" for UTC, empty when the zone
    // data names none.
    std::string abbreviation(Date date) const;

private:
    LocalCalendar(const date::time_zone* zone, std::string zoneName) : zone_(zone), zoneName_(std::move(zoneName)) {}

    long long offsetAt(long long unixSeconds) const;
    // Unix seconds of local seconds, with the rules of `date` above for gaps and overlaps.
    long long toUnix(long long localSeconds) const;
    long long firstInstantOfLocalDay(long long localDaySeconds) const;

    const date::time_zone* zone_;  // null for UTC, which needs no zone data
    std::string zoneName_;
};

}  // namespace tavlen
