/*
 * Tests the Store and its TestStore harness. Probe's reducer returns every kind of effect: none,
 * run, send, concatenate, merge, cancellable and cancel. Most tests drive it through TestStore,
 * where each action an effect sends back must be claimed with receive and its state change stated.
 * Others use a plain Store on a ManualExecutor, so the test decides when queued jobs run. Parent
 * embeds two Probes to check how child effects are mapped back and how scoping works, and Fragile
 * checks that a reducer that throws leaves the store usable.
 */
#include "base/Compose.h"
#include "base/ManualExecutor.h"
#include "base/StandardDependencies.h"
#include "base/Store.h"
#include "support/TestStore.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using namespace std::chrono_literals;

// A small feature that exercises every kind of effect.
struct Probe {
    // Cancellation ids. StartTimer's and StartWork's effects are registered under these with
    // cancel-in-flight set, so starting one again replaces the running one; StopTimer cancels
    // ID::timer.
    enum class ID { timer, work };

    // Compared with the defaulted == so the TestStore can check the state a test expects against
    // the state the reducer produced.
    struct State {
        std::vector<std::string> log;
        int ticks = 0;
        bool operator==(const State&) const = default;
    };

    // Appends its text to state.log; the tests read that log to see the order in which effects
    // delivered their actions.
    struct Log {
        std::string text;
        bool operator==(const Log&) const = default;
    };
    struct StartTimer {
        bool operator==(const StartTimer&) const = default;
    };
    struct StopTimer {
        bool operator==(const StopTimer&) const = default;
    };
    struct Tick {
        bool operator==(const Tick&) const = default;
    };
    // Reduced to a send followed by a run, joined with concatenate.
    struct SendThenRun {
        bool operator==(const SendThenRun&) const = default;
    };
    // Reduced to a run and a send joined with merge, the run listed first, to show which one is
    // reduced first.
    struct SendAndAsync {
        bool operator==(const SendAndAsync&) const = default;
    };
    // The name is logged by the work body once the gate lets it go.
    struct StartWork {
        std::string name;
        bool operator==(const StartWork&) const = default;
    };
    struct Merged {
        bool operator==(const Merged&) const = default;
    };
    using Action = std::variant<Log, StartTimer, StopTimer, Tick, SendThenRun, SendAndAsync, StartWork, Merged>;

    // Work bodies block on this until the test lets them go.
    std::shared_ptr<std::latch> gate = std::make_shared<std::latch>(0);

    // Mutates state in place and returns the effect for the action. std::visit picks the branch at
    // compile time from the alternative's type.
    Effect<Action> reduce(State& state, const Action& action) {
        using E = Effect<Action>;
        return std::visit(
            [&](const auto& a) -> E {
                using T = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<T, Log>) {
                    state.log.push_back(a.text);
                    return E::none();
                } else if constexpr (std::is_same_v<T, StartTimer>) {
                    // The clock is read from the dependencies when the action is reduced and
                    // captured by value. The timer therefore runs on whatever clock is in force
                    // then, which under the TestStore is the manual clock that advance moves.
                    auto clock = dependency<ClockKey>();
                    return E::run([clock](const Send<Action>& send) {
                               // Fires once a second until the effect's stop token is requested,
                               // sending a Tick each time; the tick count passed in is ignored.
                               clock->timer(1s, send.stopToken(), [&](std::int64_t) { send(Tick{}); });
                           })
                        .cancellable(ID::timer, true);
                } else if constexpr (std::is_same_v<T, StopTimer>) {
                    // With no timer running this changes nothing, as the hand-driven test below
                    // relies on.
                    return E::cancel(ID::timer);
                } else if constexpr (std::is_same_v<T, Tick>) {
                    ++state.ticks;
                    return E::none();
                } else if constexpr (std::is_same_v<T, SendThenRun>) {
                    // The run part must see the state after the sent action was reduced.
                    return E::concatenate(E::send(Log{"sent"}), E::run([](const Send<Action>& send) {
                                              send(Log{"ran"});
                                          }));
                } else if constexpr (std::is_same_v<T, SendAndAsync>) {
                    return E::merge(E::run([](const Send<Action>& send) { send(Log{"async"}); }),
                                    E::send(Log{"sync"}));
                } else if constexpr (std::is_same_v<T, StartWork>) {
                    // The body keeps its own copy of the shared gate. With the default latch of
                    // zero it passes at once; a test sets a latch of one to hold it.
                    return E::run([gate = gate, name = a.name](const Send<Action>& send) {
                               gate->wait();
                               send(Log{name});
                           })
                        .cancellable(ID::work, true);
                } else {
                    // Both sends are merged, and the tests expect "a" to arrive before "b".
                    return E::merge(E::send(Log{"a"}), E::send(Log{"b"}));
                }
            },
            action);
    }
};

