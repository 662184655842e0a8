/*
 * Tests how the app feature turns task actions into timer actions: focusing, a confirmed switch,
 * deleting the focused task or changing its focus length each make the store receive a timer
 * action carrying the task's id, title and focus length, while changes to other tasks send
 * nothing. Each test seeds a TestStore with tasks and an optional focused id, then states the
 * expected state change after every sent action and the actions the store must receive next, in
 * order. A manual executor is installed as the main thread for each test, and the notification
 * client either counts permission requests or is a held service that never answers on its own.
 */
#include "base/MainThread.h"
#include "base/ManualExecutor.h"
#include "clients/NotificationClient.h"
#include "features/app/AppFeature.h"
#include "support/HeldNotifications.h"
#include "support/ReturnsUnblocked.h"
#include "support/TestDependencies.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace tavlen {
namespace {

using App = AppFeature;
using T = TasksFeature;
using Timer = TimerFeature;

// The id comes from n, so tests name the task later as Uuid::fromInt(n); the focus length stays
// unset unless given.
TavlenTask task(std::uint64_t n, const std::string& title, std::optional<std::int64_t> focus = std::nullopt) {
    TavlenTask t;
    t.id = Uuid::fromInt(n);
    t.title = title;
    t.customFocusDurationMin = focus;
    return t;
}

// States a change of task `n` in the list.
void edit(Shared<TaskCollection> list, std::uint64_t n, const std::function<void(TavlenTask&)>& change) {
    // Edits go through withLock on the shared list, which is how expected-state closures change
    // the collection held in state.
    list.withLock([&](TaskCollection& tasks) { tasks.mutate(Uuid::fromInt(n), change); });
}

void remove(Shared<TaskCollection> list, std::uint64_t n) {
    list.withLock([&](TaskCollection& tasks) { tasks.remove(Uuid::fromInt(n)); });
}

class AppFeatureTest : public ::testing::Test {
protected:
    testing::ScopedTestDependencies dependencies;
    std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>();
    // Shared so the client's closure, copied into the store, still counts into the value the test
    // reads.
    std::shared_ptr<std::atomic<int>> authorizations = std::make_shared<std::atomic<int>>(0);
    // Read only when storeWith builds the default client, so a test must set it before making the
    // store.
    bool authorizationFails = false;

    void SetUp() override { MainThread::install(main); }
    // A fresh executor replaces this test's one, so work it still queued cannot run in a later
    // test.
    void TearDown() override { MainThread::install(std::make_shared<ManualExecutor>()); }

    std::unique_ptr<testing::TestStore<App>> storeWith(const std::vector<TavlenTask>& tasks,
                                                       std::optional<Uuid> focused = std::nullopt) {
        return storeWith(tasks, focused,
                         {[counter = authorizations, fails = authorizationFails](std::stop_token) {
                              ++*counter;
                              if (fails) throw std::runtime_error("no notification service");
                              return true;
                          },
                          [](std::string, std::string, std::string, std::stop_token) {}});
    }

    std::unique_ptr<testing::TestStore<App>> storeWith(const std::vector<TavlenTask>& tasks,
                                                       std::optional<Uuid> focused, NotificationClient notifications) {
        App::State state;
        state.tasks.tasks.set(*TaskCollection::fromElements(tasks));
        state.tasks.currentFocusedTaskID = focused;
        return std::make_unique<testing::TestStore<App>>(
            std::move(state), App(),
            [&notifications](DependencyValues& values) { values.set<NotificationClient>(notifications); });
    }

