/*
 * Checks that TaskFocusRows folds sessions into one row per task, adds up each row's minutes and
 * session count, and sorts the rows by minutes. session() builds the records and shown() renders
 * the rows, so each case compares a single string.
 */
#include "model/TaskFocusRows.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavlen {
namespace {

// Every session starts at Date(0) and ends minutes × 60 later, so 10 minutes gives an end of
// Date(600).
SessionRecord session(std::optional<Uuid> task, const std::string& title, double minutes) {
    SessionRecord record;
    record.taskID = task;
    record.taskTitle = title;
    record.startTime = Date(0);
    record.endTime = Date(minutes * 60);
    record.sessionType = SessionType::freeForm();
    return record;
}

std::string shown(const std::vector<TaskFocusRows::Row>& rows) {
    std::string text;
    for (const auto& row : rows) {
        // Renders each row as title, minutes/count, then "; ". For example, Report with 25 minutes
        // over 2 sessions reads "Report 25/2; ".
        text += row.title + " " + std::to_string(row.minutes) + "/" + std::to_string(row.count) + "; ";
    }
    return text;
}

TEST(TaskFocusRows, GroupsByTaskSortsByMinutesAndNamesARowAfterTheChosenSession) {
    const auto report = Uuid::fromInt(1);
    const auto mail = Uuid::fromInt(2);
    const std::vector<SessionRecord> sessions = {
        session(report, "Report", 10),
        session(std::nullopt, "Loose", 20),
        session(mail, "Mail", 20),
        session(report, "Report renamed", 15),
        // A second session without a task is a row of its own, title or not.
        session(std::nullopt, "Loose", 5),
    };
    const struct {
        TaskFocusRows::TitleFrom titleFrom;
        std::string rows;
    } cases[] = {
        // Equal minutes keep the order of their first session.
        {TaskFocusRows::TitleFrom::firstAdded, "Report 25/2; Loose 20/1; Mail 20/1; Loose 5/1; "},
        {TaskFocusRows::TitleFrom::lastAdded, "Report renamed 25/2; Loose 20/1; Mail 20/1; Loose 5/1; "},
    };
    // Report's two sessions add 10 and 15 into one row of 25/2. The two title choices differ only
    // in which of Report's titles names that row.
    for (const auto& [titleFrom, expected] : cases) {
        TaskFocusRows rows(titleFrom);
        for (const auto& record : sessions) rows.add(record, Date(0));
        EXPECT_EQ(shown(rows.sorted()), expected);
    }
}

TEST(TaskFocusRows, ARunningSessionCountsToNowAndSumsSaturate) {
    const auto task = Uuid::fromInt(1);
    auto running = session(task, "Running", 0);
    running.endTime = std::nullopt;
    const auto big = std::numeric_limits<std::int64_t>::max();
    auto huge = session(std::nullopt, "Huge", 0);
    huge.sessionType = SessionType::pomodoro(big, BreakType::shortBreak);

    TaskFocusRows rows(TaskFocusRows::TitleFrom::firstAdded);
    // With no end time, each add counts from Date(0) to the given now, which is 30 minutes. The
    // two adds of one task therefore give Running 60/2. The two taskless Huge sessions stay apart,
    // each at the int64 maximum, and sort ahead.
    rows.add(running, Date(30 * 60));
    rows.add(running, Date(30 * 60));
    rows.add(huge, Date(0));
    rows.add(huge, Date(0));
    EXPECT_EQ(shown(rows.sorted()),
              "Huge " + std::to_string(big) + "/1; Huge " + std::to_string(big) + "/1; Running 60/2; ");
}

}  // namespace
}  // namespace tavlen