using ProbeStore = testing::TestStore<Probe>;

// The run is listed first in the merge, yet the sent "sync" is reduced before the run's "async".
TEST(StoreTest, SendEffectIsReducedBeforeActionsOfRunningEffects) {
    ProbeStore store(Probe::State{});
    store.send(Probe::SendAndAsync{});
    store.receive(Probe::Log{"sync"}, [](auto& s) { s.log = {"sync"}; });
    store.receive(Probe::Log{"async"}, [](auto& s) { s.log = {"sync", "async"}; });
}

// The run part starts only after the sent action has been reduced, so "ran" always comes second.
TEST(StoreTest, ConcatenateStartsTheNextPartOnlyAfterTheSentActionWasReduced) {
    ProbeStore store(Probe::State{});
    store.send(Probe::SendThenRun{});
    store.receive(Probe::Log{"sent"}, [](auto& s) { s.log = {"sent"}; });
    // Until the sent action was received, the run part has not started.
    store.receive(Probe::Log{"ran"}, [](auto& s) { s.log = {"sent", "ran"}; });
}

TEST(StoreTest, MergedSendsArriveInOrder) {
    ProbeStore store(Probe::State{});
    store.send(Probe::Merged{});
    store.receive(Probe::Log{"a"}, [](auto& s) { s.log = {"a"}; });
    store.receive(Probe::Log{"b"}, [](auto& s) { s.log = {"a", "b"}; });
}

// Time goes to 1500.5s after the second advance, so no tick is due; the next 500ms reaches 1501s
// and gives tick 1501. StopTimer ends the timer so the harness does not fail on a running effect.
TEST(StoreTest, AdvancingTheManualClockByNSecondsDeliversExactlyNTicks) {
    ProbeStore store(Probe::State{});
    store.send(Probe::StartTimer{});
    store.advance(1500s);
    EXPECT_EQ(store.pendingCount(), 1500u);
    store.skipReceivedActions();
    EXPECT_EQ(store.state().ticks, 1500);
    store.advance(500ms);
    EXPECT_EQ(store.pendingCount(), 0u);
    store.advance(500ms);
    store.receive(Probe::Tick{}, [](auto& s) { s.ticks = 1501; });
    store.send(Probe::StopTimer{});
}

// The first timer started at 0s and would fire at 1s. It is cancelled at 0.5s, so the only tick
// comes from the new timer at 1.5s.
TEST(StoreTest, CancelInFlightReplacesTheRunningTimer) {
    ProbeStore store(Probe::State{});
    store.send(Probe::StartTimer{});
    store.advance(500ms);
    // A second start cancels the first timer: only one tick per second from here on.
    store.send(Probe::StartTimer{});
    store.advance(1s);
    store.receive(Probe::Tick{}, [](auto& s) { s.ticks = 1; });
    EXPECT_EQ(store.pendingCount(), 0u);
    EXPECT_EQ(store.store().runningEffects(), 1u);
    store.send(Probe::StopTimer{});
}

// A latch of one holds both work bodies. The second start cancels the first, and opening the gate
// lets both bodies finish, yet only "second" reaches the reducer.
TEST(StoreTest, CancelInFlightDropsTheOldEffectsLaterActions) {
    Probe probe;
    auto gate = std::make_shared<std::latch>(1);
    probe.gate = gate;
    ProbeStore store(Probe::State{}, probe);
    store.send(Probe::StartWork{"first"});
    store.send(Probe::StartWork{"second"});
    gate->count_down();
    store.receive(Probe::Log{"second"}, [](auto& s) { s.log = {"second"}; });
}

