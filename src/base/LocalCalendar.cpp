#include "base/LocalCalendar.h"

#include <date/tz.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavlen {
namespace {

constexpr long long secondsPerDay = 86400;
constexpr long long referenceToUnix = static_cast<long long>(Date::referenceToUnix);

// Seconds since the reference date of 0000-01-01 and 10000-01-01 (UTC), widened by two
// days so that every wall time of the years 0 to 9999 in any zone stays inside.
constexpr long long earliestReferenceSeconds = -62167219200LL - referenceToUnix - 2 * secondsPerDay;
constexpr long long latestReferenceSeconds = 253402300800LL - referenceToUnix + 2 * secondsPerDay;

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// An instant split into whole Unix seconds and the fraction of a second after them, so
// that whole-second arithmetic can be done in integers and the fraction put back exactly.
struct SplitInstant {
    long long unixSeconds;
    double fraction;
};

SplitInstant split(Date date) {
    double seconds = date.secondsSinceReferenceDate();
    if (std::isnan(seconds)) seconds = 0;
    if (seconds < static_cast<double>(earliestReferenceSeconds))
        seconds = static_cast<double>(earliestReferenceSeconds);
    if (seconds > static_cast<double>(latestReferenceSeconds)) seconds = static_cast<double>(latestReferenceSeconds);
    const double whole = std::floor(seconds);
    return {static_cast<long long>(whole) + referenceToUnix, seconds - whole};
}

long long clampLocal(long long localSeconds) {
    // Local seconds are Unix seconds shifted by less than a day, so the same bounds hold.
    return std::clamp(localSeconds, earliestReferenceSeconds + referenceToUnix,
                      latestReferenceSeconds + referenceToUnix);
}

Date fromUnix(long long unixSeconds, double fraction = 0) {
    return Date(static_cast<double>(unixSeconds - referenceToUnix) + fraction);
}

date::sys_days sysDays(long long dayNumber) { return date::sys_days{date::days{static_cast<int>(dayNumber)}}; }

const date::time_zone* locate(const std::string& name) {
    try {
        return date::locate_zone(name);
    } catch (...) {
        return nullptr;  // unknown name, or no zone data on this system
    }
}

}  // namespace

LocalCalendar LocalCalendar::current() {
    // This version of the zone library reads /etc/localtime only, so $TZ is honoured here.
    if (const char* tz = std::getenv("TZ"); tz != nullptr) {
        std::string name = tz;
        if (!name.empty() && name.front() == ':') name.erase(0, 1);
        if (!name.empty()) {
            if (const auto* zone = locate(name)) return LocalCalendar(zone, std::string(zone->name()));
        }
    }
    try {
        if (const auto* zone = date::current_zone()) return LocalCalendar(zone, std::string(zone->name()));
    } catch (...) {
        // No readable system zone: fall through to UTC.
    }
    return utc();
}

LocalCalendar LocalCalendar::utc() { return LocalCalendar(nullptr, "UTC"); }

std::optional<LocalCalendar> LocalCalendar::named(std::string_view zoneName) {
    if (zoneName.empty()) return std::nullopt;
    const auto* zone = locate(std::string(zoneName));
    if (zone == nullptr) return std::nullopt;
    return LocalCalendar(zone, std::string(zone->name()));
}

long long LocalCalendar::offsetAt(long long unixSeconds) const {
    if (zone_ == nullptr) return 0;
    return zone_->get_info(date::sys_seconds{std::chrono::seconds{unixSeconds}}).offset.count();
}

long long LocalCalendar::toUnix(long long localSeconds) const {
    if (zone_ == nullptr) return localSeconds;
    const auto info = zone_->get_info(date::local_seconds{std::chrono::seconds{localSeconds}});
    // `first` is the period before a gap (reading the time with its offset moves it forward
    // by the gap) and the earlier of two periods in an overlap.
    return localSeconds - info.first.offset.count();
}

long long LocalCalendar::firstInstantOfLocalDay(long long localDaySeconds) const {
    if (zone_ == nullptr) return localDaySeconds;
    const auto info = zone_->get_info(date::local_seconds{std::chrono::seconds{localDaySeconds}});
    if (info.result == date::local_info::nonexistent) return info.first.end.time_since_epoch().count();
    return localDaySeconds - info.first.offset.count();
}

