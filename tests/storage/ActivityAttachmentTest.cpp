/*
 * Tests how the session database attaches activities. addActivities adds them to one named
 * session. addActivitiesToDate hands each activity of a day to a session that covers its time, or
 * else makes a new fifteen-minute session for it. A second fixture tests getDailySummaries, which
 * groups records under the local day they start in and sums minutes per task. Both fixtures build
 * times from one Berlin day and set the fixture's now before querying.
 */
#include "SessionDatabaseFixture.h"

#include "base/DateFormat.h"

#include <gmock/gmock.h>

#include <map>
#include <utility>
#include <vector>

namespace tavlen::testing {
namespace {

using ::testing::ElementsAre;

class ActivityAttachmentTest : public SessionDatabaseFixture {
protected:
    // Looks the record up in the full list from getRecords. A missing id fails the test and
    // returns an empty record, so the caller's checks fail as well.
    SessionRecord stored(const Uuid& id) {
        for (const auto& record : database().getRecords(std::nullopt)) {
            if (record.id == id) return record;
        }
        ADD_FAILURE() << "no session " << id.toString();
        return {};
    }
    // Source identifiers in stored order, which is the order the tests compare.
    static std::vector<std::string> sourcesOf(const SessionRecord& record) {
        std::vector<std::string> sources;
        for (const auto& a : record.activities) sources.push_back(a.sourceIdentifier);
        return sources;
    }
    const Date day = berlin(2024, 5, 14);
    // Hours and minutes are added as seconds to the day start, so at(-1) is 23:00 the evening
    // before and at(24) is 24 hours later.
    Date at(int hour, int minute = 0) const { return day + hour * 3600.0 + minute * 60.0; }
};

TEST_F(ActivityAttachmentTest, addActivitiesSkipsSourcesTheSessionHolds) {
    auto session = freeForm(1, at(10), at(11));
    session.activities = {activity(10, at(10, 5), "git:a")};
    database().startRecord(session);

    // git:a is already on the session, so only git:b is added and the count is 1.
    EXPECT_EQ(database().addActivities(session.id, {activity(11, at(10, 6), "git:a"), activity(12, at(10, 7), "git:b")}),
              1);
    EXPECT_THAT(sourcesOf(stored(session.id)), ElementsAre("git:a", "git:b"));
    const auto before = dumpRows();
    // Repeating the same call adds nothing and leaves every row unchanged.
    EXPECT_EQ(database().addActivities(session.id, {activity(11, at(10, 6), "git:a"), activity(12, at(10, 7), "git:b")}),
              0);
    EXPECT_EQ(dumpRows(), before);
    // Two new activities from one source are both kept: the set is taken before the list.
    EXPECT_EQ(database().addActivities(session.id, {activity(13, at(10, 8), "git:c"), activity(14, at(10, 9), "git:c")}),
              2);
    // An unknown session id adds nothing and creates no session, so the table still holds one row.
    EXPECT_EQ(database().addActivities(Uuid::fromInt(99), {activity(15, at(10), "git:d")}), 0);
    EXPECT_EQ(dumpRows().size(), 1u);
}

TEST_F(ActivityAttachmentTest, addActivitiesToDateGivesEachActivityItsCoveringSession) {
    now = at(23);
    const auto morning = freeForm(1, at(10), at(11));
    const auto overlapping = freeForm(2, at(10, 30), at(12));
    const auto fromYesterday = freeForm(3, at(-1), at(0));  // ends exactly at the day start
    const auto tomorrow = freeForm(4, at(24), at(25));      // starts exactly at the day end
    // overlapping is stored first, yet the activity at 10:45, which both cover, goes to morning,
    // the session that starts earlier.
    for (const auto& s : {overlapping, morning, fromYesterday, tomorrow}) database().startRecord(s);

    const auto added = database().addActivitiesToDate(
        at(15), {activity(20, at(10), "exactly at the start"), activity(21, at(11), "exactly at the end"),
                 activity(22, at(10, 45), "covered by two"), activity(23, at(0), "midnight"),
                 activity(24, at(13), "uncovered"), activity(25, at(24), "at the day end")});
    // All six are added: three go to morning, one to fromYesterday, and two get new sessions of
    // their own.
    EXPECT_EQ(added, 6);
    // Both ends of a session count as covering, so the activities at 10:00 and 11:00 belong to
    // morning.
    EXPECT_THAT(sourcesOf(stored(morning.id)), ElementsAre("exactly at the start", "exactly at the end", "covered by two"));
    EXPECT_THAT(sourcesOf(stored(overlapping.id)), ElementsAre());
    // fromYesterday ends exactly at midnight and still takes the activity at midnight, because a
    // session's end covers.
    EXPECT_THAT(sourcesOf(stored(fromYesterday.id)), ElementsAre("midnight"));
    EXPECT_THAT(sourcesOf(stored(tomorrow.id)), ElementsAre());
    // The uncovered activity at 13:00 gets new session 1000. It has no task, lasts 15 minutes, is
    // free-form, and holds only that activity.
    const auto created = stored(Uuid::fromInt(1000));
    EXPECT_EQ(created, (SessionRecord{.id = Uuid::fromInt(1000),
                                      .taskID = std::nullopt,
                                      .taskTitle = "Commit",
                                      .startTime = at(13),
                                      .endTime = at(13, 15),
                                      .sessionType = SessionType::freeForm(),
                                      .activities = {activity(24, at(13), "uncovered")}}));
    // The session type is stored as JSON text with its quotes.
    EXPECT_EQ(column(created.id, "sessionType"), "\"freeForm\"");
    // The session starting exactly at the day end is no candidate.
    EXPECT_EQ(stored(Uuid::fromInt(1001)).startTime, at(24));
}

TEST_F(ActivityAttachmentTest, knownSourcesAnywhereInTheDayAreSkippedAndUncoveredOnesGetSessionsOfTheirOwn) {
    now = at(23);
    auto session = freeForm(1, at(8), at(9));
    session.activities = {activity(10, at(8), "known")};
    database().startRecord(session);
    // Any time in the day, here 01:00, picks the same day. known is skipped even though its
    // session at 8:00 does not cover 12:00, because the source is already known somewhere in the
    // day.
    const auto added = database().addActivitiesToDate(
        at(1), {activity(20, at(12), "known"), activity(21, at(12), "new", "First"),
                activity(22, at(12, 5), "new", "Second")});
    // The two new activities share a source but are not merged; each gets a session of its own.
    EXPECT_EQ(added, 2);
    const auto records = database().getRecords(std::nullopt);
    // Records come back latest start first, so Second comes before First, and each new session is
    // 15 minutes long.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].taskTitle, "Second");
    EXPECT_EQ(records[0].startTime, at(12, 5));
    EXPECT_EQ(records[0].endTime, at(12, 20));
    EXPECT_EQ(records[1].taskTitle, "First");
    EXPECT_EQ(records[1].endTime, at(12, 15));
}

TEST_F(ActivityAttachmentTest, aRunningSessionCoversUpToTheCurrentTime) {
    now = at(10);
    const auto running = freeForm(1, at(9), std::nullopt);
    database().startRecord(running);
    // now is 10:00, so the running session covers 9:30 but not 10:30. The 10:30 activity gets new
    // session 1000, which starts at its time.
    EXPECT_EQ(database().addActivitiesToDate(at(10), {activity(20, at(9, 30), "a"), activity(21, at(10, 30), "b")}), 2);
    EXPECT_THAT(sourcesOf(stored(running.id)), ElementsAre("a"));
    EXPECT_EQ(stored(Uuid::fromInt(1000)).startTime, at(10, 30));
}

TEST_F(ActivityAttachmentTest, aFailingCallLeavesNothingBehind) {
    now = at(23);
    database().startRecord(freeForm(1, at(10), at(11)));
    // The identifier the call would give its new session is taken already.
    database().startRecord(freeForm(1000, at(20), at(21)));
    const auto before = dumpRows();
    // The covered activity would be attached before the clash on id 1000 throws. The unchanged
    // rows show that this attachment is undone as well.
    EXPECT_THROW(database().addActivitiesToDate(at(10), {activity(20, at(10, 30), "covered"),
                                                          activity(21, at(13), "uncovered")}),
                 SQLite::Exception);
    EXPECT_EQ(dumpRows(), before);
}

TEST_F(ActivityAttachmentTest, invalidUtf8InAnActivityDoesNotWipeTheSessionsActivities) {
    auto session = freeForm(1, at(10), at(11));
    session.activities = {activity(10, at(10), "earlier")};
    database().startRecord(session);
    // The title's byte that is not valid UTF-8 is stored as a replacement character, and the
    // earlier activity is kept.
    EXPECT_EQ(database().addActivities(session.id, {activity(11, at(10), "latin1", "caf\xe9")}), 1);
    const auto record = stored(session.id);
    ASSERT_EQ(record.activities.size(), 2u);
    EXPECT_EQ(record.activities[1].title, "caf\xef\xbf\xbd");
}

class DailySummaryTest : public SessionDatabaseFixture {
protected:
    const Date day = berlin(2024, 5, 14);
    const Uuid taskA = Uuid::fromInt(0xA);
    const Uuid taskB = Uuid::fromInt(0xB);
};

TEST_F(DailySummaryTest, linesPerTaskWithTotals) {
    now = day + 86400;
    database().startRecord(pomodoro(1, day + 9 * 3600, 25, taskA, "A early"));
    auto stoppedEarly = pomodoro(2, day + 10 * 3600, 25, taskA, "A late");
    stoppedEarly.endTime = stoppedEarly.startTime + 300;  // counts its 25 minutes all the same
    database().startRecord(stoppedEarly);
    database().startRecord(freeForm(3, day + 11 * 3600, day + 11 * 3600 + 2400, taskB, "B"));
    database().startRecord(freeForm(4, day + 12 * 3600, day + 12 * 3600 + 20, std::nullopt, "loose"));

    // getDailySummaries returns a map from each local day start to its summary; this range runs
    // from the day start to the day's last second.
    const auto summaries = database().getDailySummaries(DateRange{day, day + 86399});
    ASSERT_EQ(summaries.size(), 1u);
    const auto& summary = summaries.at(day);
    EXPECT_EQ(summary.date, day);
    // Total: 25 + 25 + 40 + 1 = 91. The 20-second loose session counts as one minute.
    EXPECT_EQ(summary.totalFocusMinutes, 91);
    EXPECT_EQ(summary.totalSessions, 4);
    ASSERT_EQ(summary.taskSummaries.size(), 3u);
    // Lines run from the largest total down. taskA's line carries the title of its earlier record.
    EXPECT_EQ(summary.taskSummaries[0], (TaskSessionSummary{taskA, "A early", 50, 2}));
    EXPECT_EQ(summary.taskSummaries[1], (TaskSessionSummary{taskB, "B", 40, 1}));
    EXPECT_EQ(summary.taskSummaries[2].taskTitle, "loose");
    EXPECT_EQ(summary.taskSummaries[2].totalMinutes, 1);
    // The record without a task still gets a line, under an id that belongs to neither task.
    EXPECT_NE(summary.taskSummaries[2].taskID, taskA);
    EXPECT_NE(summary.taskSummaries[2].taskID, taskB);
}

TEST_F(DailySummaryTest, recordsAreGroupedUnderTheDayTheyStarted) {
    now = day + 86400;
    const Date dayBefore = berlin(2024, 5, 13);
    // This record starts before midnight, so it is grouped under the day before with its full 60
    // minutes, even though the range names only the later day.
    database().startRecord(freeForm(1, day - 1800, day + 1800, taskA));  // across midnight
    database().startRecord(freeForm(2, day + 3600, std::nullopt, std::nullopt));  // running until now
    const auto summaries = database().getDailySummaries(DateRange{day, day + 86399});
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries.at(dayBefore).totalFocusMinutes, 60);
    EXPECT_EQ(summaries.at(dayBefore).date, dayBefore);
    // The running record counts up to now: 23 hours, from 01:00 to the next midnight.
    EXPECT_EQ(summaries.at(day).totalFocusMinutes, 23 * 60);
}

TEST_F(DailySummaryTest, equalTotalsKeepTheOrderOfTheirLatestRecord) {
    now = day + 86400;
    database().startRecord(pomodoro(1, day + 9 * 3600, 25, taskA, "A"));
    database().startRecord(pomodoro(2, day + 10 * 3600, 25, taskB, "B"));
    // Repeated queries check that the order is stable. B's latest record is later, so B leads when
    // the totals are equal.
    for (int repeat = 0; repeat < 5; ++repeat) {
        const auto lines = database().getDailySummaries(DateRange{day, day + 86399}).at(day).taskSummaries;
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].taskID, taskB);
        EXPECT_EQ(lines[1].taskID, taskA);
    }
}

