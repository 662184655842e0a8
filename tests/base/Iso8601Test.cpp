/*
 * Checks the strict reader and writer of internet date-times and full dates in Iso8601 against
 * fixed instants built with utc(). Reading must accept exactly one shape: a zone designator, a
 * fraction only when asked for, and fields in range. It converts the offset to the UTC instant,
 * and any other text gives no value. Writing renders an instant in a LocalCalendar with Z or that
 * calendar's offset, and the last test formats instants in several zones and parses each text back
 * to the same instant.
 */
#include "base/Iso8601.h"

#include "support/TestDates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace tavlen {
namespace {

using testing::utc;

TEST(Iso8601Test, ReadsInternetDateTimesWithZone) {
    // One accepted text. The fractional flag must match whether the text has a fraction, and
    // expected is the UTC instant the offset leads to: 10:30 at +09:00 becomes 01:30 UTC, and
    // 01:00 on New Year at +09:00 falls back to 16:00 on the last day of 2024.
    struct Case {
        const char* text;
        bool fractional;
        Date expected;
    };
    const Case cases[] = {
        {"2025-01-15T10:30:00Z", false, utc(2025, 1, 15, 10, 30)},
        {"2025-01-15T10:30:00+09:00", false, utc(2025, 1, 15, 1, 30)},
        {"2025-01-15T10:30:00-05:30", false, utc(2025, 1, 15, 16, 0)},
        {"2025-01-15T10:30:00+00:00", false, utc(2025, 1, 15, 10, 30)},
        {"2025-01-01T01:00:00+09:00", false, utc(2024, 12, 31, 16, 0)},
        {"2024-02-29T23:59:59Z", false, utc(2024, 2, 29, 23, 59, 59)},
        {"2025-01-15T10:30:00.250+09:00", true, utc(2025, 1, 15, 1, 30, 0.25)},
        {"2025-01-15T10:30:00.5Z", true, utc(2025, 1, 15, 10, 30, 0.5)},
        {"2025-01-15T10:30:00.123456789123Z", true, utc(2025, 1, 15, 10, 30, 0.123456789)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = Iso8601::parseInternetDateTime(c.text, c.fractional);
        ASSERT_TRUE(date.has_value());
        // Dates subtract to seconds, and the microsecond tolerance lets the twelve-digit fraction
        // pass against the nine digits expected.
        EXPECT_NEAR(*date - c.expected, 0, 1e-6);
    }
}

TEST(Iso8601Test, RefusesEverythingElse) {
    struct Case {
        const char* text;
        bool fractional;
    };
    // Each text differs from an accepted one in a single way, so each row tests one rule; the two
    // empty texts cover both settings of the fraction flag.
    const Case cases[] = {
        {"2025-01-15T10:30:00", false},  // no zone designator
        {"2025-01-15T10:30:00", true},
        {"2025-01-15t10:30:00Z", false},  // lower-case t
        {"2025-01-15T10:30:00z", false},  // lower-case z
        {"2025-01-15 10:30:00Z", false},
        {"2025-01-15T10:30:00.250Z", false},  // fraction not wanted
        {"2025-01-15T10:30:00Z", true},       // fraction required
        {"2025-01-15T10:30:00.Z", true},
        {"2025-13-15T10:30:00Z", false},
        {"2025-00-15T10:30:00Z", false},
        {"2025-02-30T10:30:00Z", false},
        {"2025-01-15T24:00:00Z", false},
        {"2025-01-15T10:60:00Z", false},
        {"2025-01-15T10:30:60Z", false},
        {"2025-01-15T10:30Z", false},
        {"2025-01-15T10:30:00+0900", false},
        {"2025-01-15T10:30:00+09", false},
        {"2025-01-15T10:30:00+24:00", false},
        {"2025-01-15T10:30:00+09:60", false},
        {"2025-01-15T10:30:00+9:00", false},
        {"2025-01-15T10:30:00Z ", false},
        {" 2025-01-15T10:30:00Z", false},
        {"2025-01-15T10:30:00ZZ", false},
        {"25-01-15T10:30:00Z", false},
        {"2025-1-15T10:30:00Z", false},
        {"2025-01-15", false},
        {"", false},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Iso8601::parseInternetDateTime(c.text, c.fractional), std::nullopt);
    }
}

TEST(Iso8601Test, FullDateIsUtcMidnightOfExactlyFourTwoTwoDigits) {
    EXPECT_EQ(Iso8601::parseFullDate("2024-01-15"), utc(2024, 1, 15));
    EXPECT_EQ(Iso8601::parseFullDate("2024-02-29"), utc(2024, 2, 29));
    for (const char* text : {"2024-1-15", "2024-01-5", "24-01-15", "2024-01-15T00:00:00Z", "2024/01/15", "2024-01-15 ",
                             "2023-02-29", "2024-13-01", "", "20240115"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Iso8601::parseFullDate(text), std::nullopt);
    }
}

TEST(Iso8601Test, WritesZOrTheCalendarsOffset) {
    // The .0009 beyond the millisecond is dropped rather than rounded, so the fractional texts end
    // in .250, not .251. The offsets are those of mid-January, so New York is five hours behind
    // and lands on the 14th.
    const Date instant = utc(2025, 1, 15, 1, 30, 0.2509);
    const auto tokyo = LocalCalendar::named("Asia/Tokyo").value();
    const auto newYork = LocalCalendar::named("America/New_York").value();
    const auto london = LocalCalendar::named("Europe/London").value();
    const auto kolkata = LocalCalendar::named("Asia/Kolkata").value();
    EXPECT_EQ(Iso8601::formatInternetDateTime(instant, LocalCalendar::utc(), false), "2025-01-15T01:30:00Z");
    EXPECT_EQ(Iso8601::formatInternetDateTime(instant, LocalCalendar::utc(), true), "2025-01-15T01:30:00.250Z");
    EXPECT_EQ(Iso8601::formatInternetDateTime(instant, tokyo, false), "2025-01-15T10:30:00+09:00");
    EXPECT_EQ(Iso8601::formatInternetDateTime(instant, tokyo, true), "2025-01-15T10:30:00.250+09:00");
    EXPECT_EQ(Iso8601::formatInternetDateTime(instant, newYork, false), "2025-01-14T20:30:00-05:00");
    EXPECT_EQ(Iso8601::formatInternetDateTime(instant, kolkata, false), "2025-01-15T07:00:00+05:30");
    EXPECT_EQ(Iso8601::formatInternetDateTime(instant, london, false), "2025-01-15T01:30:00Z");  // zero offset
    EXPECT_EQ(Iso8601::formatFullDate(instant, tokyo), "2025-01-15");
    EXPECT_EQ(Iso8601::formatFullDate(instant, newYork), "2025-01-14");
    EXPECT_EQ(Iso8601::formatFullDate(instant, LocalCalendar::utc()), "2025-01-15");
}

// What is written reads back as the same instant (to the millisecond written), also for
// zones whose historical offsets are not whole minutes.
TEST(Iso8601Test, WrittenTextsReadBack) {
    // The instants sit just before and just after the Berlin changes of 2025, in 1850, a tenth of
    // a millisecond before the reference date, and on a leap day.
    const Date instants[] = {utc(2025, 3, 30, 0, 59, 59.999), utc(2025, 10, 26, 1, 0, 0.5), utc(1850, 6, 1, 12),
                             Date(-0.0001), utc(2000, 2, 29)};
    for (const char* name : {"UTC", "Europe/Berlin", "Asia/Tokyo", "America/St_Johns", "Europe/Amsterdam"}) {
        const auto calendar = LocalCalendar::named(name).value();
        for (const Date instant : instants) {
            for (const bool fractional : {false, true}) {
                const auto text = Iso8601::formatInternetDateTime(instant, calendar, fractional);
                SCOPED_TRACE(std::string(name) + " " + text);
                const auto back = Iso8601::parseInternetDateTime(text, fractional);
                ASSERT_TRUE(back.has_value());
                // Both instants are compared as whole steps of what the text can hold: the floor
                // of the seconds over the precision. The 1e-6 is added so that a quotient a hair
                // below a whole number, from binary rounding, is not pushed into the step before.
                // Date(-0.0001) thus counts as step -1, the same step as the whole second the text
                // without a fraction reads back as.
                const double precision = fractional ? 0.001 : 1;
                const auto step = [&](Date date) {
                    return std::floor(date.secondsSinceReferenceDate() / precision + 1e-6);
                };
                EXPECT_EQ(step(*back), step(instant));
            }
        }
    }
}

}  // namespace
}  // namespace tavlen
