/*
 * Checks which tasks TasksOfDay::selected picks for one day under each combination of its options.
 * Titles are compared in the order the tasks are stored.
 */
#include "model/TasksOfDay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlen {
namespace {

using DayBy = TasksOfDay::DayBy;

// Day 100 in seconds, with end one day later. The expected lists show that the day includes start
// ("done at midnight") but not end ("done next day").
const Date start(86400 * 100);
const Date end = start + 86400;

// obsidianPath defaults to none. Passing any string makes the optional present, which is what the
// "linked" task relies on.
TavlenTask task(const std::string& title, TaskStatus status, std::optional<Date> completedAt, const std::string& notes,
                std::optional<std::string> obsidianPath = std::nullopt) {
    TavlenTask t;
    t.title = title;
    t.status = status;
    t.completedAt = completedAt;
    t.notes = notes;
    t.obsidianPath = std::move(obsidianPath);
    return t;
}

// The options read: include completed tasks, include in-progress tasks, the DayBy rule, and
// whether a linked task counts every day. The fourth flag is set only in the status cases, and
// "not started, linked" appears only when it is set.
TEST(TasksOfDay, SelectsInStoredOrderByTheSidesRule) {
    const std::vector<TavlenTask> tasks = {
        task("done", TaskStatus::completed, start + 3600, ""),
        task("done before, notes", TaskStatus::completed, start - 1, "n"),
        task("done undated, notes", TaskStatus::completed, std::nullopt, "n"),
        task("working, notes", TaskStatus::inProgress, std::nullopt, "n"),
        task("working", TaskStatus::inProgress, std::nullopt, ""),
        // Completion times left on tasks that were reopened.
        task("reopened that day", TaskStatus::inProgress, start + 60, ""),
        task("reopened before, notes", TaskStatus::inProgress, start - 60, "n"),
        task("not started, notes", TaskStatus::notStarted, std::nullopt, "n"),
        task("not started, linked", TaskStatus::notStarted, std::nullopt, "", ""),
        task("done next day", TaskStatus::completed, end, ""),
        task("done at midnight", TaskStatus::completed, start, ""),
    };
    const struct {
        const char* what;
        TasksOfDay::Options options;
        std::vector<std::string> titles;
    } cases[] = {
        {"by completion time",
         {true, true, DayBy::completionTime, false},
         {"done", "done undated, notes", "working, notes", "reopened that day", "done at midnight"}},
        {"by completion time, not completed",
         {false, true, DayBy::completionTime, false},
         {"working, notes", "reopened that day"}},
        {"by completion time, not in progress",
         {true, false, DayBy::completionTime, false},
         {"done", "done undated, notes", "done at midnight"}},
        {"by status, linked every day",
         {true, true, DayBy::status, true},
         {"done", "working, notes", "reopened before, notes", "not started, linked", "done at midnight"}},
        {"by status, not completed",
         {false, true, DayBy::status, true},
         {"working, notes", "reopened before, notes", "not started, linked"}},
        {"by status, neither flag", {false, false, DayBy::status, true}, {"not started, linked"}},
        {"by status, links not special",
         {true, true, DayBy::status, false},
         {"done", "working, notes", "reopened before, notes", "done at midnight"}},
    };
    // By completion time, a completion stamp inside the day picks even a reopened task. By status,
    // "reopened before, notes" is picked, while "reopened that day", which has no notes, is not.
    for (const auto& c : cases) {
        std::vector<std::string> titles;
        for (const auto* t : TasksOfDay::selected(tasks, start, end, c.options)) titles.push_back(t->title);
        EXPECT_EQ(titles, c.titles) << c.what;
    }
}

}  // namespace
}  // namespace tavlen