TEST_F(DailySummaryTest, minutesBeyond64BitsSaturate) {
    now = day + 86400;
    // One pomodoro of int64-max minutes plus another 25 would go past the limit; the day total and
    // taskA's line stop at the maximum instead.
    const auto huge = std::numeric_limits<std::int64_t>::max();
    database().startRecord(pomodoro(1, day + 3600, huge, taskA));
    database().startRecord(pomodoro(2, day + 7200, 25, taskA));
    database().startRecord(freeForm(3, day + 9000, Date(1e300), taskB));
    const auto summary = database().getDailySummaries(DateRange{day, day + 86399}).at(day);
    EXPECT_EQ(summary.totalFocusMinutes, huge);
    EXPECT_EQ(summary.taskSummaries[0], (TaskSessionSummary{taskA, "Focus", huge, 2}));
}

TEST_F(DailySummaryTest, oddRowsCountAsTheRecordsReadThem) {
    now = day + 86400;
    // Opening the database first creates the table that the raw rows are inserted into.
    database();
    {
        // Rows are written through a raw connection to get values the normal API does not write.
        // The block ends that connection's scope before the summaries are read.
        auto connection = raw();
        const auto at = [&](int hour) { return "'" + DateFormat::databaseText(day + hour * 3600.0) + "'"; };
        const auto task = [](std::uint64_t id) { return "'" + Uuid::fromInt(id).toString() + "'"; };
        connection.exec(
            "INSERT INTO session_record VALUES "
            // The same task in lower case, a title that is not UTF-8, no id at all.
            "(NULL, " + task(0xA) + ", X'6361FF', " + at(8) + ", " + at(9) + ", '\"freeForm\"', '[]'),"
            "('x', lower(" + task(0xA) + "), 'A', " + at(10) + ", " + at(11) + ", '\"freeForm\"', 'not json'),"
            // A task text that is no UUID: a line of its own, as a record without a task.
            "('y', 'no-task', 'Loose', " + at(12) + ", " + at(13) + ", '\"freeForm\"', '[]'),"
            // A broken session type naming a pomodoro counts its 25 minutes, an empty one is free-form.
            "('z', " + task(0xB) + ", 'B', " + at(14) + ", " + at(16) + ", '{\"pomodoro\":', '[]'),"
            "('w', " + task(0xB) + ", 7, " + at(17) + ", " + at(18) + ", '', '[]'),"
            // Unreadable times: skipped.
            "('v', " + task(0xB) + ", 'B', 'yesterday', NULL, '\"freeForm\"', '[]'),"
            "('u', " + task(0xB) + ", 'B', " + at(19) + ", 42, '\"freeForm\"', '[]')");
    }
    const auto summaries = database().getDailySummaries(DateRange{day, day + 86399});
    ASSERT_EQ(summaries.size(), 1u);
    const auto& summary = summaries.at(day);
    // Five of the seven rows count; the two with unreadable times are skipped.
    EXPECT_EQ(summary.totalSessions, 5);
    ASSERT_EQ(summary.taskSummaries.size(), 3u);
    // The upper-case and lower-case ids form one taskA line of 60 + 60 minutes. Its title comes
    // from the first row, with a replacement character for the bad byte.
    EXPECT_EQ(summary.taskSummaries[0], (TaskSessionSummary{taskA, "ca\xef\xbf\xbd", 120, 2}));
    // taskB gets 25 minutes from the broken pomodoro type plus 60 from the empty free-form type,
    // and its title is B rather than the integer 7.
    EXPECT_EQ(summary.taskSummaries[1], (TaskSessionSummary{taskB, "B", 85, 2}));
    EXPECT_EQ(summary.taskSummaries[2].taskTitle, "Loose");
    EXPECT_EQ(summary.taskSummaries[2].totalMinutes, 60);
}

