/*
 * Tests LocalCalendar, which maps Dates (seconds since 2001-01-01 UTC) to wall times in a named
 * zone and back, finds the start of a day or of a Monday-based week, and adds days. The cases pin
 * down behaviour around daylight-saving changes in Berlin, Havana and Santiago. They also cover
 * the refusal of impossible wall times and unknown zones, how current() reads $TZ, and the
 * clamping of non-finite or huge instants. ScopedTz lets one test change $TZ without leaking it
 * into the next.
 */
#include "base/LocalCalendar.h"

#include "support/TestDates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace tavlen {
namespace {

using testing::utc;
using testing::zone;

// Sets $TZ for one test and puts the previous value back.
class ScopedTz {
public:
    explicit ScopedTz(const char* value) {
        // Copied at once, because setenv may overwrite or free the string getenv returned. An
        // unset TZ stays nullopt, so it is unset again rather than restored as an empty value.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        set(value);
    }
    ~ScopedTz() { set(saved_ ? saved_->c_str() : nullptr); }
    // Copies are deleted because each copy's destructor would restore the saved value again.
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    static void set(const char* value) {
        if (value) {
            setenv("TZ", value, 1);
        } else {
            unsetenv("TZ");
        }
    }
    std::optional<std::string> saved_;
};

TEST(LocalCalendarTest, UtcArithmeticMatchesTheReferenceDate) {
    EXPECT_EQ(utc(2001, 1, 1), Date(0));
    // 1743296400 Unix seconds is 2025-03-30 01:00 UTC, the moment of the Berlin spring change.
    EXPECT_EQ(utc(2025, 3, 30, 1), Date::fromUnix(1743296400));
    EXPECT_EQ(utc(1970, 1, 1), Date::fromUnix(0));
    EXPECT_EQ(LocalCalendar::utc().zoneName(), "UTC");
    EXPECT_EQ(LocalCalendar::utc().utcOffsetSeconds(utc(2025, 7, 1)), 0);
}

// Days around the daylight-saving changes: each day's start, its length, and that
// addingDays keeps the wall time while the elapsed time follows the day's length.
TEST(LocalCalendarTest, DaysAcrossDaylightSavingChanges) {
    struct Case {
        const char* zoneName;
        int year;
        unsigned month, day;
        Date expectedStart;
        double hours;
    };
    // expectedStart is the UTC instant of local midnight, and hours is the day's length. Berlin's
    // 30 March starts at 23:00 UTC on the 29th, still on +01:00. The next day starts at 22:00 UTC
    // on +02:00, so the 30th has 23 hours.
    const Case cases[] = {
        {"Europe/Berlin", 2025, 3, 29, utc(2025, 3, 28, 23), 24},
        {"Europe/Berlin", 2025, 3, 30, utc(2025, 3, 29, 23), 23},
        {"Europe/Berlin", 2025, 3, 31, utc(2025, 3, 30, 22), 24},
        {"Europe/Berlin", 2025, 10, 26, utc(2025, 10, 25, 22), 25},
        {"Europe/Berlin", 2025, 10, 27, utc(2025, 10, 26, 23), 24},
        // Havana changes at midnight: 2024-03-10 begins at 01:00, 2024-11-03 at the
        // first of its two midnights.
        {"America/Havana", 2024, 3, 9, utc(2024, 3, 9, 5), 24},
        {"America/Havana", 2024, 3, 10, utc(2024, 3, 10, 5), 23},
        {"America/Havana", 2024, 11, 3, utc(2024, 11, 3, 4), 25},
        // Santiago changes at the end of a Saturday: on 2024-04-06 the hour before midnight
        // comes twice, and 2024-09-08 begins at 01:00.
        {"America/Santiago", 2024, 4, 6, utc(2024, 4, 6, 3), 25},
        {"America/Santiago", 2024, 4, 7, utc(2024, 4, 7, 4), 24},
        {"America/Santiago", 2024, 9, 7, utc(2024, 9, 7, 4), 24},
        {"America/Santiago", 2024, 9, 8, utc(2024, 9, 8, 4), 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zoneName) + " " + std::to_string(c.month) + "/" + std::to_string(c.day));
        const auto calendar = zone(c.zoneName);
        // Noon is used because it exists on every listed day, while midnight does not exist in
        // Havana on 10 March.
        const Date noon = calendar.date(c.year, c.month, c.day, 12).value();
        const Date start = calendar.startOfDay(noon);
        EXPECT_EQ(start, c.expectedStart);
        EXPECT_EQ(calendar.startOfDay(start), start);
        // An instant one millisecond before the start belongs to the previous day, and so does one
        // 20 hours before, since every day here lasts at least 23 hours.
        EXPECT_EQ(calendar.startOfDay(start - 0.001), calendar.startOfDay(start - 3600 * 20));

        const auto next = calendar.nextDay(noon);
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(*next - start, c.hours * 3600);
        EXPECT_EQ(calendar.nextDay(start), next);

        // The previous noon plus one day is this day's noon.
        const Date previousNoon = calendar.addingDays(noon, -1);
        // addingDays keeps the wall time, so stepping back one day from noon still lands on noon,
        // even across a 23- or 25-hour day.
        EXPECT_EQ(calendar.components(previousNoon).hour, 12);
        EXPECT_EQ(calendar.addingDays(previousNoon, 1), noon);
    }
}

