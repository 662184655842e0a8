#include "SessionDatabaseFixture.h"

#include "base/DateFormat.h"
#include "storage/SessionOverlap.h"

#include <gmock/gmock.h>

#include <set>
#include <string>
#include <vector>

namespace tavlen::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr double secondsPerDay = 86400;

class SessionOverlapTest : public SessionDatabaseFixture {
protected:
    static Date utc(int year, unsigned month, unsigned dayOfMonth, int hour = 0, int minute = 0) {
        return *LocalCalendar::utc().date(year, month, dayOfMonth, hour, minute);
    }

    // A row as another program may write it: date texts of any form the reads accept.
    void insertRaw(std::uint64_t id, const std::string& startTime, const std::optional<std::string>& endTime) {
        auto connection = raw();
        SQLite::Statement insert(connection,
                                 "INSERT INTO session_record (id, taskTitle, startTime, endTime, sessionType) "
                                 "VALUES (?, 'Work', ?, ?, '\"freeForm\"')");
        insert.bind(1, Uuid::fromInt(id).toString());
        insert.bind(2, startTime);
        if (endTime) {
            insert.bind(3, *endTime);
        } else {
            insert.bind(3);
        }
        insert.exec();
    }

    // Every range with a bound at, or a millisecond beside, a start or an end of a stored
    // session, of no length, a day and a week: the ids getRecords finds, and those of the
    // same query with the start bounded from above only, latest start first.
    void expectTheUnboundedQuerysSessions(const char* stage) {
        SCOPED_TRACE(stage);
        auto connection = raw();
        std::set<double> edges;
        SQLite::Statement times(connection, "SELECT startTime, endTime FROM session_record");
        while (times.executeStep()) {
            for (const int column : {0, 1}) {
                if (const auto date = DateFormat::parseDatabaseText(times.getColumn(column).getString())) {
                    edges.insert(date->secondsSinceReferenceDate());
                }
            }
        }
        SQLite::Statement unbounded(connection,
                                    "SELECT id FROM session_record WHERE startTime <= ? "
                                    "AND (endTime >= ? OR endTime IS NULL) ORDER BY startTime DESC");
        for (const double edge : edges) {
            for (const double beside : {-0.001, 0.0, 0.001}) {
                const Date at(edge + beside);
                for (const double length : {0.0, secondsPerDay, 7 * secondsPerDay}) {
                    for (const DateRange range : {DateRange{at, at + length}, DateRange{at - length, at}}) {
                        unbounded.reset();
                        unbounded.bind(1, DateFormat::databaseText(range.upperBound));
                        unbounded.bind(2, DateFormat::databaseText(range.lowerBound));
                        std::vector<std::string> expected;
                        while (unbounded.executeStep()) expected.push_back(unbounded.getColumn(0).getString());
                        std::vector<std::string> found;
                        for (const auto& record : database().getRecords(range)) found.push_back(record.id.toString());
                        ASSERT_EQ(found, expected) << DateFormat::databaseText(range.lowerBound) << " to "
                                                   << DateFormat::databaseText(range.upperBound);
                    }
                }
            }
        }
    }
};

