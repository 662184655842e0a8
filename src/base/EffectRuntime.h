/*
 * Walks an effect tree on the main thread and turns each node kind into work. Sends go to the
 * store through the deliver callback, runs get a std::thread each, and merges and concatenations
 * count or chain their parts through completion callbacks. Cancellation is a tree of stop sources:
 * each Cancellable and Run gets a child scope linked to its parent, so stopping the root in
 * shutDown stops everything under it. Cancellable ids map to the scopes started under them, keyed
 * by serial. Threads are kept by serial and joined on the main thread when their completion is
 * posted back, or all at once by shutDown.
 */
#pragma once

#include "base/ActivityMonitor.h"
#include "base/Dependencies.h"
#include "base/Effect.h"
#include "base/Executor.h"

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>

namespace tavlen {

// Runs effects for one store. Lives on the main thread: `start` and every completion
// run there; `run` bodies run on threads of their own and post back through the executor.
template <class Action>
class EffectRuntime : public std::enable_shared_from_this<EffectRuntime<Action>> {
public:
    // Hands an action to the store on the main thread. The store drops it when `stop`
    // has been requested by then, and calls `onReduced` (when set) once it is reduced.
    using Deliver = std::function<void(Action action, std::stop_token stop, std::function<void()> onReduced)>;

    EffectRuntime(std::shared_ptr<Executor> executor, DependencyValues dependencies,
                  std::shared_ptr<ActivityMonitor> activity, Deliver deliver)
        : executor_(std::move(executor)),
          dependencies_(std::move(dependencies)),
          activity_(std::move(activity)),
          deliver_(std::move(deliver)),
          root_(std::make_shared<Scope>()) {}

    ~EffectRuntime() { shutDown(); }

    void start(const Effect<Action>& effect, std::function<void()> onDone = {}) {
        // An empty onDone becomes a no-op, so every completion path can call it without checking.
        start(effect, root_, onDone ? std::move(onDone) : [] {});
    }

    // Cancels every effect and waits for their threads. Client calls that have begun
    // complete first.
    void shutDown() {
        // Stopping the root stops every child scope through its link before the joins begin.
        root_->source.request_stop();
        for (auto& [id, running] : threads_) {
            if (running.thread.joinable()) running.thread.join();
        }
        threads_.clear();
    }

    // The `run` bodies that have not finished and were not cancelled.
    std::size_t runningCount() const {
        std::size_t count = 0;
        // A thread whose scope was stopped is not counted, though it may still be running until
        // its completion joins it.
        for (const auto& [id, running] : threads_) count += running.scope->source.stop_requested() ? 0 : 1;
        return count;
    }
    const DependencyValues& dependencies() const { return dependencies_; }
    DependencyValues& dependencies() { return dependencies_; }

private:
    struct Scope {
        std::stop_source source;
        // Stops this scope when its parent stops.
        std::unique_ptr<std::stop_callback<std::function<void()>>> link;
    };
    using ScopePtr = std::shared_ptr<Scope>;
    using Done = std::function<void()>;

    static ScopePtr childScope(const ScopePtr& parent) {
        auto child = std::make_shared<Scope>();
        std::weak_ptr<Scope> weak = child;
        // The callback holds the child weakly, so a parent never keeps its children alive; if the
        // parent is already stopped, the callback runs at once and the child starts stopped.
        child->link = std::make_unique<std::stop_callback<std::function<void()>>>(
            parent->source.get_token(), std::function<void()>([weak] {
                if (auto scope = weak.lock()) scope->source.request_stop();
            }));
        return child;
    }

    void start(const Effect<Action>& effect, const ScopePtr& scope, Done onDone) {
        // A stopped scope starts nothing but still completes, so a waiting Merge or Concatenate
        // goes on.
        if (scope->source.stop_requested()) {
            onDone();
            return;
        }
        std::visit([&](const auto& node) { startNode(node, scope, std::move(onDone)); }, effect.node());
    }

    void startNode(const typename Effect<Action>::None&, const ScopePtr&, Done onDone) { onDone(); }

    void startNode(const typename Effect<Action>::SendAction& node, const ScopePtr& scope, Done onDone) {
        // The store signals completion through onDone after reducing; the token lets it drop the
        // action once this scope is cancelled.
        deliver_(node.action, scope->source.get_token(), std::move(onDone));
    }

    void startNode(const typename Effect<Action>::Merge& node, const ScopePtr& scope, Done onDone) {
        // Countdown of unfinished parts: with three parts, the third completion takes it from 1 to
        // 0 and calls onDone.
        auto remaining = std::make_shared<std::size_t>(node.effects.size());
        for (const auto& effect : node.effects) {
            start(effect, scope, [remaining, onDone] {
                if (--*remaining == 0) onDone();
            });
        }
    }