// dayWithOneOffset returns the day as a half-open span of instants when one UTC offset covers all
// of it, and none when a change falls inside. Havana's 10 March counts, because its change at
// 00:00 is where that day starts.
TEST(LocalCalendarTest, ADayWithOneOffsetIsTheSpanOfInstantsStartingIt) {
    struct Case {
        const char* zoneName;
        int year;
        unsigned month, day;
        bool oneOffset;
    };
    const Case cases[] = {
        {"UTC", 2025, 3, 30, true},
        {"Europe/Berlin", 2025, 3, 29, true},
        {"Europe/Berlin", 2025, 3, 30, false},
        {"Europe/Berlin", 2025, 10, 26, false},
        {"Europe/Berlin", 2025, 10, 27, true},
        // Havana changes at midnight: on 2024-03-10 from 00:00 to 01:00, so the 9th ends and
        // the 10th begins with the change; the 3rd of November has two midnights.
        {"America/Havana", 2024, 3, 9, true},
        {"America/Havana", 2024, 3, 10, true},
        {"America/Havana", 2024, 11, 3, false},
        {"Asia/Tokyo", 2024, 6, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zoneName) + " " + std::to_string(c.month) + "/" + std::to_string(c.day));
        const auto calendar = zone(c.zoneName);
        const Date noon = calendar.date(c.year, c.month, c.day, 12).value();
        const auto span = calendar.dayWithOneOffset(noon);
        ASSERT_EQ(span.has_value(), c.oneOffset);
        if (!span) continue;
        EXPECT_EQ(span->first, calendar.startOfDay(noon));
        EXPECT_EQ(span->second, calendar.nextDay(noon));
        // Steps of 599.5 seconds land on whole and half seconds at many different minutes, and
        // each instant in the span must give the same day start.
        for (Date instant = span->first; instant < span->second; instant = instant + 599.5) {
            ASSERT_EQ(calendar.startOfDay(instant), span->first) << instant.secondsSinceReferenceDate();
        }
        EXPECT_EQ(calendar.startOfDay(span->second - 0.001), span->first);
        EXPECT_EQ(calendar.startOfDay(span->second), span->second);
    }
    // An instant far beyond the calendar's years gives no span.
    EXPECT_FALSE(LocalCalendar::utc().dayWithOneOffset(Date(1e300)));
}

TEST(LocalCalendarTest, AddingDaysFromMidnightGivesTheNextMidnightAcrossTheChange) {
    const auto berlin = zone("Europe/Berlin");
    const Date saturday = berlin.date(2025, 3, 29).value();
    const Date monday = berlin.addingDays(saturday, 2);
    EXPECT_EQ(monday, berlin.date(2025, 3, 31).value());
    // 47 hours, not 48, because Sunday 30 March has only 23; stepping back two days returns
    // exactly to Saturday midnight.
    EXPECT_EQ(monday - saturday, 47 * 3600.0);
    EXPECT_EQ(berlin.addingDays(monday, -2), saturday);

    // 02:30 does not exist on 2025-03-30: the day after 02:30 on the 29th moves forward.
    const Date halfPastTwo = berlin.date(2025, 3, 29, 2, 30).value();
    // The result is 03:30 CEST, which is 01:30 UTC.
    EXPECT_EQ(berlin.addingDays(halfPastTwo, 1), utc(2025, 3, 30, 1, 30));

    // Parts of a second survive, exactly.
    const Date withFraction = berlin.date(2025, 6, 10, 9, 15, 7.125).value();
    // No change falls between 10 and 11 June, so the day is exactly 86400 seconds, and the
    // fractional second survives thirty days without rounding.
    EXPECT_EQ(berlin.addingDays(withFraction, 1) - withFraction, 86400.0);
    EXPECT_EQ(berlin.components(berlin.addingDays(withFraction, 30)).second, 7.125);
}