Date LocalCalendar::startOfDay(Date date) const {
    const auto instant = split(date);
    const long long local = instant.unixSeconds + offsetAt(instant.unixSeconds);
    return fromUnix(firstInstantOfLocalDay(floorDiv(local, secondsPerDay) * secondsPerDay));
}

Date LocalCalendar::addingDays(Date date, int days) const {
    const auto instant = split(date);
    const long long local = instant.unixSeconds + offsetAt(instant.unixSeconds);
    const long long target = clampLocal(local + static_cast<long long>(days) * secondsPerDay);
    return fromUnix(toUnix(target), instant.fraction);
}

std::optional<Date> LocalCalendar::nextDay(Date date) const {
    const Date start = startOfDay(date);
    const Date next = startOfDay(addingDays(start, 1));
    // Only at the end of the supported range does the clamp keep the day from advancing.
    if (!(next > start)) return std::nullopt;
    return next;
}

std::optional<std::pair<Date, Date>> LocalCalendar::dayWithOneOffset(Date date) const {
    const Date start = startOfDay(date);
    const auto next = nextDay(start);
    if (!next) return std::nullopt;
    if (zone_ != nullptr) {
        // The period of the offset in force at the start; a change exactly at the next
        // day's start leaves the day itself with one offset.
        const auto info = zone_->get_info(date::sys_seconds{std::chrono::seconds{split(start).unixSeconds}});
        if (info.end < date::sys_seconds{std::chrono::seconds{split(*next).unixSeconds}}) return std::nullopt;
    }
    return std::pair{start, *next};
}

Date LocalCalendar::startOfWeek(Date date) const {
    const auto instant = split(date);
    const long long local = instant.unixSeconds + offsetAt(instant.unixSeconds);
    const long long day = floorDiv(local, secondsPerDay);
    const unsigned weekday = date::weekday{sysDays(day)}.iso_encoding();
    return fromUnix(firstInstantOfLocalDay((day - (weekday - 1)) * secondsPerDay));
}

LocalDateTime LocalCalendar::components(Date date) const {
    const auto instant = split(date);
    const long long local = instant.unixSeconds + offsetAt(instant.unixSeconds);
    const long long day = floorDiv(local, secondsPerDay);
    const long long secondOfDay = local - day * secondsPerDay;
    const date::year_month_day ymd{sysDays(day)};
    return LocalDateTime{
        .year = static_cast<int>(ymd.year()),
        .month = static_cast<unsigned>(ymd.month()),
        .day = static_cast<unsigned>(ymd.day()),
        .hour = static_cast<int>(secondOfDay / 3600),
        .minute = static_cast<int>(secondOfDay / 60 % 60),
        .second = static_cast<double>(secondOfDay % 60) + instant.fraction,
        .weekday = date::weekday{sysDays(day)}.iso_encoding(),
    };
}

std::optional<Date> LocalCalendar::date(int year, unsigned month, unsigned day, int hour, int minute,
                                        double second) const {
    // Checked before building the date types, which keep only the low bits of each field.
    if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const date::year_month_day ymd{date::year{year}, date::month{month}, date::day{day}};
    if (!ymd.ok()) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    if (!(second >= 0 && second < 60)) return std::nullopt;  // also refuses NaN
    const double wholeSecond = std::floor(second);
    const long long local = static_cast<long long>(date::sys_days{ymd}.time_since_epoch().count()) * secondsPerDay +
                            hour * 3600LL + minute * 60LL + static_cast<long long>(wholeSecond);
    return fromUnix(toUnix(local), second - wholeSecond);
}

long long LocalCalendar::utcOffsetSeconds(Date date) const { return offsetAt(split(date).unixSeconds); }

std::string LocalCalendar::abbreviation(Date date) const {
    if (zone_ == nullptr) return "UTC";
    return zone_->get_info(date::sys_seconds{std::chrono::seconds{split(date).unixSeconds}}).abbrev;
}

}  // namespace tavlen
