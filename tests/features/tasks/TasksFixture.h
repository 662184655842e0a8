/*
 * Sets up the gtest fixture for task-feature tests. SetUp installs `main` as the main-thread
 * executor and TearDown installs a fresh one, while the scoped dependencies and the Berlin zone
 * live as long as the fixture. Static helpers do the rest: they build tasks from integer ids, wrap
 * task lists and a vault path into a TasksFeature::State, and make a TestStore with a fixed now
 * and calendar. Other helpers edit or replace a shared list, read titles or one stored task back,
 * drain a store's effects, or run the reducer with no store. Gate lets a test hold client calls
 * until it opens it.
 */
#pragma once

#include "base/LocalCalendar.h"
#include "base/MainThread.h"
#include "base/ManualExecutor.h"
#include "clients/ObsidianClient.h"
#include "clients/VaultTestSupport.h"
#include "features/tasks/TasksFeature.h"
#include "support/TempDir.h"
#include "support/TestDependencies.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tavlen::testing {

using TasksStore = TestStore<TasksFeature>;

using StorePtr = std::unique_ptr<TasksStore>;

// The task lists and the vault setting in memory, Berlin time, a manual main thread.
class TasksFixture : public ::testing::Test {
protected:
    ScopedTestDependencies dependencies;
    ScopedZone zone{"Europe/Berlin"};
    // Installed as MainThread in SetUp, so work posted to the main thread during a test lands in
    // this executor.
    std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>();

    void SetUp() override { MainThread::install(main); }
    // Replaces `main` rather than keeping it, so the installed executor is no longer this
    // fixture's after the test.
    void TearDown() override { MainThread::install(std::make_shared<ManualExecutor>()); }

    static LocalCalendar berlinCalendar() { return *LocalCalendar::named("Europe/Berlin"); }
    static Date berlin(int year, unsigned month, unsigned day, int hour, int minute = 0) {
        // Goes through LocalCalendar::current(), not berlinCalendar(), so the date follows
        // whichever calendar is current at the call.
        return *LocalCalendar::current().date(year, month, day, hour, minute);
    }

    // Only the id and title are set; `task(3, "a")` gets Uuid::fromInt(3), which is the id that
    // edit(list, 3, …) and stored(store, 3) look up.
    static TavlenTask task(std::uint64_t n, const std::string& title) {
        TavlenTask t;
        t.id = Uuid::fromInt(n);
        t.title = title;
        return t;
    }

    static TasksFeature::State stateWith(const std::vector<TavlenTask>& tasks,
                                         const std::vector<TavlenTask>& archived = {},
                                         const std::string& vaultPath = "",
                                         const SharedValueSource& source = dependency<SharedValueSource>()) {
        TasksFeature::State state(source);
        state.tasks.set(*TaskCollection::fromElements(tasks));
        state.archivedTasks.set(*TaskCollection::fromElements(archived));
        state.obsidianVaultPath.set(vaultPath);
        return state;
    }

    static StorePtr storeWith(TasksFeature::State state, Date now,
                              std::optional<ObsidianClient> client = std::nullopt) {
        // The client dependency is set only when one is passed; without one, ObsidianClient is
        // left as the test dependencies give it.
        return std::make_unique<TasksStore>(std::move(state), TasksFeature(), [&](DependencyValues& values) {
            values.set<NowKey>(NowKey::constant(now));
            values.set<CalendarKey>(CalendarKey::fixed(berlinCalendar()));
            if (client) values.set<ObsidianClient>(*client);
        });
    }

    // States a change of task `n` in a list; a task the list does not hold is left out.
    static void edit(Shared<TaskCollection> list, const Uuid& id, const std::function<void(TavlenTask&)>& change) {
        list.withLock([&](TaskCollection& tasks) { tasks.mutate(id, change); });
    }
    // Turns the integer into Uuid::fromInt(n), so it matches tasks built by task(n, …).
    static void edit(Shared<TaskCollection> list, std::uint64_t n, const std::function<void(TavlenTask&)>& change) {
        edit(list, Uuid::fromInt(n), change);
    }
    static void setTasks(Shared<TaskCollection> list, const std::vector<TavlenTask>& tasks) {
        list.set(*TaskCollection::fromElements(tasks));
    }

    static std::vector<std::string> titles(const TaskCollection& tasks) {
        std::vector<std::string> result;
        for (const auto& t : tasks) result.push_back(t.title);
        return result;
    }

    // Looks in the active list only, not the archived one.
    static TavlenTask stored(const TasksStore& store, std::uint64_t n) {
        const auto tasks = store.state().tasks.get();
        const auto* found = tasks.find(Uuid::fromInt(n));
        // A missing id yields a default-constructed TavlenTask, so a test sees an empty task
        // rather than a failure here.
        return found ? *found : TavlenTask{};
    }

    // Waits until the effects that were started have finished, also those that send nothing.
    static void waitForEffects(TasksStore& store) {
        store.letEffectsRun();
        // A gtest fatal assertion returns only from this helper, so the calling test keeps running
        // after a failure here.
        ASSERT_EQ(store.store().runningEffects(), 0u);
    }

    // The reducer's answer without a store, with the test dependencies.
    static Effect<TasksFeature::Action> reduced(TasksFeature::State& state, const TasksFeature::Action& action) {
        // A test-context set with only the calendar overridden; the scope below makes it current
        // until this function returns, which covers the reduce call.
        DependencyValues values(DependencyValues::Context::test);
        values.set<CalendarKey>(CalendarKey::fixed(berlinCalendar()));
        DependencyScope scope(values);
        return TasksFeature().reduce(state, action);
    }
};

// Holds client calls until the test opens it; opening twice is harmless.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        // The predicate makes a wait that starts after open() return at once and ignores spurious
        // wakeups.
        opened_.wait(lock, [&] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        // Notifies after the lock is released and wakes every waiting call, not just one.
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    // Never set back to false, so once opened the gate stays open.
    bool open_ = false;
};

}  // namespace tavlen::testing