TEST(LocalCalendarTest, WallTimesInGapsMoveForwardAndAmbiguousOnesTakeTheEarlier) {
    const auto berlin = zone("Europe/Berlin");
    // In the autumn overlap, 02:30 happens twice and the earlier one, still on +02:00, is taken,
    // which gives 00:30 UTC.
    EXPECT_EQ(berlin.date(2025, 3, 30, 2, 30), utc(2025, 3, 30, 1, 30));  // 03:30 CEST
    EXPECT_EQ(berlin.date(2025, 3, 30, 3, 0), utc(2025, 3, 30, 1));
    EXPECT_EQ(berlin.date(2025, 10, 26, 2, 30), utc(2025, 10, 26, 0, 30));  // CEST, not CET
    EXPECT_EQ(berlin.date(2025, 10, 26, 3, 0), utc(2025, 10, 26, 2));
    EXPECT_EQ(berlin.date(2025, 1, 15, 10, 30, 0.25), utc(2025, 1, 15, 9, 30, 0.25));
    EXPECT_EQ(berlin.date(2024, 2, 29, 23, 59, 59), utc(2024, 2, 29, 22, 59, 59));
}

TEST(LocalCalendarTest, InvalidWallTimesGiveNone) {
    const auto berlin = zone("Europe/Berlin");
    struct Case {
        int year;
        unsigned month, day;
        int hour, minute;
        double second;
    };
    // Each row breaks one field: a day the month lacks, a month or day out of range, an hour,
    // minute or second past its limit, a negative or non-finite second, or a year of 10000 or -1.
    const Case cases[] = {
        {2025, 2, 29, 0, 0, 0},
        {2025, 4, 31, 0, 0, 0},
        {2025, 13, 1, 0, 0, 0},
        {2025, 0, 1, 0, 0, 0},
        {2025, 1, 0, 0, 0, 0},
        {2025, 257, 1, 0, 0, 0},  // 257 wraps to 1 in a byte
        {2025, 1, 257, 0, 0, 0},
        {2025, 1, 1, 24, 0, 0},
        {2025, 1, 1, -1, 0, 0},
        {2025, 1, 1, 0, 60, 0},
        {2025, 1, 1, 0, 0, 60},
        {2025, 1, 1, 0, 0, -0.5},
        {2025, 1, 1, 0, 0, std::nan("")},
        {2025, 1, 1, 0, 0, INFINITY},
        {10000, 1, 1, 0, 0, 0},
        {-1, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day) + " " +
                     std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" + std::to_string(c.second));
        EXPECT_EQ(berlin.date(c.year, c.month, c.day, c.hour, c.minute, c.second), std::nullopt);
    }
}