// The latch is zero, so the body runs and posts at once. Nothing is reduced until the test runs
// the executor's jobs.
TEST(StoreTest, AnActionAlreadyQueuedByACancelledEffectIsDropped) {
    // Drive a plain store by hand so that the action can sit in the main queue.
    auto executor = std::make_shared<ManualExecutor>();
    Probe probe;
    auto gate = std::make_shared<std::latch>(0);
    probe.gate = gate;
    StoreOptions options;
    options.executor = executor;
    Store<Probe> store(Probe::State{}, probe, std::move(options));
    store.send(Probe::StartWork{"late"});
    ASSERT_TRUE(executor->waitForJob(30s));  // the body ran and posted its action
    store.send(Probe::StopTimer{});         // unrelated cancel: nothing changes
    store.send(Probe::StartWork{"other"});  // cancel in flight: "late" is dropped although queued
    while (store.runningEffects() > 0 && executor->waitForJob(30s)) executor->runUntilIdle();
    executor->runUntilIdle();
    EXPECT_EQ(store.state().log, std::vector<std::string>{"other"});
}

// Observers are called as soon as a send is reduced, without running the executor. A Log leaves
// ticks as they were and a Tick leaves the log size as it was, so each observer is told only of
// its own changes. After cancel, no more calls arrive.
TEST(StoreTest, ObserversAreToldOnlyWhenTheirSliceChanges) {
    auto executor = std::make_shared<ManualExecutor>();
    StoreOptions options;
    options.executor = executor;
    Store<Probe> store(Probe::State{}, Probe{}, std::move(options));
    std::vector<int> seenTicks;
    std::vector<std::size_t> seenLogSizes;
    auto scoped = store.scoped();
    auto ticks = scoped.observe([](const Probe::State& s) { return s.ticks; },
                                [&](const int& value) { seenTicks.push_back(value); });
    auto logs = scoped.observe([](const Probe::State& s) { return s.log.size(); },
                               [&](const std::size_t& value) { seenLogSizes.push_back(value); });
    store.send(Probe::Tick{});
    store.send(Probe::Log{"x"});
    store.send(Probe::Tick{});
    EXPECT_EQ(seenTicks, (std::vector<int>{1, 2}));
    EXPECT_EQ(seenLogSizes, (std::vector<std::size_t>{1}));
    ticks.cancel();
    store.send(Probe::Tick{});
    EXPECT_EQ(seenTicks, (std::vector<int>{1, 2}));
}

// A parent that embeds the probe twice, to show scoping and mapping of effects.
struct Parent {
    struct State {
        Probe::State left;
        Probe::State right;
        bool operator==(const State&) const = default;
    };
    struct Left {
        Probe::Action action;
        bool operator==(const Left&) const = default;
    };
    struct Right {
        Probe::Action action;
        bool operator==(const Right&) const = default;
    };
    using Action = std::variant<Left, Right>;
    Probe left;
    Probe right;
    Effect<Action> reduce(State& state, const Action& action) {
        return Effect<Action>::merge(reduceChild<Left>(left, state.left, action),
                                     reduceChild<Right>(right, state.right, action));
    }
};

// reduceChild<Right> maps the right child's actions back into Parent::Right. The left child gets
// nothing, so its log stays empty.
TEST(StoreTest, ChildEffectsComeBackWrappedInTheirParentCase) {
    testing::TestStore<Parent> store(Parent::State{});
    store.send(Parent::Right{Probe::SendThenRun{}});
    store.receive(Parent::Right{Probe::Log{"sent"}}, [](auto& s) { s.right.log = {"sent"}; });
    store.receive(Parent::Right{Probe::Log{"ran"}}, [](auto& s) { s.right.log = {"sent", "ran"}; });
    EXPECT_TRUE(store.state().left.log.empty());
}

TEST(StoreTest, ScopedStoreSendsEmbeddedActionsAndReadsItsSlice) {
    auto executor = std::make_shared<ManualExecutor>();
    StoreOptions options;
    options.executor = executor;
    Store<Parent> store(Parent::State{}, Parent{}, std::move(options));
    auto right = store.scope<Probe::State, Probe::Action>(
        [](const Parent::State& s) -> const Probe::State& { return s.right; },
        [](Probe::Action a) { return Parent::Action{Parent::Right{std::move(a)}}; });
    int changes = 0;
    auto observing = right.observe([](const Probe::State& s) { return s.ticks; }, [&](const int&) { ++changes; });
    right.send(Probe::Tick{});
    EXPECT_EQ(right.state().ticks, 1);
    EXPECT_EQ(store.state().left.ticks, 0);
    EXPECT_EQ(changes, 1);
}

