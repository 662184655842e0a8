#pragma once

#include "base/Subscription.h"

#include <functional>
#include <memory>
#include <utility>

namespace tavlen {

// A view's window on the one store: a slice of its state and a way to send the
// slice's actions, embedded into the root's. Cheap to copy.
template <class State, class Action>
class ScopedStore {
public:
    using StateGetter = std::function<const State&()>;
    using Sender = std::function<void(Action)>;
    using Subscriber = std::function<Subscription(std::function<void()>)>;

    ScopedStore(StateGetter state, Sender send, Subscriber subscribe)
        : state_(std::move(state)), send_(std::move(send)), subscribe_(std::move(subscribe)) {}

    const State& state() const { return state_(); }
    void send(Action action) const { send_(std::move(action)); }

    // Calls `onChange` on the main thread whenever the state may have changed.
    Subscription subscribe(std::function<void()> onChange) const { return subscribe_(std::move(onChange)); }

    // Calls `onChange` with the new slice whenever `select(state)` stops being equal to
    // the slice last seen. Select values, not shared handles: handles compare equal to
    // their own copies.
    template <class Select>
    Subscription observe(Select select, std::function<void(const std::invoke_result_t<Select, const State&>&)> onChange) const {
        using Slice = std::invoke_result_t<Select, const State&>;
        auto last = std::make_shared<Slice>(select(state()));
        return subscribe([getter = state_, select, last, onChange] {
            Slice now = select(getter());
            if (!(now == *last)) {
                *last = std::move(now);
                onChange(*last);
            }
        });
    }

    // A narrower window: the child's state inside this one, its actions embedded in ours.
    template <class ChildState, class ChildAction>
    ScopedStore<ChildState, ChildAction> scope(std::function<const ChildState&(const State&)> get,
                                               std::function<Action(ChildAction)> embed) const {
        return ScopedStore<ChildState, ChildAction>(
            [getter = state_, get]() -> const ChildState& { return get(getter()); },
            [sender = send_, embed](ChildAction action) { sender(embed(std::move(action))); }, subscribe_);
    }

private:
    StateGetter state_;
    Sender send_;
    Subscriber subscribe_;
};

}  // namespace tavlen
