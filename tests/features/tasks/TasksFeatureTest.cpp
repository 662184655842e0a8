/*
 * Tests the task list's reducer and the storage behind its state: filter labels, adding, deleting,
 * focusing, completion, progress, editing, archiving and restoring. TaskListTest works on states
 * held in memory. TaskListFilesTest puts a temporary XDG home in place, so a live state reads and
 * writes the real task files there. Each reducer test sends actions to a store with a fixed clock
 * and spells out the expected change; a send without one expects the state to stay as it was. The
 * last test checks that, after a run of actions, the files decode to exactly the state.
 */
#include "base/SharedFile.h"
#include "features/tasks/TasksFixture.h"
#include "storage/TaskFiles.h"
#include "storage/TaskStorageClient.h"

#include <cmath>
#include <limits>

namespace tavlen {
namespace {

using Tasks = TasksFeature;
using testing::TasksFixture;

class TaskListTest : public TasksFixture {};

// The list bound to the real task files, in a temporary home.
class TaskListFilesTest : public TasksFixture {
protected:
    // It lives as long as the test, so every state and tool client in the test finds its files
    // under this home.
    testing::ScopedXdgHome home;
};

TEST(TaskFilterTest, ReadsExactlyItsLabels) {
    struct Case {
        std::string raw;
        std::optional<TaskFilter> filter;
    };
    // Only the exact labels parse: the English name, the empty string and a label with a trailing
    // space give no filter.
    const Case cases[] = {{"すべて", TaskFilter::all},
                          {"進行中", TaskFilter::active},
                          {"完了済み", TaskFilter::completed},
                          {"active", std::nullopt},
                          {"", std::nullopt},
                          {"進行中 ", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(taskFilterFromRaw(c.raw), c.filter) << c.raw;
    // Every filter's label reads back as that same filter.
    for (const auto filter : allTaskFilters()) EXPECT_EQ(taskFilterFromRaw(rawValue(filter)), filter);
}

TEST_F(TaskListFilesTest, AStateBuiltInATestKeepsItsValuesInMemoryOneValuePerFile) {
    {
        Tasks::State state;
        // other is built before the value is set yet sees it, so states made without a source
        // share one value per file in memory.
        const Tasks::State other;
        state.tasks.set(*TaskCollection::fromElements({task(1, "kept in memory")}));
        state.obsidianVaultPath.set("/vault");
        EXPECT_EQ(other.tasks.get(), state.tasks.get());
        EXPECT_EQ(other.obsidianVaultPath.get(), "/vault");
        // Even after flushing, nothing reaches the disk, neither the task file nor the preferences
        // file.
        flushSharedFiles();
        EXPECT_FALSE(std::filesystem::exists(TaskFiles::tasksPath()));
        EXPECT_FALSE(std::filesystem::exists(home.configHome() / "tavlen/preferences.json"));
        // A live state reads the files and so sees none of the in-memory list.
        EXPECT_TRUE(Tasks::State(SharedValueSource::liveValue()).tasks.get().empty());
    }
    // Once nobody holds them, the next state starts afresh: tests do not leak into each other.
    EXPECT_TRUE(Tasks::State().tasks.get().empty());
}

TEST_F(TaskListFilesTest, StartsFromTheFilesAndSharesTheListWithTheToolsClient) {
    Tasks::State state(SharedValueSource::liveValue());
    EXPECT_TRUE(state.tasks.get().empty());
    EXPECT_TRUE(state.archivedTasks.get().empty());
    // The default filter is the active one.
    EXPECT_EQ(rawValue(state.taskFilter), "進行中");
    EXPECT_EQ(state.obsidianVaultPath.get(), "");
    EXPECT_EQ(state.currentFocusedTaskID, std::nullopt);
    EXPECT_EQ(state.pendingSwitch, std::nullopt);

    // A task added through the tools' storage client shows up in the state's list at once.
    TaskStorageClient::liveValue().addTask(task(1, "from a tool"), {});
    EXPECT_EQ(titles(state.tasks.get()), std::vector<std::string>{"from a tool"});
    auto store = storeWith(state, Date());
    // Added from the list with id 0, the new task lands after the tool's task, and the tools'
    // client then reads both.
    store->send(Tasks::AddTask{"from the list", TaskType::todo, ""}, [](auto& s) {
        setTasks(s.tasks, {task(1, "from a tool"), task(0, "from the list")});
    });
    EXPECT_EQ(titles(TaskStorageClient::liveValue().getTasks()),
              (std::vector<std::string>{"from a tool", "from the list"}));
}

TEST_F(TaskListTest, AddingAndDeletingKeepTheOrderAndTheFocusRule) {
    auto store = storeWith(stateWith({}), Date());
    // New tasks take fresh identifiers (the test's count up from 0) and start untouched.
    auto written = task(0, "Write");
    written.notes = "first notes";
    auto notToDo = task(1, "Write");
    notToDo.type = TaskType::notTodo;
    store->send(Tasks::AddTask{"Write", TaskType::todo, "first notes"}, [&](auto& s) { setTasks(s.tasks, {written}); });
    // A second task with the same title is still added, as a task of its own.
    store->send(Tasks::AddTask{"Write", TaskType::notTodo, ""}, [&](auto& s) {
        setTasks(s.tasks, {written, notToDo});
    });

    const auto first = written.id;
    store->send(Tasks::SetFocusedTask{first}, [&](auto& s) { s.currentFocusedTaskID = first; });
    // Another task: the focus stays.
    store->send(Tasks::DeleteTask{notToDo.id}, [&](auto& s) { setTasks(s.tasks, {written}); });
    // An unknown id deletes nothing.
    store->send(Tasks::DeleteTask{Uuid::fromInt(99)});
    // Deleting the focused task also clears the focus.
    store->send(Tasks::DeleteTask{first}, [](auto& s) {
        s.currentFocusedTaskID.reset();
        setTasks(s.tasks, {});
    });

    // The focus is not checked against the list.
    store->send(Tasks::SetFocusedTask{Uuid::fromInt(42)}, [](auto& s) { s.currentFocusedTaskID = Uuid::fromInt(42); });
    store->send(Tasks::SetFocusedTask{std::nullopt}, [](auto& s) { s.currentFocusedTaskID.reset(); });
    store->send(Tasks::SetFilter{TaskFilter::completed}, [](auto& s) { s.taskFilter = TaskFilter::completed; });
}

TEST_F(TaskListTest, TogglingCompletesWithTheTimeAndReopensAsInProgress) {
    // The quarter second is kept in the completion time.
    const Date now = berlin(2025, 3, 14, 9, 5) + 0.25;
    auto a = task(1, "a");
    a.notes = "kept";
    a.customFocusDurationMin = 40;
    auto store = storeWith(stateWith({task(0, "before"), a, task(2, "after")}), now);

    auto completed = a;
    completed.status = TaskStatus::completed;
    completed.progress = 1;
    completed.completedAt = now;
    // Completing sets progress to 1 and stamps now, while the notes, the focus duration and the
    // place in the list stay.
    store->send(Tasks::ToggleTaskCompletion{a.id}, [&](auto& s) { edit(s.tasks, 1, [&](auto& t) { t = completed; }); });

    auto reopened = a;
    reopened.status = TaskStatus::inProgress;
    // Reopening clears the completion time; apart from the status, every field is again as it was
    // in a.
    store->send(Tasks::ToggleTaskCompletion{a.id}, [&](auto& s) { edit(s.tasks, 1, [&](auto& t) { t = reopened; }); });
    // An unknown id toggles nothing.
    store->send(Tasks::ToggleTaskCompletion{Uuid::fromInt(99)});
}

TEST_F(TaskListTest, ProgressIsStoredAsGivenAndDecidesTheStatusAndCompletionTime) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Date now = berlin(2025, 3, 14, 9, 5);
    const Date earlier(500);
    struct Case {
        TaskStatus from;
        double progress;
        double storedProgress;
        TaskStatus status;
        std::optional<Date> completedAt;
    };
    // Progress of 1 or more completes, 0 or less means not started, and anything between means in
    // progress; the number is kept as given, even 1.5 or -0.2. Becoming completed stamps now,
    // staying completed keeps the earlier time, and leaving that status clears it.
    const Case cases[] = {
        {TaskStatus::notStarted, 1.0, 1.0, TaskStatus::completed, now},
        {TaskStatus::inProgress, 0.0, 0.0, TaskStatus::notStarted, std::nullopt},
        {TaskStatus::notStarted, 0.3, 0.3, TaskStatus::inProgress, std::nullopt},
        {TaskStatus::notStarted, 1.5, 1.5, TaskStatus::completed, now},
        {TaskStatus::completed, 0.5, 0.5, TaskStatus::inProgress, std::nullopt},
        {TaskStatus::completed, 1.0, 1.0, TaskStatus::completed, earlier},
        {TaskStatus::inProgress, -0.2, -0.2, TaskStatus::notStarted, std::nullopt},
        // A number the task file cannot hold leaves the task as it was.
        {TaskStatus::completed, nan, 0.4, TaskStatus::completed, earlier},
        {TaskStatus::inProgress, infinity, 0.4, TaskStatus::inProgress, std::nullopt},
    };
    for (const auto& c : cases) {
        auto t = task(1, "t");
        t.status = c.from;
        // Every case starts from 0.4, so an ignored NaN or infinity shows up as 0.4 stored.
        t.progress = 0.4;
        if (c.from == TaskStatus::completed) t.completedAt = earlier;
        SCOPED_TRACE(c.progress);
        auto store = storeWith(stateWith({t}), now);
        store->send(Tasks::UpdateProgress{t.id, c.progress}, [&](auto& s) {
            edit(s.tasks, 1, [&](auto& changed) {
                changed.progress = c.storedProgress;
                changed.status = c.status;
                changed.completedAt = c.completedAt;
            });
        });
    }
}

TEST_F(TaskListTest, EditingChangesTheTaskInItsPlaceAndAsksForAWriteBackOnlyWhenLinked) {
    auto linked = task(1, "linked");
    linked.obsidianPath = "Projects/linked.md";
    auto store = storeWith(stateWith({task(0, "first"), linked, task(2, "last")}, {}, "/vault"), Date());

    // Unchanged text still writes back.
    store->send(Tasks::UpdateTask{linked.id, "linked", ""});
    store->receive(Tasks::WriteToObsidian{linked.id});
    store->receive(Tasks::ObsidianWriteSucceeded{linked.id, ""},
                   [](auto& s) { edit(s.tasks, 1, [](auto& t) { t.obsidianLastKnownContent = ""; }); });

    // An unlinked task is edited in its place in the middle of the list, with no write-back.
    store->send(Tasks::UpdateTask{Uuid::fromInt(2), "renamed", "notes"}, [](auto& s) {
        edit(s.tasks, 2, [](auto& t) {
            t.title = "renamed";
            t.notes = "notes";
        });
    });
    store->send(Tasks::UpdateTaskFocusDuration{Uuid::fromInt(2), 45},
                [](auto& s) { edit(s.tasks, 2, [](auto& t) { t.customFocusDurationMin = 45; }); });
    store->send(Tasks::UpdateTaskFocusDuration{Uuid::fromInt(2), std::nullopt},
                [](auto& s) { edit(s.tasks, 2, [](auto& t) { t.customFocusDurationMin.reset(); }); });

    // No write-back: an unlinked task, no vault, or a task the list does not hold.
    auto state = stateWith({task(0, "first"), linked}, {}, "/vault");
    EXPECT_TRUE(reduced(state, Tasks::UpdateTask{Uuid::fromInt(0), "x", "y"}).isNone());
    EXPECT_TRUE(reduced(state, Tasks::UpdateTask{Uuid::fromInt(9), "x", "y"}).isNone());
    // An unknown id adds nothing to the list.
    EXPECT_EQ(state.tasks.get().size(), 2u);
    state.obsidianVaultPath.set("");
    EXPECT_TRUE(reduced(state, Tasks::UpdateTask{linked.id, "x", "y"}).isNone());
    // reduced changes the state in place, so the edit is applied even when having no vault turns
    // off the write-back.
    EXPECT_EQ(state.tasks.get()[1].notes, "y");
}

TEST_F(TaskListTest, ArchivingMovesCompletedTasksOlderThanSevenCalendarDaysInTheirOrder) {
    // Summer time began the day before yesterday: seven calendar days are 167 hours here.
    const Date now = berlin(2025, 3, 31, 12);
    const auto calendar = LocalCalendar::current();
    const Date cutoff = calendar.addingDays(now, -7);
    // This is one hour short of seven days of 86400 seconds, because the clocks went forward
    // inside the span.
    ASSERT_EQ(now - cutoff, 7 * 86400 - 3600);
    const auto completedAt = [](std::uint64_t n, const std::string& title, std::optional<Date> when,
                                TaskStatus status = TaskStatus::completed) {
        auto t = task(n, title);
        t.status = status;
        t.progress = status == TaskStatus::completed ? 1 : 0.5;
        t.completedAt = when;
        t.notes = title + " notes";
        return t;
    };
    // The task completed 7 × 86400 seconds back lies an hour before the cutoff and is archived,
    // while the one at the cutoff itself stays: only times strictly before the cutoff go.
    const std::vector<TavlenTask> list = {
        completedAt(1, "eight days back", calendar.addingDays(now, -8)),
        completedAt(2, "six days back", calendar.addingDays(now, -6)),
        completedAt(3, "exactly at the cutoff", cutoff),
        completedAt(4, "seven times 24 hours back", now - 7 * 86400),
        completedAt(5, "completed without a time", std::nullopt),
        completedAt(6, "open with an old time", calendar.addingDays(now, -30), TaskStatus::inProgress),
        completedAt(7, "a month back", calendar.addingDays(now, -30)),
    };
    const auto alreadyArchived = completedAt(20, "archived before", calendar.addingDays(now, -60));
    auto state = stateWith(list, {alreadyArchived});
    state.currentFocusedTaskID = Uuid::fromInt(1);
    auto store = storeWith(state, now);

    // Six days back, at the cutoff, without a time, and open: they stay. The focus is not touched.
    store->send(Tasks::ArchiveOldCompletedTasks{}, [&](auto& s) {
        setTasks(s.tasks, {list[1], list[2], list[4], list[5]});
        // Archived tasks follow the archive's earlier entries, in their list order.
        setTasks(s.archivedTasks, {alreadyArchived, list[0], list[3], list[6]});
    });
    // Running again finds nothing more to move.
    store->send(Tasks::ArchiveOldCompletedTasks{});
}

TEST_F(TaskListTest, ArchivingATaskTheArchiveAlreadyHoldsReplacesThatCopy) {
    const Date now = berlin(2025, 3, 14, 9);
    auto stale = task(7, "stale copy");
    auto fresh = task(7, "fresh copy");
    fresh.status = TaskStatus::completed;
    fresh.completedAt = now - 30 * 86400.0;
    // The archive already holds a copy of id 7; afterwards it holds only the fresh one, after
    // other.
    auto store = storeWith(stateWith({fresh}, {task(1, "other"), stale}), now);
    store->send(Tasks::ArchiveOldCompletedTasks{}, [&](auto& s) {
        setTasks(s.tasks, {});
        setTasks(s.archivedTasks, {task(1, "other"), fresh});
    });
}

TEST_F(TaskListTest, RestoringReopensTheTaskAtTheEndOfTheList) {
    auto archived = task(3, "archived");
    archived.status = TaskStatus::completed;
    archived.progress = 1;
    archived.completedAt = Date(1000);
    archived.notes = "notes";
    archived.obsidianPath = "a.md";
    auto listed = task(4, "listed copy");  // the same task, back in the list through another writer
    auto archivedTwin = task(4, "archived copy");
    archivedTwin.status = TaskStatus::completed;
    auto store = storeWith(stateWith({task(1, "open"), listed}, {archived, task(5, "stays"), archivedTwin}), Date());

    auto restored = archived;
    restored.status = TaskStatus::inProgress;
    restored.progress = 0;
    restored.completedAt.reset();
    // The restored task loses its completion, goes back to progress 0 and in progress, keeps its
    // notes and link, and joins the end of the list.
    store->send(Tasks::RestoreTask{archived.id}, [&](auto& s) {
        setTasks(s.tasks, {task(1, "open"), listed, restored});
        setTasks(s.archivedTasks, {task(5, "stays"), archivedTwin});
    });

    // An unknown id restores nothing.
    store->send(Tasks::RestoreTask{Uuid::fromInt(99)});

    // Restoring a task the list holds again replaces the list's copy instead of losing it.
    auto twinRestored = archivedTwin;
    twinRestored.status = TaskStatus::inProgress;
    // The list's copy of id 4 is overwritten in its place, and the archive drops its copy.
    store->send(Tasks::RestoreTask{archivedTwin.id}, [&](auto& s) {
        setTasks(s.tasks, {task(1, "open"), twinRestored, restored});
        setTasks(s.archivedTasks, {task(5, "stays")});
    });
}

TEST_F(TaskListFilesTest, WhatTheListWritesIsReadBackIdenticallyFromTheFiles) {
    // The fraction of a second checks that times survive the file exactly.
    const Date now = berlin(2025, 3, 14, 9, 5) + 0.123456;
    // Quotes, a slash and Japanese text check how the file escapes strings.
    auto a = task(1, "日本語のタスク \"quoted\" / slash");
    a.notes = "line\nline";
    a.obsidianPath = "Projects/a.md";
    a.obsidianLastKnownContent = "line";
    a.nextActionDate = now;
    a.completionCriteria = "done when done";
    auto b = task(2, "b");
    b.status = TaskStatus::completed;
    b.completedAt = now - 30 * 86400.0;
    // The live source binds this state to the files under the temporary home.
    auto store = storeWith(stateWith({a, b, task(3, "c")}, {}, "", SharedValueSource::liveValue()), now);
    store->send(Tasks::SetFocusedTask{a.id}, [&](auto& s) { s.currentFocusedTaskID = a.id; });
    store->send(Tasks::PrepareTaskSwitch{Uuid::fromInt(3)}, [&](auto& s) {
        s.pendingSwitch = Tasks::PendingSwitch{a.id, Uuid::fromInt(3)};
    });
    store->send(Tasks::ConfirmTaskSwitch{"memo"}, [&](auto& s) {
        s.pendingSwitch.reset();
        s.currentFocusedTaskID = Uuid::fromInt(3);
        edit(s.tasks, 1, [](auto& t) { t.notes = "line\nline\n[2025-03-14 09:05] memo"; });
    });
    store->send(Tasks::UpdateProgress{Uuid::fromInt(3), 0.3}, [](auto& s) {
        edit(s.tasks, 3, [](auto& t) {
            t.progress = 0.3;
            t.status = TaskStatus::inProgress;
        });
    });
    store->send(Tasks::UpdateTaskFocusDuration{Uuid::fromInt(3), 25},
                [](auto& s) { edit(s.tasks, 3, [](auto& t) { t.customFocusDurationMin = 25; }); });
    store->send(Tasks::ToggleTaskCompletion{a.id}, [&](auto& s) {
        edit(s.tasks, 1, [&](auto& t) {
            t.status = TaskStatus::completed;
            t.progress = 1;
            t.completedAt = now;
        });
    });
    // b, completed 30 days back, moves to the archive, while a, completed just now, stays.
    store->send(Tasks::ArchiveOldCompletedTasks{}, [&](auto& s) {
        s.tasks.withLock([](auto& tasks) { tasks.remove(Uuid::fromInt(2)); });
        setTasks(s.archivedTasks, {b});
    });
    auto added = task(0, "added");
    added.type = TaskType::notTodo;
    added.notes = "n";
    store->send(Tasks::AddTask{"added", TaskType::notTodo, "n"},
                [&](auto& s) { s.tasks.withLock([&](auto& tasks) { tasks.append(added); }); });

    // Flushing writes the pending values, so the files can be read back and decoded.
    flushSharedFiles();
    EXPECT_EQ(decodeTaskCollection(home.root().read("data/tasks.json")), store->state().tasks.get());
    EXPECT_EQ(decodeTaskCollection(home.root().read("data/archived_tasks.json")), store->state().archivedTasks.get());
    // The list ends with a, task 3 and the added task.
    EXPECT_EQ(store->state().tasks.get().size(), 3u);
    EXPECT_EQ(stored(*store, 1).notes, "line\nline\n[2025-03-14 09:05] memo");
}

}  // namespace
}  // namespace tavlen
