#pragma once

#include "base/ManualClock.h"
#include "base/ManualExecutor.h"
#include "base/SharedSnapshot.h"
#include "base/StandardDependencies.h"
#include "base/Store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <source_location>

namespace tavlen::testing {

// Drives a store the way a test wants it: every sent action states the change it makes,
// every action an effect delivers must be received, in order, with its change; time moves
// only when the test advances the manual clock. A test that ends with effects still
// running or actions not received fails.
//
// Shared values are checked like every other field: the expected state holds copies of
// their values from before the action, so a change the test did not state fails it.
template <class Reducer>
class TestStore {
public:
    using State = typename Reducer::State;
    using Action = typename Reducer::Action;
    using Expectation = std::function<void(State&)>;
    using Location = std::source_location;

    // A bound for a wait that ends at the event: it costs nothing when the action comes,
    // and a loaded machine can hold a worker thread back for seconds.
    static constexpr std::chrono::milliseconds defaultTimeout{30000};

    // `prepare` may override dependencies; the clock, `now` and the UUID generator are
    // the test's own unless it does.
    explicit TestStore(State initial, Reducer reducer = Reducer(),
                       const std::function<void(DependencyValues&)>& prepare = {})
        : executor_(std::make_shared<ManualExecutor>()), clock_(std::make_shared<ManualClock>()) {
        DependencyValues values(DependencyValues::Context::test);
        values.set<ClockKey>(clock_);
        values.set<UuidKey>(UuidKey::incrementing());
        if (prepare) prepare(values);
        StoreOptions options{executor_, std::move(values), clock_->activity()};
        store_ = std::make_unique<Store<Reducer>>(std::move(initial), std::move(reducer), std::move(options));
        store_->setInterceptor([this](Action action, std::stop_token stop, std::function<void()> onReduced) {
            received_.push_back({std::move(action), std::move(stop), std::move(onReduced)});
        });
    }

    ~TestStore() { finish(); }

    const State& state() const { return store_->state(); }
    Store<Reducer>& store() { return *store_; }
    ManualClock& clock() { return *clock_; }
    ManualExecutor& executor() { return *executor_; }

    // When false, received actions need not be received and running effects are not a
    // failure at the end.
    bool exhaustive = true;

    void send(Action action, const Expectation& expect = {}, Location where = Location::current()) {
        settle();
        if (exhaustive && hasPending()) {
            fail(where, "an action was sent while received actions were not handled: " + describePending());
        }
        auto expected = expectedState(expect);
        store_->send(std::move(action));
        settle();
        checkState(expected, where);
    }

    // Receives the next action an effect delivered; it must equal `action`.
    void receive(const Action& action, const Expectation& expect = {},
                 std::chrono::milliseconds timeout = defaultTimeout, Location where = Location::current()) {
        receiveMatching([&](const Action& a) { return a == action; }, ::testing::PrintToString(action), expect,
                        timeout, where);
    }

    // Receives the next action, which must hold the case `Case`.
    template <class Case>
    void receiveCase(const Expectation& expect = {}, std::chrono::milliseconds timeout = defaultTimeout,
                     Location where = Location::current()) {
        receiveMatching([](const Action& a) { return std::holds_alternative<Case>(a); },
                        std::string("a ") + typeid(Case).name(), expect, timeout, where);
    }

    // Reduces every action received so far without checking it.
    void skipReceivedActions() {
        settle();
        while (auto next = popPending()) {
            store_->reduceIntercepted(next->action, next->onReduced);
            settle();
        }
    }

    // Moves the clock, firing due sleeps and ticks one by one.
    void advance(Clock::Duration by) {
        clock_->advance(by);
        settle();
    }

    // Lets every effect run until it has finished or sleeps on the clock, handling the
    // completions and deliveries they post (also effects that send no action).
    void letEffectsRun() {
        do {
            clock_->activity()->waitUntilIdle(std::chrono::seconds(30));
        } while (executor_->runUntilIdle() > 0);
    }