    void startNode(const typename Effect<Action>::Concatenate& node, const ScopePtr& scope, Done onDone) {
        startPart(std::make_shared<std::vector<Effect<Action>>>(node.effects), 0, scope, std::move(onDone));
    }

    void startPart(std::shared_ptr<std::vector<Effect<Action>>> parts, std::size_t index, const ScopePtr& scope,
                   Done onDone) {
        if (index == parts->size()) {
            onDone();
            return;
        }
        std::weak_ptr<EffectRuntime> weak = this->shared_from_this();
        const auto& part = (*parts)[index];
        // The runtime is held weakly, so once it is gone the chain stops there.
        start(part, scope, [weak, parts, index, scope, onDone] {
            if (auto self = weak.lock()) self->startPart(parts, index + 1, scope, onDone);
        });
    }

    void startNode(const typename Effect<Action>::Cancellable& node, const ScopePtr& scope, Done onDone) {
        // Cancels before registering, so the new scope is not stopped along with the old ones.
        if (node.cancelInFlight) cancel(node.id);
        auto child = childScope(scope);
        const auto serial = ++serial_;
        // Several effects may run under one id at once; the serial tells their scopes apart.
        cancellables_[node.id].emplace(serial, child);
        std::weak_ptr<EffectRuntime> weak = this->shared_from_this();
        start(node.effect, child, [weak, id = node.id, serial, onDone] {
            if (auto self = weak.lock()) {
                if (auto found = self->cancellables_.find(id); found != self->cancellables_.end()) {
                    // Removes only this run's entry and drops the id once it is empty; a cancel
                    // may already have removed both.
                    found->second.erase(serial);
                    if (found->second.empty()) self->cancellables_.erase(found);
                }
            }
            onDone();
        });
    }

    void startNode(const typename Effect<Action>::Cancel& node, const ScopePtr&, Done onDone) {
        cancel(node.id);
        onDone();
    }

    void cancel(const EffectID& id) {
        auto found = cancellables_.find(id);
        if (found == cancellables_.end()) return;
        // The entry is removed at once, so completions arriving later find it gone.
        auto scopes = std::move(found->second);
        cancellables_.erase(found);
        for (auto& [serial, scope] : scopes) scope->source.request_stop();
    }

    void startNode(const typename Effect<Action>::Run& node, const ScopePtr& scope, Done onDone) {
        // A scope of its own, so cancelling one thread spares its siblings while a parent's stop
        // still reaches it.
        auto runScope = childScope(scope);
        const auto serial = ++serial_;
        if (activity_) activity_->begin();
        std::weak_ptr<EffectRuntime> weak = this->shared_from_this();
        threads_.emplace(serial, Running{runScope, std::thread([weak, serial, runScope, onDone, body = node.body,
                                              executor = executor_, activity = activity_,
                                              dependencies = dependencies_] {
            const auto stop = runScope->source.get_token();
            {
                DependencyScope installed(dependencies);
                Send<Action> send(
                    [executor, weak, stop](Action action) {
                        // Each action is posted to the main thread, and the stop is checked again
                        // there because cancellation may come while the job waits in the queue.
                        executor->post([weak, stop, action = std::move(action)] {
                            if (stop.stop_requested()) return;
                            if (auto self = weak.lock()) self->deliver_(action, stop, {});
                        });
                    },
                    stop);
                // An exception ends only this body; it is reported on stderr and the completion
                // still follows.
                try {
                    body(send);
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "tavlen: an effect failed: %s\n", error.what());
                } catch (...) {
                    std::fprintf(stderr, "tavlen: an effect failed\n");
                }
            }
            // Posted before the thread counts as idle, so that whoever waits for idle
            // effects finds the completion already queued.
            executor->post([weak, serial, onDone] {
                if (auto self = weak.lock()) {
                    if (auto found = self->threads_.find(serial); found != self->threads_.end()) {
                        // The body has finished by now, so the join waits only for the thread's
                        // last steps.
                        found->second.thread.join();
                        self->threads_.erase(found);
                    }
                    onDone();
                }
            });
            if (activity) activity->end();
        })});
    }

    std::shared_ptr<Executor> executor_;
    DependencyValues dependencies_;
    std::shared_ptr<ActivityMonitor> activity_;
    Deliver deliver_;
    ScopePtr root_;
    std::uint64_t serial_ = 0;
    std::unordered_map<EffectID, std::map<std::uint64_t, ScopePtr>> cancellables_;
    struct Running {
        ScopePtr scope;
        std::thread thread;
    };
    std::map<std::uint64_t, Running> threads_;
};

}  // namespace tavlen