// Merged sends two actions that the test never receives, so the harness reports a failure when it
// is destroyed.
TEST(StoreTest, TestStoreFailsOnAnActionThatWasNotReceived) {
    EXPECT_NONFATAL_FAILURE(
        {
            testing::TestStore<Probe> store(Probe::State{});
            store.send(Probe::Merged{});
        },
        "actions were received but not handled");
}

// The timer is never stopped, so an effect is still running when the store is destroyed.
TEST(StoreTest, TestStoreFailsOnAnEffectStillRunning) {
    EXPECT_NONFATAL_FAILURE(
        {
            testing::TestStore<Probe> store(Probe::State{});
            store.send(Probe::StartTimer{});
        },
        "still running");
}

// A Tick makes ticks 1, so expecting 2 fails. In the second block the first action received is Log
// "a", not "b".
TEST(StoreTest, TestStoreFailsOnAWrongStateOrAWrongAction) {
    EXPECT_NONFATAL_FAILURE(
        {
            testing::TestStore<Probe> store(Probe::State{});
            store.send(Probe::Tick{}, [](auto& s) { s.ticks = 2; });
        },
        "state differs");
    EXPECT_NONFATAL_FAILURE(
        {
            testing::TestStore<Probe> store(Probe::State{});
            store.send(Probe::Merged{});
            store.receive(Probe::Log{"b"}, [](auto& s) { s.log = {"b"}; });
            store.skipReceivedActions();
        },
        "expected to receive");
}

// With the incrementing UUID generator, the reducer draws the first value and the effect draws the
// next one. This shows the same override reaches both.
TEST(StoreTest, DependencyOverridesReachReducersAndEffects) {
    struct Reader {
        struct State {
            std::string id;
            bool operator==(const State&) const = default;
        };
        struct Read {
            bool operator==(const Read&) const = default;
        };
        struct Got {
            std::string id;
            bool operator==(const Got&) const = default;
        };
        using Action = std::variant<Read, Got>;
        Effect<Action> reduce(State& state, const Action& action) {
            if (const auto* got = std::get_if<Got>(&action)) {
                state.id = got->id;
                return Effect<Action>::none();
            }
            state.id = dependency<UuidKey>()().toString();
            return Effect<Action>::run(
                [](const Send<Action>& send) { send(Got{dependency<UuidKey>()().toString()}); });
        }
    };
    testing::TestStore<Reader> store(Reader::State{}, Reader{}, [](DependencyValues& values) {
        values.set<UuidKey>(UuidKey::incrementing());
    });
    store.send(Reader::Read{}, [](auto& s) { s.id = "00000000-0000-0000-0000-000000000000"; });
    store.receive(Reader::Got{"00000000-0000-0000-0000-000000000001"},
                  [](auto& s) { s.id = "00000000-0000-0000-0000-000000000001"; });
}

}  // namespace
}  // namespace tavlen

namespace tavlen {
namespace {

// A feature whose reducer throws on Break and counts every other action.
struct Fragile {
    struct State {
        int count = 0;
        bool operator==(const State&) const = default;
    };
    struct Break {
        bool operator==(const Break&) const = default;
    };
    struct Count {
        bool operator==(const Count&) const = default;
    };
    using Action = std::variant<Break, Count>;
    Effect<Action> reduce(State& state, const Action& action) {
        if (std::holds_alternative<Break>(action)) throw std::runtime_error("broken");
        ++state.count;
        return Effect<Action>::none();
    }
};

// Break throws and its action is lost. The following Count is still reduced, so the count is 1.
TEST(StoreTest, AFailingReducerLosesItsActionButNotTheStore) {
    auto executor = std::make_shared<ManualExecutor>();
    StoreOptions options;
    options.executor = executor;
    Store<Fragile> store(Fragile::State{}, Fragile{}, std::move(options));
    store.send(Fragile::Break{});
    store.send(Fragile::Count{});
    EXPECT_EQ(store.state().count, 1);
}

}  // namespace
}  // namespace tavlen
