/*
 * Tests reading and writing session records through the database. It checks the exact text stored
 * in each column and how stored session types, identifiers and activity lists are read leniently.
 * It also checks the bounds of range and day queries, including daylight-saving days and an
 * injected calendar that differs from the process zone. The remaining cases cover duplicate
 * inserts, ending unknown sessions, and rows written by another program that must be skipped or
 * read without being changed.
 */
#include "SessionDatabaseFixture.h"

#include "storage/SessionRecordRow.h"

#include <gmock/gmock.h>

namespace tavlen::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SessionRecordQueriesTest : public SessionDatabaseFixture {};

// The start of 1000.1239 seconds is stored as 00:16:40.123, so it is truncated to the millisecond.
// The end is 1000.1239 + 3000 and reads back as 4000.123.
TEST_F(SessionRecordQueriesTest, recordsRoundTripWithExactColumnTexts) {
    auto focus = pomodoro(1, Date(1000.1239), 50, Uuid::fromInt(77), "Plan / write", BreakType::longBreak);
    focus.activities = {activity(5, Date(1200), "git:abc")};
    // A negative time falls before the reference date: -0.5 is stored as 2000-12-31 23:59:59.500.
    const auto running = freeForm(2, Date(-0.5), std::nullopt, std::nullopt, "\u00dcbersicht");
    database().startRecord(focus);
    database().startRecord(running);

    EXPECT_EQ(column(focus.id, "sessionType"), R"({"pomodoro":{"focusMinutes":50,"breakType":"long"}})");
    EXPECT_EQ(column(running.id, "sessionType"), R"("freeForm")");
    EXPECT_EQ(column(focus.id, "startTime"), "2001-01-01 00:16:40.123");
    EXPECT_EQ(column(running.id, "startTime"), "2000-12-31 23:59:59.500");
    EXPECT_EQ(column(running.id, "endTime"), "<null>");
    EXPECT_EQ(column(running.id, "taskID"), "<null>");
    // Task id 77 is written as 4D, uppercase hex.
    EXPECT_EQ(column(focus.id, "taskID"), "00000000-0000-0000-0000-00000000004D");

    const auto records = database().getRecords(std::nullopt);
    ASSERT_EQ(records.size(), 2u);
    auto expected = focus;
    expected.startTime = Date(1000.123);  // kept to the millisecond
    expected.endTime = Date(4000.123);
    // records[0] is focus because its start at 1000 is later than the running session's start at
    // -0.5.
    EXPECT_EQ(records[0], expected);
    EXPECT_EQ(records[1], running);
}

TEST_F(SessionRecordQueriesTest, sessionTypeTextsReadWithTheirFallback) {
    struct Case {
        const char* text;
        SessionType expected;
    };
    // Text that does not decode as a pomodoro, and a pomodoro with an unknown breakType, both fall
    // back to a 25-minute pomodoro with a short break. Empty text and "null" read as freeForm. An
    // object with both keys reads as the pomodoro fallback.
    const Case cases[] = {
        {R"("freeForm")", SessionType::freeForm()},
        {R"({"freeForm":{}})", SessionType::freeForm()},
        {R"({"pomodoro":{"focusMinutes":50,"breakType":"long"}})", SessionType::pomodoro(50, BreakType::longBreak)},
        {"pomodoro", SessionType::pomodoro(25, BreakType::shortBreak)},
        {R"({"pomodoro":{"focusMinutes":50,"breakType":"medium"}})", SessionType::pomodoro(25, BreakType::shortBreak)},
        {"", SessionType::freeForm()},
        {"null", SessionType::freeForm()},
        {R"({"pomodoro":{},"freeForm":{}})", SessionType::pomodoro(25, BreakType::shortBreak)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SessionRecordRow::decodeSessionType(c.text), c.expected);
    }
}

TEST_F(SessionRecordQueriesTest, textColumnsAreReadLeniently) {
    database();
    {
        auto connection = raw();
        // Written through a raw connection so that invalid id, taskID and activities texts reach
        // the table.
        connection.exec("INSERT INTO session_record VALUES ('not-a-uuid', 'no-task', 'T', "
                        "'2024-05-01 10:00:00.000', NULL, '\"freeForm\"', '{\"not\":\"a list\"}')");
    }
    const auto first = database().getRecords(std::nullopt);
    const auto second = database().getRecords(std::nullopt);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].taskID);
    EXPECT_THAT(first[0].activities, IsEmpty());
    // A fresh identifier at every read.
    EXPECT_NE(first[0].id, second[0].id);
}