    static App::Action tasks(T::Action action) { return App::Tasks{std::move(action)}; }
    static App::Action timer(Timer::Action action) { return App::Timer{std::move(action)}; }
    // The SwitchTask the app is expected to emit; noTask is the same action with no id, an empty
    // title and no focus length.
    static App::Action switchTo(std::optional<Uuid> id, std::string title, std::optional<std::int64_t> focus) {
        return timer(Timer::SwitchTask{id, std::move(title), focus});
    }
    static App::Action noTask() { return switchTo(std::nullopt, "", std::nullopt); }
};

// Applies what a SwitchTask does to a clocked-out timer.
auto timerRuns(std::optional<Uuid> id, std::string title, std::optional<std::int64_t> focus) {
    // The state change a received SwitchTask makes: the timer's three focus fields take the given
    // values.
    return [=](App::State& s) {
        s.timer.focusedTaskID = id;
        s.timer.focusedTaskTitle = title;
        s.timer.customFocusDurationMin = focus;
    };
}

TEST_F(AppFeatureTest, FocusingTellsTheTimerTheTaskWithItsTitleAndFocusLength) {
    auto store = storeWith({task(1, "Write", 40), task(2, "Read")});
    // No task focused: a star focuses at once, and the timer follows.
    store->send(tasks(T::PrepareTaskSwitch{Uuid::fromInt(1)}),
                [](auto& s) { s.tasks.currentFocusedTaskID = Uuid::fromInt(1); });
    // Task 1 was made with a 40-minute focus, so 40 reaches the timer with its title.
    store->receive(switchTo(Uuid::fromInt(1), "Write", 40), timerRuns(Uuid::fromInt(1), "Write", 40));
    // A star on another task waits for the memo: nothing reaches the timer yet.
    store->send(tasks(T::PrepareTaskSwitch{Uuid::fromInt(2)}), [](auto& s) {
        s.tasks.pendingSwitch = T::PendingSwitch{Uuid::fromInt(1), Uuid::fromInt(2)};
    });
    // Confirming, even with an empty memo, switches the timer.
    store->send(tasks(T::ConfirmTaskSwitch{""}), [](auto& s) {
        s.tasks.pendingSwitch.reset();
        s.tasks.currentFocusedTaskID = Uuid::fromInt(2);
    });
    // Task 2 has no custom focus length, so the timer gets none.
    store->receive(switchTo(Uuid::fromInt(2), "Read", std::nullopt), timerRuns(Uuid::fromInt(2), "Read", std::nullopt));
    // A confirmation without a pending switch says nothing to the timer.
    store->send(tasks(T::ConfirmTaskSwitch{"memo"}));
}

TEST_F(AppFeatureTest, UnknownOrAbsentTasksSwitchTheTimerToNoTask) {
    auto store = storeWith({task(1, "Write")}, Uuid::fromInt(1));
    // Task 1 is already focused, so the task state does not change, yet the timer still receives a
    // switch to it.
    store->send(tasks(T::SetFocusedTask{Uuid::fromInt(1)}));
    store->receive(switchTo(Uuid::fromInt(1), "Write", std::nullopt), timerRuns(Uuid::fromInt(1), "Write", std::nullopt));
    // Id 99 is stored as focused although no task has it, and the timer is switched to no task.
    store->send(tasks(T::SetFocusedTask{Uuid::fromInt(99)}),
                [](auto& s) { s.tasks.currentFocusedTaskID = Uuid::fromInt(99); });
    store->receive(noTask(), timerRuns(std::nullopt, "", std::nullopt));
    store->send(tasks(T::SetFocusedTask{std::nullopt}), [](auto& s) { s.tasks.currentFocusedTaskID.reset(); });
    // The timer already holds no task, so this second noTask changes no state.
    store->receive(noTask());
}

TEST_F(AppFeatureTest, DeletingTheFocusedTaskAndOnlyItSwitchesTheTimerToNoTask) {
    auto store = storeWith({task(1, "Write"), task(2, "Read")}, Uuid::fromInt(1));
    store->send(tasks(T::SetFocusedTask{Uuid::fromInt(1)}));
    store->receive(switchTo(Uuid::fromInt(1), "Write", std::nullopt), timerRuns(Uuid::fromInt(1), "Write", std::nullopt));
    // Another task: nothing for the timer.
    store->send(tasks(T::DeleteTask{Uuid::fromInt(2)}), [](auto& s) { remove(s.tasks.tasks, 2); });
    store->send(tasks(T::DeleteTask{Uuid::fromInt(1)}), [](auto& s) {
        s.tasks.currentFocusedTaskID.reset();
        remove(s.tasks.tasks, 1);
    });
    store->receive(noTask(), timerRuns(std::nullopt, "", std::nullopt));
}

TEST_F(AppFeatureTest, AFocusLengthChangeReachesTheTimerOnlyForItsOwnTask) {
    auto store = storeWith({task(1, "Write"), task(2, "Read")}, Uuid::fromInt(1));
    store->send(tasks(T::SetFocusedTask{Uuid::fromInt(1)}));
    store->receive(switchTo(Uuid::fromInt(1), "Write", std::nullopt), timerRuns(Uuid::fromInt(1), "Write", std::nullopt));
    store->send(tasks(T::UpdateTaskFocusDuration{Uuid::fromInt(2), 30}),
                [](auto& s) { edit(s.tasks.tasks, 2, [](auto& t) { t.customFocusDurationMin = 30; }); });
    // Task 1 already had no focus length: its state stays the same, but the timer is still told.
    store->send(tasks(T::UpdateTaskFocusDuration{Uuid::fromInt(1), std::nullopt}));
    // The timer's field is already empty, so this action changes nothing.
    store->receive(timer(Timer::UpdateCustomDuration{std::nullopt}));
    store->send(tasks(T::UpdateTaskFocusDuration{Uuid::fromInt(1), 50}),
                [](auto& s) { edit(s.tasks.tasks, 1, [](auto& t) { t.customFocusDurationMin = 50; }); });
    // Only a real value changes the timer's own focus length.
    store->receive(timer(Timer::UpdateCustomDuration{50}), [](auto& s) { s.timer.customFocusDurationMin = 50; });
    // Renaming the timer's task is not routed: the timer keeps the title it was given.
    store->send(tasks(T::UpdateTask{Uuid::fromInt(1), "Renamed", ""}),
                [](auto& s) { edit(s.tasks.tasks, 1, [](auto& t) { t.title = "Renamed"; }); });
    EXPECT_EQ(store->state().timer.focusedTaskTitle, "Write");
}

TEST_F(AppFeatureTest, EveryAppearanceAsksForPermissionAndThenArchives) {
    // Set before the store is made, because the default client captures it then.
    authorizationFails = true;  // a refused request still leads to archiving
    auto store = storeWith({});
    store->send(App::OnAppear{});
    store->receive(tasks(T::ArchiveOldCompletedTasks{}));
    store->send(App::OnAppear{});
    store->receive(tasks(T::ArchiveOldCompletedTasks{}));
    // Two appearances, so exactly two permission requests, both refused.
    EXPECT_EQ(authorizations->load(), 2);
}

// A quit stops every effect and waits for them: a permission request the service never
// answers ends at the stop, and the start-up goes no further.
TEST_F(AppFeatureTest, AStopEndsTheStartUpsPermissionRequestThatTheServiceHolds) {
    testing::HeldNotifications service;
    auto store = storeWith({}, std::nullopt, service.client());
    store->send(App::OnAppear{});
    ASSERT_TRUE(service.holds(1));
    // returnsUnblocked must see the cancel return before the service is released; otherwise the
    // stop was waiting on the held request.
    EXPECT_TRUE(testing::returnsUnblocked([&] { store->store().cancelAllEffects(); }, [&] { service.release(); }))
        << "the stop waited for the service";
    // Nothing is left for the store to receive, so no archiving action followed the stopped
    // request.
    EXPECT_EQ(store->pendingCount(), 0u);
}

TEST_F(AppFeatureTest, TimerActionsPassThroughWithoutRouting) {
    auto store = storeWith({task(1, "Write")}, Uuid::fromInt(1));
    // A timer action changes only the timer; the tasks' focused id stays the seeded task 1.
    store->send(timer(Timer::SetFocusedTask{Uuid::fromInt(1), "Write"}),
                timerRuns(Uuid::fromInt(1), "Write", std::nullopt));
    EXPECT_EQ(store->state().tasks.currentFocusedTaskID, Uuid::fromInt(1));
}

}  // namespace
}  // namespace tavlen