TEST_F(DailySummaryTest, daysFollowLocalMidnightsAcrossOffsetChanges) {
    struct Case {
        const char* zone;
        std::vector<std::pair<int, double>> starts;  // (local day of the month, seconds from its first instant)
        int year;
        unsigned month;
    };
    const Case cases[] = {
        // Berlin: the 23-hour and the 25-hour day, at their first and last instants and across the change.
        {"Europe/Berlin", {{30, 0}, {30, 2 * 3600}, {30, 23 * 3600 - 0.001}, {31, 0}, {29, 86399.999}}, 2025, 3},
        {"Europe/Berlin", {{26, 0}, {26, 3 * 3600}, {26, 25 * 3600 - 0.001}, {27, 0}}, 2025, 10},
        // Havana changes at midnight: the 10th begins at 01:00, the 3rd of November has two midnights.
        {"America/Havana", {{9, 86399.999}, {10, 0}, {10, 23 * 3600 - 0.001}, {11, 0}}, 2024, 3},
        {"America/Havana", {{2, 86399.999}, {3, 0}, {3, 1800}, {3, 3600 + 1800}, {3, 25 * 3600 - 0.001}, {4, 0}}, 2024, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const auto calendar = *LocalCalendar::named(c.zone);
        // Each zone gets its own user calendar and a new database in a temporary folder, so no
        // records from another zone are counted.
        userCalendar = calendar;
        TempDir zoneFolder;
        auto db = AppDatabase::open(zoneFolder.path());
        // now is the first of the following month, so the range reaches every start in the case.
        now = calendar.date(c.year, c.month + 1, 1).value();
        std::map<Date, std::int64_t> expected;
        std::uint64_t id = 1;
        for (const auto& [dayOfMonth, offset] : c.starts) {
            // The day start is found from noon of that day. Noon exists even where midnight is
            // skipped, as on the Havana 10th.
            const Date dayStart = calendar.startOfDay(calendar.date(c.year, c.month, dayOfMonth, 12).value());
            // Each record is a 10-minute pomodoro with a task of its own, and only the session
            // count per day is compared.
            db->startRecord(pomodoro(id, dayStart + offset, 10, Uuid::fromInt(id)));
            ++id;
            // One session is expected per start, under the local day start it falls in. For
            // example, 23 hours minus 1 ms after the Berlin 30th begins is still the 30th, because
            // that day is 23 hours long.
            expected[dayStart] += 1;
        }
        std::map<Date, std::int64_t> counted;
        const Date first = calendar.date(c.year, c.month, 1).value();
        for (const auto& [date, summary] : db->getDailySummaries(DateRange{first, now})) {
            EXPECT_EQ(summary.date, date);
            counted[date] = summary.totalSessions;
        }
        EXPECT_EQ(counted, expected);
    }
}

}  // namespace
}  // namespace tavlen::testing
