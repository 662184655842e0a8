#pragma once

#include "base/ActivityMonitor.h"
#include "base/ChangeSignal.h"
#include "base/Dependencies.h"
#include "base/EffectRuntime.h"
#include "base/MainThread.h"
#include "base/ScopedStore.h"
#include "base/SharedChanges.h"

#include <cstdio>
#include <deque>
#include <exception>
#include <memory>

namespace tavlen {

struct StoreOptions {
    // Where actions are reduced and observers told; the process's main thread by default.
    std::shared_ptr<Executor> executor;
    DependencyValues dependencies;
    // Set by tests that advance a manual clock; counts busy effect threads.
    std::shared_ptr<ActivityMonitor> activity;
};

// The one owner of a feature tree's state. `send` reduces on the calling (main) thread;
// the reducer's effects run through the store's runtime, and the actions they deliver
// are reduced in order on the main thread.
//
// A reducer is a type with nested `State` and `Action` and a member
// `Effect<Action> reduce(State&, const Action&)`.
template <class Reducer>
class Store {
public:
    using State = typename Reducer::State;
    using Action = typename Reducer::Action;
    // Receives the actions of effects instead of the store (the test store).
    using Interceptor = std::function<void(Action, std::stop_token, std::function<void()> onReduced)>;

    explicit Store(State initial, Reducer reducer = Reducer(), StoreOptions options = StoreOptions())
        : state_(std::move(initial)), reducer_(std::move(reducer)) {
        auto executor = options.executor ? options.executor : MainThread::executor();
        runtime_ = std::make_shared<EffectRuntime<Action>>(
            std::move(executor), std::move(options.dependencies), std::move(options.activity),
            [this](Action action, std::stop_token stop, std::function<void()> onReduced) {
                deliver(std::move(action), std::move(stop), std::move(onReduced));
            });
        sharedChanges_ = SharedChanges::signal().connect([this] { changed_.notify(); });
    }
    ~Store() { runtime_->shutDown(); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const State& state() const { return state_; }

    void send(Action action) {
        queue_.push_back({std::move(action), {}, {}});
        drain();
    }

    Subscription subscribe(std::function<void()> onChange) { return changed_.connect(std::move(onChange)); }

    ScopedStore<State, Action> scoped() {
        return ScopedStore<State, Action>([this]() -> const State& { return state_; },
                                          [this](Action action) { send(std::move(action)); },
                                          [this](std::function<void()> onChange) { return subscribe(std::move(onChange)); });
    }

    template <class ChildState, class ChildAction>
    ScopedStore<ChildState, ChildAction> scope(std::function<const ChildState&(const State&)> get,
                                               std::function<Action(ChildAction)> embed) {
        return scoped().template scope<ChildState, ChildAction>(std::move(get), std::move(embed));
    }

    const DependencyValues& dependencies() const { return runtime_->dependencies(); }
    std::size_t runningEffects() const { return runtime_->runningCount(); }

    // For the test store: take over the actions of effects, and reduce them one by one.
    void setInterceptor(Interceptor interceptor) { interceptor_ = std::move(interceptor); }
    void reduceIntercepted(Action action, const std::function<void()>& onReduced) {
        reduceOne(action);
        if (onReduced) onReduced();
        changed_.notify();
    }
    // Cancels every effect and waits for their threads.
    void cancelAllEffects() { runtime_->shutDown(); }

private:
    struct Pending {
        Action action;
        std::stop_token stop;
        std::function<void()> onReduced;
    };

    void deliver(Action action, std::stop_token stop, std::function<void()> onReduced) {
        if (interceptor_) {
            interceptor_(std::move(action), std::move(stop), std::move(onReduced));
            return;
        }
        queue_.push_back({std::move(action), std::move(stop), std::move(onReduced)});
        drain();
    }

    void drain() {
        if (draining_) return;
        draining_ = true;
        while (!queue_.empty()) {
            Pending next = std::move(queue_.front());
            queue_.pop_front();
            if (!next.stop.stop_requested()) reduceOne(next.action);
            if (next.onReduced) next.onReduced();
        }
        draining_ = false;
        changed_.notify();
    }

    void reduceOne(const Action& action) {
        // A failing reducer loses its action, never the store: the queue goes on.
        try {
            Effect<Action> effect;
            {
                DependencyScope installed(runtime_->dependencies());
                effect = reducer_.reduce(state_, action);
            }
            if (!effect.isNone()) runtime_->start(effect);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tavlen: an action failed: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "tavlen: an action failed\n");
        }
    }

    State state_;
    Reducer reducer_;
    std::shared_ptr<EffectRuntime<Action>> runtime_;
    std::deque<Pending> queue_;
    bool draining_ = false;
    ChangeSignal changed_;
    Subscription sharedChanges_;
    Interceptor interceptor_;
};

}  // namespace tavlen
