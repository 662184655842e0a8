/*
 * Tests the switch from the focused task to another. A prepare either focuses the task at once or
 * opens a pending switch from the focused task to the chosen one. A confirm closes that switch,
 * stamps its memo into the task being left and moves the focus. The stamp puts the store clock's
 * minute in brackets on a new line after the old notes. When the task being left is linked and a
 * vault is set, the write of the stamped notes is started before the focus moves.
 */
#include "features/tasks/TasksFixture.h"

namespace tavlen {
namespace {

using Tasks = TasksFeature;
using testing::TasksFixture;

class TaskSwitchTest : public TasksFixture {
protected:
    // These are the ids of task(1, ...), task(2, ...) and task(3, ...), used for the focus and the
    // pending switch.
    const Uuid a = Uuid::fromInt(1);
    const Uuid b = Uuid::fromInt(2);
    const Uuid c = Uuid::fromInt(3);
};

TEST_F(TaskSwitchTest, AStarFocusesAtOnceOnlyWhileNoTaskHasTheFocus) {
    auto store = storeWith(stateWith({task(1, "A"), task(2, "B"), task(3, "C")}), Date());
    store->send(Tasks::PrepareTaskSwitch{a}, [&](auto& s) { s.currentFocusedTaskID = a; });
    // Preparing the task that already has the focus changes nothing.
    store->send(Tasks::PrepareTaskSwitch{a});
    store->send(Tasks::PrepareTaskSwitch{b}, [&](auto& s) { s.pendingSwitch = Tasks::PendingSwitch{a, b}; });
    // A second prepare replaces the target of the pending switch, while the task being left stays
    // a.
    store->send(Tasks::PrepareTaskSwitch{c}, [&](auto& s) { s.pendingSwitch = Tasks::PendingSwitch{a, c}; });
    // Preparing the focused task while a switch is pending leaves that switch as it is.
    store->send(Tasks::PrepareTaskSwitch{a});
    store->send(Tasks::CancelTaskSwitch{}, [](auto& s) { s.pendingSwitch.reset(); });
    // A cancel with nothing pending changes nothing.
    store->send(Tasks::CancelTaskSwitch{});

    // A star with no task leads to no focus once confirmed.
    store->send(Tasks::PrepareTaskSwitch{std::nullopt}, [&](auto& s) {
        s.pendingSwitch = Tasks::PendingSwitch{a, std::nullopt};
    });
    // An empty memo stamps nothing, so task 1's notes stay empty, as checked below.
    store->send(Tasks::ConfirmTaskSwitch{""}, [](auto& s) {
        s.pendingSwitch.reset();
        s.currentFocusedTaskID.reset();
    });
    // Without a pending switch the confirm changes nothing, and its memo is not stamped anywhere.
    store->send(Tasks::ConfirmTaskSwitch{"no switch pending"});
    EXPECT_EQ(stored(*store, 1).notes, "");

    EXPECT_EQ(Tasks::PendingSwitch(a, std::nullopt), Tasks::PendingSwitch(a, std::nullopt));
    EXPECT_NE(Tasks::PendingSwitch(a, std::nullopt), Tasks::PendingSwitch(a, b));
}

TEST_F(TaskSwitchTest, ConfirmingStampsTheMemoIntoTheTaskBeingLeftAndMovesTheFocusAtOnce) {
    // The 42 seconds do not show in the stamp, which shows only 09:05.
    const Date now = berlin(2025, 3, 14, 9, 5) + 42;
    struct Case {
        std::string notes;
        std::string memo;
        std::string vault;  // the task being left is linked; without a vault nothing is written
        bool linked;
        std::string expected;
    };
    // The stamp follows a newline even when the notes are empty, a blank memo is stamped as given,
    // and an empty memo leaves the notes alone. No case expects a write-back, since each lacks a
    // vault, a link or a memo.
    const Case cases[] = {
        {"Outline written", "tests pass", "", true, "Outline written\n[2025-03-14 09:05] tests pass"},
        {"Outline written", "tests pass", "/vault", false, "Outline written\n[2025-03-14 09:05] tests pass"},
        {"", "first memo", "", false, "\n[2025-03-14 09:05] first memo"},
        {"x", "   ", "", false, "x\n[2025-03-14 09:05]    "},
        {"unchanged", "", "/vault", true, "unchanged"},
    };
    for (const auto& c_ : cases) {
        SCOPED_TRACE(c_.memo);
        auto left = task(1, "A");
        left.notes = c_.notes;
        // Progress and status are set only to show that confirming leaves them as they are.
        left.progress = 0.5;
        left.status = TaskStatus::inProgress;
        if (c_.linked) left.obsidianPath = "A.md";
        auto state = stateWith({left, task(2, "B")}, {}, c_.vault);
        state.currentFocusedTaskID = a;
        auto store = storeWith(state, now);
        store->send(Tasks::PrepareTaskSwitch{b}, [&](auto& s) { s.pendingSwitch = Tasks::PendingSwitch{a, b}; });
        store->send(Tasks::ConfirmTaskSwitch{c_.memo}, [&](auto& s) {
            s.pendingSwitch.reset();
            s.currentFocusedTaskID = b;
            edit(s.tasks, 1, [&](auto& t) { t.notes = c_.expected; });
        });
    }
}

TEST_F(TaskSwitchTest, AMemoForADeletedTaskIsDroppedAndTheFocusStillMoves) {
    auto state = stateWith({task(1, "A"), task(2, "B")});
    state.currentFocusedTaskID = a;
    auto store = storeWith(state, Date());
    store->send(Tasks::PrepareTaskSwitch{b}, [&](auto& s) { s.pendingSwitch = Tasks::PendingSwitch{a, b}; });
    store->send(Tasks::DeleteTask{a}, [](auto& s) {
        s.currentFocusedTaskID.reset();
        setTasks(s.tasks, {task(2, "B")});
    });
    store->send(Tasks::ConfirmTaskSwitch{"lost"}, [&](auto& s) {
        s.pendingSwitch.reset();
        s.currentFocusedTaskID = b;
    });
    EXPECT_EQ(titles(store->state().tasks.get()), std::vector<std::string>{"B"});
    // The memo is not moved to the newly focused task, so task 2's notes stay empty.
    EXPECT_EQ(stored(*store, 2).notes, "");
}

TEST_F(TaskSwitchTest, ALinkedTasksMemoReachesItsNoteBeforeTheFocusMoves) {
    testing::TempDir vault;
    vault.write("Projects/A.md", "Outline written");
    auto left = task(1, "A");
    left.notes = "Outline written";
    left.obsidianPath = "Projects/A.md";
    left.obsidianLastKnownContent = "Outline written";
    auto state = stateWith({left, task(2, "B")}, {}, vault.path().string());
    state.currentFocusedTaskID = a;

    const auto live = ObsidianClient::liveValue();
    auto gate = std::make_shared<testing::Gate>();
    auto client = live;
    // The gate holds the real write until the test opens it, so the focus move can be observed
    // while the write is still running.
    client.writeNoteWithMerge = [live, gate](const auto& folder, const auto& path, const auto& content,
                                             const auto& lastKnown) {
        gate->wait();
        live.writeNoteWithMerge(folder, path, content, lastKnown);
    };
    auto store = storeWith(state, berlin(2025, 3, 14, 9, 5), client);
    const std::string stamped = "Outline written\n[2025-03-14 09:05] tests pass";

    store->send(Tasks::PrepareTaskSwitch{b}, [&](auto& s) { s.pendingSwitch = Tasks::PendingSwitch{a, b}; });
    // The dialog closes at once; the focus stays until the write has been started.
    store->send(Tasks::ConfirmTaskSwitch{"tests pass"}, [&](auto& s) {
        s.pendingSwitch.reset();
        edit(s.tasks, 1, [&](auto& t) { t.notes = stamped; });
    });
    store->receive(Tasks::WriteToObsidian{a});
    // The focus moves once the write has been started but before it ends, since the gate is still
    // closed here.
    store->receive(Tasks::SetFocusedTask{b}, [&](auto& s) { s.currentFocusedTaskID = b; });
    gate->open();
    store->receive(Tasks::ObsidianWriteSucceeded{a, stamped},
                   [&](auto& s) { edit(s.tasks, 1, [&](auto& t) { t.obsidianLastKnownContent = stamped; }); });
    EXPECT_EQ(vault.read("Projects/A.md"), stamped);
}

}  // namespace
}  // namespace tavlen