    // The pending received actions, for tests that count them.
    std::size_t pendingCount() {
        settle();
        dropCancelled();
        return received_.size();
    }

    // Checks that nothing is left, then cancels what still runs.
    void finish(Location where = Location::current()) {
        if (finished_) return;
        finished_ = true;
        letEffectsRun();
        if (exhaustive && hasPending()) fail(where, "actions were received but not handled: " + describePending());
        if (exhaustive && store_->runningEffects() > 0) {
            fail(where, std::to_string(store_->runningEffects()) + " effect(s) still running at the end of the test");
        }
        store_->cancelAllEffects();
    }

private:
    struct Pending {
        Action action;
        std::stop_token stop;
        std::function<void()> onReduced;
    };

    void settle() { executor_->runUntilIdle(); }

    void dropCancelled() {
        std::erase_if(received_, [](const Pending& p) { return p.stop.stop_requested(); });
    }
    bool hasPending() {
        dropCancelled();
        return !received_.empty();
    }
    std::optional<Pending> popPending() {
        dropCancelled();
        if (received_.empty()) return std::nullopt;
        Pending next = std::move(received_.front());
        received_.pop_front();
        return next;
    }
    std::string describePending() {
        std::string text;
        for (const auto& p : received_) text += "\n  " + ::testing::PrintToString(p.action);
        return text;
    }

    template <class Match>
    void receiveMatching(Match match, const std::string& wanted, const Expectation& expect,
                         std::chrono::milliseconds timeout, Location where) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        settle();
        while (!hasPending()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                     std::chrono::steady_clock::now());
            if (left <= std::chrono::milliseconds(0)) {
                fail(where, "expected to receive " + wanted + " but no action arrived");
                return;
            }
            executor_->waitForJob(left);
            settle();
        }
        auto next = popPending();
        if (!match(next->action)) {
            fail(where, "expected to receive " + wanted + " but received " + ::testing::PrintToString(next->action));
            store_->reduceIntercepted(next->action, next->onReduced);
            settle();
            return;
        }
        auto expected = expectedState(expect);
        store_->reduceIntercepted(next->action, next->onReduced);
        settle();
        checkState(expected, where);
    }

    // The state as it is now with the test's change applied; its shared values are copies
    // that the action cannot reach.
    struct Expected {
        State state;
        SharedSnapshot::Pairs shared;
    };
    Expected expectedState(const Expectation& expect) {
        std::optional<State> copy;
        SharedSnapshot::Pairs shared;
        {
            SharedSnapshot snapshot;
            copy.emplace(store_->state());
            shared = snapshot.take();
        }
        Expected expected{std::move(*copy), std::move(shared)};
        if (expect) expect(expected.state);
        return expected;
    }

    // Names each shared value that differs; prints the whole states when the difference
    // lies elsewhere too.
    void checkState(Expected& expected, Location where) {
        if (store_->state() == expected.state) return;
        std::string message = "the state differs from the expected state";
        bool sharedDiffers = false;
        for (auto& pair : expected.shared) {
            if (pair->same()) continue;
            sharedDiffers = true;
            message += "\n  shared value " + pair->name() + "\n    expected: " + indented(pair->copyText()) +
                       "\n    actual:   " + indented(pair->originalText());
            pair->align();
        }
        if (!sharedDiffers || !(store_->state() == expected.state)) {
            message += "\n  expected: " + ::testing::PrintToString(expected.state) +
                       "\n  actual:   " + ::testing::PrintToString(store_->state());
        }
        fail(where, message);
    }

    static std::string indented(std::string text) {
        for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            text.insert(at + 1, "    ");
        return text;
    }

    static void fail(const Location& where, const std::string& message) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << message;
    }

    std::shared_ptr<ManualExecutor> executor_;
    std::shared_ptr<ManualClock> clock_;
    std::unique_ptr<Store<Reducer>> store_;
    std::deque<Pending> received_;
    bool finished_ = false;
};

}  // namespace tavlen::testing