// Both bounds are inclusive. A running session matches only if it started at or before the upper
// bound. Results are ordered latest start first: 2 at the upper bound, 6, 1, then 3 from long ago.
TEST_F(SessionRecordQueriesTest, rangeQueryIncludesBothBoundsAndRunningSessions) {
    const Date lower = berlin(2024, 5, 6, 0, 0);
    const Date upper = berlin(2024, 5, 12, 23, 59, 59);
    struct Row {
        std::uint64_t id;
        Date start;
        std::optional<Date> end;
        bool included;
    };
    const Row rows[] = {
        {1, lower - 3600, lower, true},               // ended exactly at the lower bound
        {2, upper, upper + 60, true},                 // started exactly at the upper bound
        {3, Date(-1e8), std::nullopt, true},          // running since long ago
        {4, lower - 7200, lower - 0.001, false},      // ended just before
        {5, upper + 0.001, upper + 60, false},        // started just after
        {6, lower + 3600, lower + 7200, true},
        {7, upper + 1, std::nullopt, false},          // running, but started after
    };
    for (const auto& row : rows) database().startRecord(freeForm(row.id, row.start, row.end));
    EXPECT_THAT(idsOf(database().getRecords(DateRange{lower, upper})),
                ElementsAre(Uuid::fromInt(2), Uuid::fromInt(6), Uuid::fromInt(1), Uuid::fromInt(3)));
    // Without a range every row is returned, including those that fall just outside the bounds.
    EXPECT_THAT(idsOf(database().getRecords(std::nullopt)),
                ElementsAre(Uuid::fromInt(7), Uuid::fromInt(5), Uuid::fromInt(2), Uuid::fromInt(6),
                            Uuid::fromInt(1), Uuid::fromInt(4), Uuid::fromInt(3)));
}

// Berlin days of 23 and 25 hours sit on either side of an ordinary 24-hour day. Records from
// earlier iterations stay in the table, but they lie on other days.
TEST_F(SessionRecordQueriesTest, dayQueryFollowsLocalMidnightsAlsoOnDaylightSavingDays) {
    struct Day {
        int year;
        unsigned month;
        unsigned day;
        double hours;  // length of the local day
    };
    const Day days[] = {{2024, 3, 31, 23}, {2024, 10, 27, 25}, {2024, 6, 15, 24}};
    std::uint64_t nextID = 1;
    for (const auto& day : days) {
        SCOPED_TRACE(::testing::Message() << day.year << "-" << day.month << "-" << day.day);
        const Date midnight = berlin(day.year, day.month, day.day);
        const Date nextMidnight = midnight + day.hours * 3600;
        ASSERT_EQ(LocalCalendar::current().nextDay(midnight), nextMidnight);
        const auto id = [&] { return nextID++; };
        const auto fromDayBefore = freeForm(id(), midnight - 1800, midnight + 1800);
        const auto atNextMidnight = freeForm(id(), nextMidnight, nextMidnight + 600);
        const auto inside = freeForm(id(), midnight + 12 * 3600, midnight + 13 * 3600);
        const auto afterNextMidnight = freeForm(id(), nextMidnight + 0.001, nextMidnight + 600);
        const auto endedBefore = freeForm(id(), midnight - 3600, midnight - 0.001);
        for (const auto& record : {fromDayBefore, atNextMidnight, inside, afterNextMidnight, endedBefore}) {
            database().startRecord(record);
        }
        // The start, a moment inside and the last millisecond of the day all select the same day.
        // A session starting exactly at the next midnight is included, while one starting a
        // millisecond later, or one ending a millisecond before midnight, is not.
        for (const Date moment : {midnight, midnight + 3 * 3600, nextMidnight - 0.001}) {
            EXPECT_THAT(idsOf(database().getRecordsForDate(moment)),
                        ElementsAre(atNextMidnight.id, inside.id, fromDayBefore.id));
        }
    }
}

// Day boundaries come from the injected userCalendar, not from the TZ the fixture set.
TEST_F(SessionRecordQueriesTest, daysAreTheInjectedCalendarsAndNotTheProcessZones) {
    // The process runs in Berlin; the user's calendar is Tokyo's, seven hours ahead in June:
    // a night session of the 11th in Tokyo is the evening of the 10th in Berlin.
    userCalendar = *LocalCalendar::named("Asia/Tokyo");
    const auto tokyo = [&](unsigned day, int hour) { return *userCalendar.date(2024, 6, day, hour); };
    now = tokyo(11, 23);
    const auto night = freeForm(1, tokyo(11, 1), tokyo(11, 3));
    const auto evening = freeForm(2, tokyo(10, 22), tokyo(10, 23));
    database().startRecord(night);
    database().startRecord(evening);

    EXPECT_THAT(idsOf(database().getRecordsForDate(tokyo(11, 12))), ElementsAre(night.id));
    EXPECT_THAT(idsOf(database().getRecordsForDate(tokyo(10, 12))), ElementsAre(evening.id));

    std::vector<Date> days;
    // Only the two Tokyo days that have sessions appear, each keyed by its Tokyo midnight.
    for (const auto& entry : database().getDailySummaries(DateRange{tokyo(10, 0), tokyo(12, 0)})) {
        days.push_back(entry.first);
    }
    EXPECT_THAT(days, ElementsAre(tokyo(10, 0), tokyo(11, 0)));

    // The activity at 02:00 on the 11th in Tokyo attaches to the night session of that day and is
    // counted as one added.
    EXPECT_EQ(database().addActivitiesToDate(tokyo(11, 12), {activity(10, tokyo(11, 2), "git:a")}), 1);
    const auto onTheNight = database().getRecordsForDate(tokyo(11, 12));
    ASSERT_EQ(onTheNight.size(), 1u);
    EXPECT_EQ(onTheNight[0].activities, (std::vector<WorkActivity>{activity(10, tokyo(11, 2), "git:a")}));
}

