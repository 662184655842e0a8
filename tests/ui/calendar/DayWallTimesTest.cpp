#include "ui/calendar/DayWallTimes.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlen {
namespace {

// The quick readings equal the calendar's own, in and around days that keep their offset
// and days that change it, also where a day begins at 1:00 for want of a midnight.
TEST(DayWallTimesTest, ReadsEveryInstantAsTheCalendarDoes) {
    struct Case {
        const char* zone;
        int year;
        unsigned month;
        unsigned day;
        const char* label;
    };
    const Case cases[] = {
        {"Europe/Berlin", 2025, 6, 11, "one offset all day"},
        {"Europe/Berlin", 2025, 3, 30, "springs forward at 2:00"},
        {"Europe/Berlin", 2025, 10, 26, "falls back at 3:00"},
        {"America/Los_Angeles", 2025, 3, 9, "springs forward at 2:00"},
        {"America/Los_Angeles", 2025, 11, 2, "falls back at 2:00"},
        {"Asia/Tokyo", 2025, 12, 31, "the year's last day"},
        {"America/Santiago", 2025, 9, 7, "no midnight: the day starts at 1:00"},
        {"America/Santiago", 2025, 9, 8, "the day after"},
        {"UTC", 2024, 2, 29, "no zone data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + ": " + c.label);
        const auto calendar = LocalCalendar::named(c.zone);
        ASSERT_TRUE(calendar.has_value());
        const Date noon = calendar->date(c.year, c.month, c.day, 12).value();
        const DayWallTimes wallTimes(noon, *calendar);
        // From three hours before the day to three after it, at uneven steps with parts of
        // a second.
        const Date start = calendar->startOfDay(noon);
        for (Date instant = start - 3 * 3600.0; instant < start + 27 * 3600.0; instant = instant + 409.75) {
            ASSERT_EQ(wallTimes.components(instant), calendar->components(instant))
                << instant.secondsSinceReferenceDate();
        }
        EXPECT_EQ(wallTimes.components(start), calendar->components(start));
        EXPECT_EQ(wallTimes.components(start - 0.001), calendar->components(start - 0.001));
    }
}

}  // namespace
}  // namespace tavlen
