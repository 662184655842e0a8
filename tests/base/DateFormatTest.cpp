/*
 * Checks DateFormat's text conversions: format renders an instant under a named pattern in a given
 * calendar's zone, and parse reads such text back as local wall time. databaseText and
 * parseDatabaseText convert to and from a fixed UTC form with milliseconds. The cases are tables
 * checked against instants built by the support helpers utc and zone. Randomized tests compare
 * round trips, sort order, and the database reader against the general pattern walk, and a last
 * test feeds non-finite and huge instants.
 */
#include "base/DateFormat.h"

#include "support/TestDates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using testing::utc;
using testing::zone;

using Pattern = DateFormat::Pattern;

// One instant falls on different calendar days in UTC and in Berlin, which is one hour ahead in
// March. So the day, date and weekday patterns must all follow the calendar passed in rather than
// UTC.
TEST(DateFormatTest, FormatsEachPatternInTheCalendarsZone) {
    const Date instant = utc(2025, 3, 4, 23, 5, 9.25);  // Wednesday 00:05:09.250 in Berlin
    const auto berlin = zone("Europe/Berlin");
    const auto utcCalendar = LocalCalendar::utc();
    struct Case {
        Pattern pattern;
        const LocalCalendar& calendar;
        const char* expected;
    };
    const Case cases[] = {
        {Pattern::dateTimeMillis, utcCalendar, "2025-03-04 23:05:09.250"},
        {Pattern::dateTimeMillis, berlin, "2025-03-05 00:05:09.250"},
        {Pattern::day, berlin, "2025-03-05"},
        {Pattern::day, utcCalendar, "2025-03-04"},
        {Pattern::dayMinute, berlin, "2025-03-05 00:05"},
        {Pattern::hourMinute, berlin, "00:05"},
        {Pattern::slashDay, berlin, "2025/3/5"},
        {Pattern::monthDay, berlin, "3/5"},
        {Pattern::dateTime, berlin, "2025-03-05T00:05:09"},
        {Pattern::weekdayName, berlin, "Wednesday"},
        {Pattern::weekdayName, utcCalendar, "Tuesday"},
    };
    for (const auto& c : cases) {
        // Labels each failure with the expected text, since the table gives the cases no other
        // name.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DateFormat::format(instant, c.pattern, c.calendar), c.expected);
    }
    // slashDay prints a single-digit month or day unpadded, as in 2025/3/5, while two-digit ones
    // such as 11 and 22 stay whole.
    EXPECT_EQ(DateFormat::format(utc(2024, 11, 22, 10, 0, 0), Pattern::slashDay, utcCalendar), "2024/11/22");
    // Two adjacent days at the end of the week check that weekday names wrap from Saturday to
    // Sunday.
    EXPECT_EQ(DateFormat::format(utc(2025, 3, 29), Pattern::weekdayName, utcCalendar), "Saturday");
    EXPECT_EQ(DateFormat::format(utc(2025, 3, 30), Pattern::weekdayName, utcCalendar), "Sunday");
}