TEST(LocalCalendarTest, StartOfWeekIsMondayMidnight) {
    const auto berlin = zone("Europe/Berlin");
    // startOfWeek goes back to the latest local Monday midnight. Even the last second of Sunday 30
    // March, after the spring change, belongs to the week of the 24th, and one millisecond before
    // a Monday midnight belongs to the week before.
    const Date monday24 = berlin.date(2025, 3, 24).value();
    struct Case {
        const char* label;
        Date date;
        Date expected;
    };
    const Case cases[] = {
        {"Sunday of the spring change, late", berlin.date(2025, 3, 30, 23, 59, 59).value(), monday24},
        {"Monday midnight itself", monday24, monday24},
        {"just before Monday midnight", monday24 - 0.001, berlin.date(2025, 3, 17).value()},
        {"Monday after the change", berlin.date(2025, 3, 31).value(), berlin.date(2025, 3, 31).value()},
        {"Wednesday New Year", berlin.date(2025, 1, 1, 8).value(), berlin.date(2024, 12, 30).value()},
        {"Sunday of the autumn change", berlin.date(2025, 10, 26, 2, 30).value(), berlin.date(2025, 10, 20).value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Date start = berlin.startOfWeek(c.date);
        EXPECT_EQ(start, c.expected);
        // Weekdays count Monday as 1; components() below reports Sunday 30 March as 7.
        EXPECT_EQ(berlin.components(start).weekday, 1u);
    }
}

TEST(LocalCalendarTest, ComponentsGiveTheLocalWallTime) {
    // At 01:30:15.25 UTC, Berlin has just moved to +02:00, giving 03:30. New York is on daylight
    // time, four hours behind, giving 21:30 on Saturday, weekday 6.
    const Date instant = utc(2025, 3, 30, 1, 30, 15.25);
    EXPECT_EQ(zone("Europe/Berlin").components(instant), (LocalDateTime{2025, 3, 30, 3, 30, 15.25, 7}));
    EXPECT_EQ(zone("Asia/Tokyo").components(instant), (LocalDateTime{2025, 3, 30, 10, 30, 15.25, 7}));
    EXPECT_EQ(zone("America/New_York").components(instant), (LocalDateTime{2025, 3, 29, 21, 30, 15.25, 6}));
    EXPECT_EQ(LocalCalendar::utc().components(utc(1999, 12, 31, 23, 59, 59.5)),
              (LocalDateTime{1999, 12, 31, 23, 59, 59.5, 5}));
    EXPECT_EQ(zone("Europe/Berlin").utcOffsetSeconds(instant), 7200);
    EXPECT_EQ(zone("America/New_York").utcOffsetSeconds(instant), -4 * 3600);
}

TEST(LocalCalendarTest, NamedRefusesUnknownZones) {
    EXPECT_EQ(zone("Asia/Tokyo").zoneName(), "Asia/Tokyo");
    // Empty names, unknown names and path-like names are all refused.
    EXPECT_FALSE(LocalCalendar::named("").has_value());
    EXPECT_FALSE(LocalCalendar::named("Mars/Olympus").has_value());
    EXPECT_FALSE(LocalCalendar::named("../../etc/passwd").has_value());
}

TEST(LocalCalendarTest, CurrentFollowsTzAtEachCall) {
    const Date instant = utc(2025, 1, 15, 12);
    std::string systemZone;
    {
        // The fallback zone is read with $TZ unset, and the empty and unknown values below must
        // give that same zone.
        ScopedTz tz(nullptr);
        systemZone = LocalCalendar::current().zoneName();
    }
    struct Case {
        const char* tz;
        std::string expectedZone;
    };
    // A leading colon in $TZ is dropped, so :America/New_York names that zone.
    const Case cases[] = {
        {"Asia/Tokyo", "Asia/Tokyo"},
        {"Europe/Berlin", "Europe/Berlin"},
        {":America/New_York", "America/New_York"},
        {"", systemZone},
        {"Not/AZone", systemZone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        ScopedTz tz(c.tz);
        const auto calendar = LocalCalendar::current();
        EXPECT_EQ(calendar.zoneName(), c.expectedZone);
        EXPECT_EQ(calendar.utcOffsetSeconds(instant), zone(c.expectedZone.c_str()).utcOffsetSeconds(instant));
    }
    {
        ScopedTz tz("Asia/Tokyo");
        // Noon UTC in January is 21:00 in Tokyo and 07:00 in New York; a calendar made afresh
        // under each $TZ must show the new zone.
        EXPECT_EQ(LocalCalendar::current().components(instant).hour, 21);
    }
    {
        ScopedTz tz("America/New_York");
        EXPECT_EQ(LocalCalendar::current().components(instant).hour, 7);
    }
}

// Garbage instants are clamped into the calendar's years instead of overflowing.
TEST(LocalCalendarTest, ExtremeInstantsStaySane) {
    const double extremes[] = {std::nan(""), 1e300,  -1e300, INFINITY, -INFINITY, std::numeric_limits<double>::max(),
                               9.3e18,       -9.3e18};
    for (const char* name : {"UTC", "Europe/Berlin", "Pacific/Kiritimati"}) {
        const auto calendar = zone(name);
        // Every part must stay in its range and every derived instant must be finite, whatever the
        // input, including adding the smallest and the largest int of days; the offset stays
        // within one day.
        for (const double seconds : extremes) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(seconds));
            const Date date(seconds);
            const auto parts = calendar.components(date);
            EXPECT_GE(parts.year, -1);
            EXPECT_LE(parts.year, 10000);
            EXPECT_GE(parts.month, 1u);
            EXPECT_LE(parts.month, 12u);
            EXPECT_GE(parts.weekday, 1u);
            EXPECT_LE(parts.weekday, 7u);
            EXPECT_TRUE(std::isfinite(calendar.startOfDay(date).secondsSinceReferenceDate()));
            EXPECT_TRUE(std::isfinite(calendar.startOfWeek(date).secondsSinceReferenceDate()));
            EXPECT_TRUE(std::isfinite(calendar.addingDays(date, 1).secondsSinceReferenceDate()));
            EXPECT_TRUE(
                std::isfinite(calendar.addingDays(date, std::numeric_limits<int>::min()).secondsSinceReferenceDate()));
            EXPECT_TRUE(
                std::isfinite(calendar.addingDays(date, std::numeric_limits<int>::max()).secondsSinceReferenceDate()));
            EXPECT_LE(std::llabs(calendar.utcOffsetSeconds(date)), 86400);
            // Only called, so that it runs on these inputs; its result is pinned only by the two
            // checks after the loop.
            calendar.nextDay(date);
        }
        // NaN reads as the reference date.
        EXPECT_EQ(calendar.components(Date(std::nan(""))), calendar.components(Date(0)));
        EXPECT_FALSE(calendar.nextDay(Date(1e300)).has_value());
        EXPECT_TRUE(calendar.nextDay(Date(-1e300)).has_value());
    }
}

}  // namespace
}  // namespace tavlen
