#include "base/LocaleDateFormatter.h"

#include <gtest/gtest.h>

namespace tavlen {
namespace {

TEST(LocaleDateFormatterTest, ShortJapaneseWeekdaysOfTheLocalDay) {
    const LocaleDateFormatter weekday("E", "ja_JP");
    const auto berlin = LocalCalendar::named("Europe/Berlin").value();
    const char* names[] = {"月", "火", "水", "木", "金", "土", "日"};
    for (unsigned i = 0; i < 7; ++i) {
        // Just after local midnight, when UTC still has the day before.
        const Date date = berlin.date(2025, 6, 9 + i, 0, 30).value();
        EXPECT_EQ(weekday.format(date, berlin), names[i]) << i;
    }
    // Midnight that does not exist: the day begins at 01:00 in Havana.
    const auto havana = LocalCalendar::named("America/Havana").value();
    EXPECT_EQ(weekday.format(havana.startOfDay(havana.date(2024, 3, 10, 12).value()), havana), "日");
    EXPECT_EQ(LocaleDateFormatter("yyyy/M/d", "en_US_POSIX").format(berlin.date(2026, 1, 5).value(), berlin),
              "2026/1/5");
}

}  // namespace
}  // namespace tavlen