TEST_F(SessionRecordQueriesTest, insertingTwiceFailsAndKeepsTheFirstRow) {
    const auto record = freeForm(1, Date(0), Date(60), std::nullopt, "first");
    database().startRecord(record);
    auto changed = record;
    changed.taskTitle = "second";
    // A second insert with the same id throws, and the stored row keeps its first title.
    EXPECT_THROW(database().startRecord(changed), SQLite::Exception);
    EXPECT_THAT(database().getRecords(std::nullopt), ElementsAre(record));
}

TEST_F(SessionRecordQueriesTest, endRecordSetsTheEndAndIgnoresUnknownSessions) {
    database().startRecord(freeForm(1, Date(0), std::nullopt));
    database().endRecord(Uuid::fromInt(1), Date(90.25));
    // Ending an id that has no row does not throw and changes nothing.
    EXPECT_NO_THROW(database().endRecord(Uuid::fromInt(2), Date(90)));
    const auto records = database().getRecords(std::nullopt);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].endTime, Date(90.25));
}

TEST_F(SessionRecordQueriesTest, rowsAnotherProgramBrokeAreSkippedOrReadLenientlyAndLeftAlone) {
    database();
    const Date day = berlin(2024, 5, 2, 12);
    {
        // Another program rebuilt the table without its constraints and wrote odd values.
        auto connection = raw();
        // The table is recreated with untyped columns and no constraints, so any value can be
        // stored.
        connection.exec("DROP TABLE session_record");
        connection.exec("CREATE TABLE session_record (id, taskID, taskTitle, startTime, endTime, sessionType, "
                        "activities)");
        // Rows with the ids ending in 3 to 6 have a start or an end that cannot be read as a date
        // ('yesterday', an integer, NULL, 'later') and are skipped. The other three rows are read:
        // NULL text fields become defaults, and the NULL id becomes a fresh one.
        connection.exec(
            "INSERT INTO session_record VALUES "
            "('00000000-0000-0000-0000-000000000001', NULL, NULL, '2024-05-02 08:00:00.000', NULL, NULL, NULL),"
            "('00000000-0000-0000-0000-000000000002', 42, X'6361FF', '2024-05-02 09:00:00', "
            "  '2024-05-02T09:30:00', 7, X'00'),"
            "('00000000-0000-0000-0000-000000000003', NULL, 't', 'yesterday', NULL, '\"freeForm\"', '[]'),"
            "('00000000-0000-0000-0000-000000000004', NULL, 't', 1714636800, NULL, '\"freeForm\"', '[]'),"
            "('00000000-0000-0000-0000-000000000005', NULL, 't', NULL, NULL, '\"freeForm\"', '[]'),"
            "('00000000-0000-0000-0000-000000000006', NULL, 't', '2024-05-02 10:00:00.000', 'later', "
            "  '\"freeForm\"', '[]'),"
            "(NULL, NULL, 't', '2024-05-02 11:00:00.000', '2024-05-02 11:30:00.000', '\"freeForm\"', '[]')");
    }
    const auto before = dumpRows();
    now = day;
    const auto records = database().getRecords(std::nullopt);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, Uuid::fromInt(1000));  // the NULL id, given a fresh one
    // The blob title is read as text with its invalid byte replaced.
    EXPECT_EQ(records[1].taskTitle, "ca\xef\xbf\xbd");
    EXPECT_FALSE(records[1].taskID);
    // Dates without milliseconds or with a "T" separator still parse: 09:00 to 09:30 gives 1800
    // seconds.
    EXPECT_EQ(records[1].endTime, records[1].startTime + 1800);
    EXPECT_EQ(records[2].taskTitle, "");
    EXPECT_TRUE(records[2].sessionType.isFreeForm());
    EXPECT_EQ(database().getDailySummaries(DateRange{berlin(2024, 5, 2), berlin(2024, 5, 3)}).size(), 1u);
    // Skipped rows cannot receive activities, so zero are added.
    EXPECT_EQ(database().addActivities(Uuid::fromInt(3), {activity(1, day, "s1")}), 0);
    EXPECT_EQ(database().addActivities(Uuid::fromInt(6), {activity(1, day, "s1")}), 0);
    // Reading and the failed additions left every stored row exactly as it was.
    EXPECT_EQ(dumpRows(), before);
}

}  // namespace
}  // namespace tavlen::testing
