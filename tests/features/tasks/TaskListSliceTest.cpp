/*
 * Tests when the task list's view is updated, using a full application store and an observer of
 * the TaskListSlice selected from its tasks state. SetUp seeds three tasks and a focus session
 * whose remaining time is the largest int64, so timer ticks change the app state while the slice
 * stays the same. Each slice the observer is given is recorded in `shown`, so its size counts the
 * updates. A write by another holder of the list reaches the observer only once the main executor
 * runs, with no action sent.
 */
#include "base/MainThread.h"
#include "base/ManualExecutor.h"
#include "base/Store.h"
#include "features/app/AppFeature.h"
#include "features/tasks/TaskListSlice.h"
#include "support/TestDependencies.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tavlen {
namespace {

// Builds a task with a stable id from `n`. Only the id, title and status are set.
TavlenTask taskWithStatus(std::uint64_t n, const std::string& title, TaskStatus status = TaskStatus::notStarted) {
    TavlenTask t;
    t.id = Uuid::fromInt(n);
    t.title = title;
    t.status = status;
    return t;
}

// Titles in list order, for comparing what a slice shows.
std::vector<std::string> titles(const std::vector<TavlenTask>& tasks) {
    std::vector<std::string> result;
    for (const auto& t : tasks) result.push_back(t.title);
    return result;
}

// The task list's slice of a running application store, and what it was shown.
class TaskListSliceTest : public ::testing::Test {
protected:
    testing::ScopedTestDependencies dependencies;
    std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>();
    std::unique_ptr<Store<AppFeature>> store;
    std::vector<TaskListSlice> shown;
    Subscription observing;

    void SetUp() override {
        MainThread::install(main);
        AppFeature::State state;
        state.tasks.tasks.set(
            *TaskCollection::fromElements({taskWithStatus(1, "open"), taskWithStatus(2, "done", TaskStatus::completed),
                                           taskWithStatus(3, "started", TaskStatus::inProgress)}));
        // A session this long never ends during the ticks, so the ticks change only the timer's
        // state.
        state.timer.status = SessionStatus::focusing(std::numeric_limits<std::int64_t>::max());
        main->runUntilIdle();
        StoreOptions options;
        options.executor = main;
        options.dependencies = DependencyValues(DependencyValues::Context::test);
        store = std::make_unique<Store<AppFeature>>(std::move(state), AppFeature(), std::move(options));
        // The observer is called with the selected slice. `shown` records each call.
        observing = store->scoped().observe([](const AppFeature::State& s) { return TaskListSlice::select(s.tasks); },
                                            [this](const TaskListSlice& slice) { shown.push_back(slice); });
    }
    void TearDown() override {
        // Ends the observation before the store it watches is destroyed.
        observing.cancel();
        store.reset();
        MainThread::install(std::make_shared<ManualExecutor>());
    }

    void tasks(TasksFeature::Action action) { store->send(AppFeature::Tasks{std::move(action)}); }
    void tick() { store->send(AppFeature::Timer{TimerFeature::TimerTicked{}}); }
};

TEST_F(TaskListSliceTest, TheListIsShownAgainOnlyWhenWhatItShowsChanged) {
    for (int i = 0; i < 5; ++i) tick();
    // An id no task has leaves the list as it was, so the observer is not called.
    tasks(TasksFeature::UpdateProgress{Uuid::fromInt(99), 0.5});  // no such task: nothing changed
    EXPECT_TRUE(shown.empty());

    tasks(TasksFeature::UpdateTask{Uuid::fromInt(1), "renamed", ""});
    ASSERT_EQ(shown.size(), 1u);
    // Under the starting filter the completed "done" task is left out.
    EXPECT_EQ(titles(shown.back().shownTasks()), (std::vector<std::string>{"renamed", "started"}));
    tick();
    EXPECT_EQ(shown.size(), 1u);

    tasks(TasksFeature::SetFilter{TaskFilter::completed});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(titles(shown.back().shownTasks()), std::vector<std::string>{"done"});

    // A change by another holder of the list (the assistant's tools, the server's file
    // write) reaches the view through the main thread, without an action.
    auto other = store->state().tasks.tasks;
    other.withLock([](TaskCollection& list) { list.append(taskWithStatus(4, "from a tool", TaskStatus::completed)); });
    // The write is not shown until the main executor runs.
    EXPECT_EQ(shown.size(), 2u);
    main->runUntilIdle();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(titles(shown.back().shownTasks()), (std::vector<std::string>{"done", "from a tool"}));
}

TEST_F(TaskListSliceTest, APendingSwitchNamesTheTaskItLeavesEvenOnceItIsGone) {
    tasks(TasksFeature::PrepareTaskSwitch{Uuid::fromInt(1)});
    tasks(TasksFeature::PrepareTaskSwitch{Uuid::fromInt(3)});
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().previousTaskTitle(), "open");
    tasks(TasksFeature::DeleteTask{Uuid::fromInt(1)});
    // Once the task left is deleted, the slice falls back to a fixed title and keeps naming the
    // pending switch.
    EXPECT_EQ(shown.back().previousTaskTitle(), "Previous Task");
    tasks(TasksFeature::CancelTaskSwitch{});
    // Cancelling the switch clears the title altogether.
    EXPECT_EQ(shown.back().previousTaskTitle(), std::nullopt);
}

}  // namespace
}  // namespace tavlen