// Milliseconds are truncated toward the past, not rounded. So 0.9996 s keeps .999 instead of
// becoming 00:00:01.000, and -0.0004 s falls back to 23:59:59.999 of the day before Date(0), whose
// own text is 2001-01-01 00:00:00.000.
TEST(DateFormatTest, DatabaseTextCutsToMillisecondsTowardThePast) {
    struct Case {
        Date date;
        const char* expected;
    };
    const Case cases[] = {
        {Date(0), "2001-01-01 00:00:00.000"},
        {Date(0.9996), "2001-01-01 00:00:00.999"},
        {Date(-0.0004), "2000-12-31 23:59:59.999"},
        {Date(-1.5), "2000-12-31 23:59:58.500"},
        {utc(2025, 1, 15, 10, 30, 59.9999), "2025-01-15 10:30:59.999"},
        {utc(2025, 12, 31, 23, 59, 59.999), "2025-12-31 23:59:59.999"},
        {utc(1970, 1, 1), "1970-01-01 00:00:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DateFormat::databaseText(c.date), c.expected);
    }
}

// Every millisecond text reads back to an instant that writes the same text, and the
// texts sort like the instants.
TEST(DateFormatTest, DatabaseTextRoundTripsAndSortsLikeTheInstants) {
    std::mt19937_64 random(42);
    // Whole milliseconds from about forty years before Date(0) to about eighty after it. Each
    // value can then be written exactly in the text up to floating-point error, which the 1e-6
    // tolerance below allows for.
    std::uniform_int_distribution<long long> milliseconds(-40LL * 365 * 86400 * 1000, 80LL * 365 * 86400 * 1000);
    // Fixed neighbours one millisecond apart around a year boundary, the zero instant, and the
    // last millisecond of a leap day, followed by 2000 random instants.
    std::vector<Date> dates = {utc(2025, 1, 1), utc(2025, 1, 1) - 0.001, utc(2025, 1, 1) + 0.001, Date(0),
                               utc(2024, 2, 29, 23, 59, 59.999)};
    for (int i = 0; i < 2000; ++i) dates.push_back(Date(static_cast<double>(milliseconds(random)) / 1000.0));

    std::vector<std::string> texts;
    for (const Date date : dates) {
        const std::string text = DateFormat::databaseText(date);
        const auto back = DateFormat::parseDatabaseText(text);
        ASSERT_TRUE(back.has_value()) << text;
        // The read-back instant may differ from the written one only by floating-point error, and
        // writing it again must give the same text.
        EXPECT_NEAR(*back - date, 0, 1e-6) << text;
        EXPECT_EQ(DateFormat::databaseText(*back), text);
        texts.push_back(text);
    }
    std::vector<std::size_t> byDate(dates.size()), byText(dates.size());
    for (std::size_t i = 0; i < dates.size(); ++i) byDate[i] = byText[i] = i;
    // Stable sorts keep equal instants, which write equal texts, in index order in both
    // permutations, so ties cannot make the two orders differ.
    std::stable_sort(byDate.begin(), byDate.end(), [&](auto a, auto b) { return dates[a] < dates[b]; });
    std::stable_sort(byText.begin(), byText.end(), [&](auto a, auto b) { return texts[a] < texts[b]; });
    EXPECT_EQ(byDate, byText);
}

// Seconds and milliseconds may be dropped from the end, and the separator may be a space or an
// upper-case T. Each field that is present needs its full width, so a two- or four-digit fraction,
// one-digit seconds or month, a zone letter, a lone hour or a dangling separator is refused.
// Impossible dates and times such as February 30, hour 24 and minute 60 are refused too, as is a
// leading space or sign.
TEST(DateFormatTest, ParseDatabaseTextAcceptsTheShorterForms) {
    struct Case {
        const char* text;
        std::optional<Date> expected;
    };
    const Case cases[] = {
        {"2025-01-15 10:30:00.250", utc(2025, 1, 15, 10, 30, 0.25)},
        {"2025-01-15T10:30:00.250", utc(2025, 1, 15, 10, 30, 0.25)},
        {"2025-01-15 10:30:07", utc(2025, 1, 15, 10, 30, 7)},
        {"2025-01-15T10:30:07", utc(2025, 1, 15, 10, 30, 7)},
        {"2025-01-15 10:30", utc(2025, 1, 15, 10, 30)},
        {"2025-01-15T10:30", utc(2025, 1, 15, 10, 30)},
        {"2025-01-15", utc(2025, 1, 15)},
        {"", std::nullopt},
        {"2025-01-15 ", std::nullopt},
        {"2025-01-15T", std::nullopt},
        {"2025-01-15 10", std::nullopt},
        {"2025-01-15 10:30:0", std::nullopt},
        {"2025-01-15 10:30:00.25", std::nullopt},
        {"2025-01-15 10:30:00.2500", std::nullopt},
        {"2025-01-15 10:30:00Z", std::nullopt},
        {"2025-01-15t10:30:00", std::nullopt},
        {"2025-1-15", std::nullopt},
        {"2025-02-30", std::nullopt},
        {"2025-01-15 24:00:00.000", std::nullopt},
        {"2025-01-15 10:60", std::nullopt},
        {" 2025-01-15", std::nullopt},
        {"+025-01-15", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateFormat::parseDatabaseText(c.text), c.expected);
    }
}

// The database's own form is read without walking the pattern; what it reads must be what
// the walk reads, valid or not.
TEST(DateFormatTest, TheDatabaseFormReadsAsThePatternWalkReadsIt) {
    // A fixed seed gives every run the same inputs, so a failing text reported by the trace can be
    // replayed.
    std::mt19937 random(3);
    const std::string digits = "0123456789";
    const std::string others = "0123456789 -:./x";  // no T: that is another form
    for (int round = 0; round < 50000; ++round) {
        // Mostly well-shaped texts with fields in and out of range, now and then a stray character.
        std::string text = "yyyy-MM-dd HH:mm:ss.SSS";
        for (char& c : text) {
            // Separators are kept 49 times in 50. Digit positions get a random digit, or, one time
            // in 100, any character from others.
            if (c == '-' || c == ' ' || c == ':' || c == '.') {
                if (random() % 50 == 0) c = others[random() % others.size()];
            } else {
                c = random() % 100 == 0 ? others[random() % others.size()] : digits[random() % 10];
            }
        }
        // Years near today, so that valid dates come up often as well.
        if (random() % 2 == 0) text.replace(0, 4, std::to_string(1990 + random() % 60));
        if (random() % 3 == 0) text.replace(5, 2, std::to_string(10 + random() % 3));
        if (random() % 3 == 0) text[5] = '0';
        SCOPED_TRACE(text);
        // ASSERT stops at the first disagreement instead of reporting thousands of copies of it.
        ASSERT_EQ(DateFormat::parseDatabaseText(text), DateFormat::parse(text, Pattern::dateTimeMillis, LocalCalendar::utc()));
    }
}

// Day texts mean Berlin midnight, so 2025-03-30 is 23:00 UTC the day before (UTC+1). Each pattern
// must match exactly. dateTime takes no zone suffix, no space separator and no missing seconds.
// day takes only four-digit years and two-digit fields. slashDay accepts padded or unpadded month
// and day but not a third month digit. hourMinute, monthDay and weekdayName lack a full date and
// parse to nothing.
TEST(DateFormatTest, ParsesPatternsStrictlyAsLocalWallTimes) {
    const auto berlin = zone("Europe/Berlin");
    struct Case {
        const char* text;
        Pattern pattern;
        std::optional<Date> expected;
    };
    const Case cases[] = {
        {"2025-03-30", Pattern::day, utc(2025, 3, 29, 23)},
        {"2025-10-26 02:30", Pattern::dayMinute, utc(2025, 10, 26, 0, 30)},  // earlier of the two
        {"2025-03-30 02:30", Pattern::dayMinute, utc(2025, 3, 30, 1, 30)},   // gap: moves forward
        {"2025-01-15T10:30:00", Pattern::dateTime, utc(2025, 1, 15, 9, 30)},
        {"2025-01-15 10:30:00.125", Pattern::dateTimeMillis, utc(2025, 1, 15, 9, 30, 0.125)},
        {"2025/3/5", Pattern::slashDay, utc(2025, 3, 4, 23)},
        {"2025/03/05", Pattern::slashDay, utc(2025, 3, 4, 23)},
        {"2025/12/31", Pattern::slashDay, utc(2025, 12, 30, 23)},
        {"2025/123/1", Pattern::slashDay, std::nullopt},
        {"2025/3/", Pattern::slashDay, std::nullopt},
        {"2025-03-05", Pattern::slashDay, std::nullopt},
        {"2025-01-15T10:30:00Z", Pattern::dateTime, std::nullopt},
        {"2025-01-15 10:30:00", Pattern::dateTime, std::nullopt},
        {"2025-01-15T10:30", Pattern::dateTime, std::nullopt},
        {"2025-1-15", Pattern::day, std::nullopt},
        {"02025-01-15", Pattern::day, std::nullopt},
        {"2025-01-15x", Pattern::day, std::nullopt},
        {"2025-00-10", Pattern::day, std::nullopt},
        {"2025-02-29", Pattern::day, std::nullopt},
        {"2024-02-29", Pattern::day, utc(2024, 2, 28, 23)},
        {"10:30", Pattern::hourMinute, std::nullopt},
        {"3/5", Pattern::monthDay, std::nullopt},
        {"Monday", Pattern::weekdayName, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateFormat::parse(c.text, c.pattern, berlin), c.expected);
    }
}

TEST(DateFormatTest, FormatThenParseGivesTheSameDay) {
    const auto tokyo = zone("Asia/Tokyo");
    // Tokyo is nine hours ahead of UTC with no daylight saving, so the UTC afternoon of June 30 is
    // already July 1 there.
    const Date instant = utc(2025, 6, 30, 16, 45, 12.5);  // 2025-07-01 01:45:12.5 in Tokyo
    for (const auto pattern : {Pattern::day, Pattern::slashDay}) {
        // Day patterns keep only the date, so reading them back gives the start of the Tokyo day
        // rather than the instant.
        EXPECT_EQ(DateFormat::parse(DateFormat::format(instant, pattern, tokyo), pattern, tokyo),
                  tokyo.startOfDay(instant));
    }
    // dateTime writes whole seconds, so the half second of 12.5 is lost on the way back.
    EXPECT_EQ(DateFormat::parse(DateFormat::format(instant, Pattern::dateTime, tokyo), Pattern::dateTime, tokyo),
              instant - 0.5);
}

TEST(DateFormatTest, ExtremeInstantsFormatWithoutFailing) {
    // NaN, the infinities and values far outside any calendar must still produce some text in
    // every pattern, and the database text of each must parse. Nothing is asserted about what that
    // text says.
    for (const double seconds : {std::nan(""), 1e300, -1e300, HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(seconds);
        for (const auto pattern : {Pattern::dateTimeMillis, Pattern::day, Pattern::dayMinute, Pattern::hourMinute,
                                   Pattern::slashDay, Pattern::monthDay, Pattern::dateTime, Pattern::weekdayName}) {
            EXPECT_FALSE(DateFormat::format(Date(seconds), pattern, zone("Europe/Berlin")).empty());
        }
        const std::string text = DateFormat::databaseText(Date(seconds));
        EXPECT_TRUE(DateFormat::parseDatabaseText(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace tavlen