TEST_F(SessionOverlapTest, aRangeFindsWhatTheQueryBoundedFromAboveOnlyFoundAsTheSessionsChange) {
    const Date week = berlin(2024, 5, 6);
    // Short sessions, the longest four hours across a UTC midnight, one a day long from
    // midnight to midnight; two start together.
    database().startRecord(freeForm(1, utc(2024, 3, 10, 21), utc(2024, 3, 11, 1)));
    database().startRecord(freeForm(2, utc(2024, 3, 11, 0, 30), utc(2024, 3, 11, 1)));
    database().startRecord(freeForm(3, utc(2024, 3, 21), utc(2024, 3, 22)));
    database().startRecord(freeForm(4, week - 3600, week));
    database().startRecord(freeForm(5, week + secondsPerDay + 9 * 3600, week + secondsPerDay + 10 * 3600));
    database().startRecord(freeForm(6, week + secondsPerDay + 9 * 3600, week + secondsPerDay + 9.5 * 3600));
    database().startRecord(freeForm(7, week + 7 * secondsPerDay, week + 7 * secondsPerDay + 60));
    // Dates in the shorter forms another program may write, one of them a day long from a
    // date alone, one running since April.
    insertRaw(8, "2024-03-21", "2024-03-22 00:00:00.000");
    insertRaw(9, "2024-05-07", "2024-05-07T10:00:00");
    insertRaw(10, "2024-05-08 08:30", "2024-05-08 09:00:00");
    insertRaw(11, "2024-04-01T12:00:00", std::nullopt);
    expectTheUnboundedQuerysSessions("short sessions");

    // Written through the database once it knows the lengths: a session over a year long;
    // one running, then ended; one made for an activity; a short one made two years long by
    // a later end.
    database().startRecord(freeForm(12, week - 400 * secondsPerDay, week + 3 * secondsPerDay));
    database().startRecord(freeForm(13, week + 2 * secondsPerDay, std::nullopt));
    database().endRecord(Uuid::fromInt(13), week + 30 * secondsPerDay);
    now = week + 40 * secondsPerDay;
    ASSERT_EQ(database().addActivitiesToDate(now, {activity(1, now + 3600, "git:a")}), 1);
    database().endRecord(Uuid::fromInt(5), week + 730 * secondsPerDay);
    expectTheUnboundedQuerysSessions("sessions written through the database");

    // Written by another program: a session of five years, and one running since long ago.
    insertRaw(14, "2019-05-01 00:00:00.000", "2024-05-09 12:00:00.000");
    expectTheUnboundedQuerysSessions("a long session written by another program");
    insertRaw(15, "2015-01-01 00:00:00.000", std::nullopt);
    expectTheUnboundedQuerysSessions("a session another program left running");
}

TEST_F(SessionOverlapTest, theLowestStartIsTheDayOfTheLongestOrEarliestRunningSessionBeforeTheRange) {
    database();
    // The range's lower bound is 22:00 UTC, the day before in UTC.
    const DateRange week{berlin(2024, 5, 6), berlin(2024, 5, 13)};
    const auto lowestDay = [&] {
        auto connection = raw();
        SQLite::Transaction transaction(connection, SQLite::TransactionBehavior::DEFERRED);
        return SessionOverlap().parameters(connection, week)[0];
    };
    EXPECT_EQ(lowestDay(), "2024-05-05");
    insertRaw(1, "2024-05-04 23:30:00.000", "2024-05-05 00:30:00.000");
    EXPECT_EQ(lowestDay(), "2024-05-04");
    insertRaw(2, "2024-04-01 12:00:00.000", std::nullopt);
    EXPECT_EQ(lowestDay(), "2024-04-01");
    insertRaw(3, "2023-01-01 00:00:00.000", "2023-01-01 00:00:00.000");
    insertRaw(4, "2020-01-01 00:00:00.000", "2020-01-02 00:00:00.000");
    EXPECT_EQ(lowestDay(), "2024-04-01");
    insertRaw(5, "2022-01-01 00:00:00.000", "2023-02-05 00:00:00.000");
    EXPECT_EQ(lowestDay(), "2023-04-01");  // 400 days before 2024-05-05
}

TEST_F(SessionOverlapTest, theQueryReadsTheStartIndexBetweenBothBoundsInItsOrder) {
    database();
    auto connection = raw();
    for (const auto upper : {SessionOverlap::Upper::included, SessionOverlap::Upper::excluded}) {
        SQLite::Statement plan(connection, "EXPLAIN QUERY PLAN SELECT id FROM session_record WHERE " +
                                               SessionOverlap::condition(upper) + " ORDER BY startTime DESC");
        std::string details;
        while (plan.executeStep()) details += plan.getColumn(3).getString() + "\n";
        EXPECT_THAT(details, HasSubstr("USING INDEX session_record_startTime (startTime>? AND startTime<?)"));
        EXPECT_THAT(details, Not(HasSubstr("TEMP B-TREE")));
    }
}

}  // namespace
}  // namespace tavlen::testing
