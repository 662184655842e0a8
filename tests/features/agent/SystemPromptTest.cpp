/*
 * Checks that the system prompt and its date context follow from a moment and a zone: a golden
 * text for one fixed moment in Tokyo, a table of zones whose whole derived contexts (date,
 * timestamp with offset, yesterday, tomorrow, abbreviation, Japanese weekday name) are compared
 * field by field, and a run inside a dependency scope showing that the current context reads the
 * injected clock and calendar instead of the real ones.
 */
#include "base/StandardDependencies.h"
#include "features/agent/SystemPrompt.h"
#include "features/agent/TemporalContext.h"
#include "support/TestDependencies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tavlen {
namespace {

// Reads in binary mode so the bytes, line endings included, compare exactly with the built prompt;
// a file that cannot be read gives an empty string, which fails the comparison.
std::string fixture(const std::string& name) {
    std::ifstream file(std::string(TAVLEN_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

Date wallTime(const LocalCalendar& calendar, int year, unsigned month, unsigned day, int hour, int minute,
              double second) {
    // Turns local wall-clock fields into an instant in that calendar's zone, so each case names
    // the moment as people there would read it.
    return *calendar.date(year, month, day, hour, minute, second);
}

TEST(SystemPromptTest, MatchesTheGoldenTextForAFixedMomentInTokyo) {
    const auto tokyo = *LocalCalendar::named("Asia/Tokyo");
    // Thirty and a quarter seconds before February in Tokyo: the same moment is used by the
    // dependency test below, so both must match one fixture.
    const auto context = TemporalContext::at(wallTime(tokyo, 2025, 1, 31, 23, 59, 30.25), tokyo);
    EXPECT_EQ(buildSystemPrompt(context), fixture("agent/system-prompt-tokyo.txt"));
}

TEST(SystemPromptTest, TheDateContextFollowsTheZoneAndTheCalendar) {
    struct Case {
        const char* zone;
        int year;
        unsigned month, day;
        int hour, minute;
        TemporalContext expected;
    };
    const Case cases[] = {
        // The last minute of a month: tomorrow is in the next month, the weekday still today's.
        {"Asia/Tokyo", 2025, 1, 31, 23, 59,
         {"2025-01-31", "2025-01-31T23:59:00.000+09:00", "2025-01-30", "2025-02-01", "JST", "金曜日"}},
        // A zero offset is written Z.
        {"UTC", 2024, 2, 29, 12, 0,
         {"2024-02-29", "2024-02-29T12:00:00.000Z", "2024-02-28", "2024-03-01", "UTC", "木曜日"}},
        // Summer time: the abbreviation and the offset of that day, across a year's end below.
        {"Europe/Berlin", 2025, 7, 6, 8, 30,
         {"2025-07-06", "2025-07-06T08:30:00.000+02:00", "2025-07-05", "2025-07-07", "CEST", "日曜日"}},
        {"America/New_York", 2024, 12, 31, 22, 15,
         {"2024-12-31", "2024-12-31T22:15:00.000-05:00", "2024-12-30", "2025-01-01", "EST", "火曜日"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // "UTC" goes through the calendar's own UTC constructor rather than the named lookup, and
        // that case expects the offset written as Z.
        const auto calendar = std::string(c.zone) == "UTC" ? LocalCalendar::utc() : *LocalCalendar::named(c.zone);
        // The seconds are zero, so every expected timestamp ends in .000.
        EXPECT_EQ(TemporalContext::at(wallTime(calendar, c.year, c.month, c.day, c.hour, c.minute, 0), calendar),
                  c.expected);
    }
}

TEST(SystemPromptTest, TheCurrentContextReadsTheClockAndCalendarDependencies) {
    // Values set here are what dependency lookups return while the scope below lives, so current()
    // sees the constant Tokyo moment rather than the machine's clock and zone.
    DependencyValues values(DependencyValues::Context::test);
    const auto tokyo = *LocalCalendar::named("Asia/Tokyo");
    values.set<NowKey>(NowKey::constant(wallTime(tokyo, 2025, 1, 31, 23, 59, 30.25)));
    values.set<CalendarKey>(CalendarKey::fixed(tokyo));
    DependencyScope scope(values);
    EXPECT_EQ(buildSystemPrompt(TemporalContext::current()), fixture("agent/system-prompt-tokyo.txt"));
}

}  // namespace
}  // namespace tavlen
