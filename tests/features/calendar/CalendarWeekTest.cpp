/*
 * Tests which week CalendarWeek::containing picks for a moment and a week offset: its start must
 * be a Monday at the local start of day, its length in hours must count clock changes, and each of
 * its seven days must begin at startOfDay with weekdays 1 to 7. Zones where a clock change skips
 * or repeats midnight or the last hour of a day check that days start at their first real instant.
 * Offsets too far from now must give no week.
 */
#include "features/calendar/CalendarWeek.h"

#include "support/TestDates.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlen {
namespace {

using testing::zone;

// The week shown for a moment and an offset: its Monday, its length in hours, and that
// each of its days starts at the first instant of the local day.
TEST(CalendarWeekTest, WeeksStartOnMondayByCalendarArithmetic) {
    struct Case {
        const char* label;
        const char* zoneName;
        int nowYear;
        unsigned nowMonth, nowDay;
        int nowHour;
        std::int64_t offset;
        unsigned mondayMonth, mondayDay;
        double hours;
    };
    // For example, 26 March 2025 in Berlin lies in the week of 24 March, which holds the spring
    // change and so has 167 hours; two weeks back from 5 November reaches 20 October, whose week
    // holds the autumn change and has 169.
    const Case cases[] = {
        {"a Wednesday", "Europe/Berlin", 2025, 6, 11, 12, 0, 6, 9, 168},
        {"the week before", "Europe/Berlin", 2025, 6, 11, 12, -1, 6, 2, 168},
        {"a Sunday late belongs to the week before it", "Europe/Berlin", 2025, 6, 15, 23, 0, 6, 9, 168},
        {"a Monday at midnight starts its week", "Europe/Berlin", 2025, 6, 16, 0, 0, 6, 16, 168},
        {"spring change: one hour less", "Europe/Berlin", 2025, 3, 26, 12, 0, 3, 24, 167},
        {"autumn change, reached backwards", "Europe/Berlin", 2025, 11, 5, 12, -2, 10, 20, 169},
        {"across New Year", "Europe/Berlin", 2026, 1, 2, 8, 0, 12, 29, 168},
        {"Havana: Sunday begins at 01:00", "America/Havana", 2024, 3, 10, 12, 0, 3, 4, 167},
        {"Havana: Sunday has two midnights", "America/Havana", 2024, 11, 3, 0, 0, 10, 28, 169},
        {"Santiago: Saturday's last hour twice", "America/Santiago", 2024, 4, 6, 23, 0, 4, 1, 169},
        {"Santiago: Sunday begins at 01:00", "America/Santiago", 2024, 9, 8, 1, 0, 9, 2, 167},
        {"Santiago: the week after the change", "America/Santiago", 2024, 9, 4, 12, 1, 9, 9, 168},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto calendar = zone(c.zoneName);
        // value() requires the wall time to exist; every case picks an hour that is real in its
        // zone.
        const Date now = calendar.date(c.nowYear, c.nowMonth, c.nowDay, c.nowHour).value();
        const auto week = CalendarWeek::containing(now, c.offset, calendar);
        ASSERT_TRUE(week.has_value());
        const auto monday = calendar.components(week->start);
        EXPECT_EQ(monday.month, c.mondayMonth);
        EXPECT_EQ(monday.day, c.mondayDay);
        EXPECT_EQ(monday.weekday, 1u);
        // Whole hours only, so an exact comparison of the divided seconds holds.
        EXPECT_EQ((week->end - week->start) / 3600, c.hours);

        const auto days = week->days(calendar);
        ASSERT_EQ(days.size(), 7u);
        EXPECT_EQ(days.front(), week->start);
        for (std::size_t i = 0; i < days.size(); ++i) {
            // Where midnight is skipped the day starts at 01:00, and that instant must equal its
            // own start of day.
            EXPECT_EQ(calendar.startOfDay(days[i]), days[i]);
            // Weekday 1 is Monday, so the i-th day must be weekday i + 1, ending with Sunday as 7.
            EXPECT_EQ(calendar.components(days[i]).weekday, i + 1);
        }
        // The end is the next Monday's first instant, so consecutive weeks meet without a gap.
        EXPECT_EQ(calendar.startOfDay(week->end), week->end);
    }
}

TEST(CalendarWeekTest, WeeksBeyondTheCalendarsRangeAreNone) {
    const auto berlin = zone("Europe/Berlin");
    const Date now = berlin.date(2025, 6, 11, 12).value();
    // Six hundred thousand weeks, over eleven thousand years either way, and the int64 extremes
    // all lie outside what the calendar handles.
    for (const std::int64_t offset : {std::int64_t{600000}, std::int64_t{-600000}, INT64_MAX, INT64_MIN}) {
        EXPECT_EQ(CalendarWeek::containing(now, offset, berlin), std::nullopt) << offset;
    }
    // The far end of what the calendar handles still forms weeks.
    EXPECT_TRUE(CalendarWeek::containing(now, 300000, berlin).has_value());
}

}  // namespace
}  // namespace tavlen
