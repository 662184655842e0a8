#pragma once

#include "base/EffectID.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>
#include <variant>
#include <vector>

namespace tavlen {

// What a running effect uses to deliver actions to its store. Actions sent after the
// effect was cancelled are dropped, here and again on the main thread.
template <class Action>
class Send {
public:
    Send(std::function<void(Action)> deliver, std::stop_token stop)
        : deliver_(std::move(deliver)), stop_(std::move(stop)) {}

    void operator()(Action action) const {
        if (!stop_.stop_requested()) deliver_(std::move(action));
    }
    const std::stop_token& stopToken() const { return stop_; }
    bool isCancelled() const { return stop_.stop_requested(); }

private:
    std::function<void(Action)> deliver_;
    std::stop_token stop_;
};

// The work a reducer asks for besides changing its state. A value: cheap to copy,
// composed with merge, concatenate, cancellable and map; run by the store.
template <class Action>
class Effect {
public:
    using Body = std::function<void(const Send<Action>&)>;

    struct None {};
    struct SendAction {
        Action action;
    };
    struct Run {
        Body body;
    };
    struct Merge {
        std::vector<Effect> effects;
    };
    struct Concatenate {
        std::vector<Effect> effects;
    };
    struct Cancellable {
        EffectID id;
        bool cancelInFlight;
        Effect effect;
    };
    struct Cancel {
        EffectID id;
    };
    using Node = std::variant<None, SendAction, Run, Merge, Concatenate, Cancellable, Cancel>;

    Effect() : node_(std::make_shared<const Node>(None{})) {}

    static Effect none() { return Effect(); }
    // Reduced right after the action being reduced, before actions of running effects.
    static Effect send(Action action) { return Effect(SendAction{std::move(action)}); }
    // Runs `body` off the main thread; it may block and may send any number of actions.
    static Effect run(Body body) { return Effect(Run{std::move(body)}); }
    static Effect merge(std::vector<Effect> effects) { return simplified<Merge>(std::move(effects)); }
    template <class... Effects>
    static Effect merge(Effect first, Effects... rest) {
        return merge(std::vector<Effect>{std::move(first), std::move(rest)...});
    }
    // Each part starts when the previous one has finished; a `send` part has finished
    // once its action is reduced.
    static Effect concatenate(std::vector<Effect> effects) { return simplified<Concatenate>(std::move(effects)); }
    template <class... Effects>
    static Effect concatenate(Effect first, Effects... rest) {
        return concatenate(std::vector<Effect>{std::move(first), std::move(rest)...});
    }
    static Effect cancel(EffectID id) { return Effect(Cancel{id}); }

    // This effect under `id`: `cancel(id)` stops it. With `cancelInFlight`, starting it
    // first cancels whatever runs under the same id.
    Effect cancellable(EffectID id, bool cancelInFlight = false) const {
        return Effect(Cancellable{id, cancelInFlight, *this});
    }

    // The same effect delivering `transform(action)`: how a parent embeds a child's effects.
    template <class Parent, class Transform>
    Effect<Parent> map(Transform transform) const {
        using Out = Effect<Parent>;
        return std::visit(
            [&](const auto& node) -> Out {
                using T = std::decay_t<decltype(node)>;
                if constexpr (std::is_same_v<T, None>) {
                    return Out::none();
                } else if constexpr (std::is_same_v<T, SendAction>) {
                    return Out::send(transform(node.action));
                } else if constexpr (std::is_same_v<T, Run>) {
                    return Out::run([body = node.body, transform](const Send<Parent>& send) {
                        body(Send<Action>([send, transform](Action a) { send(transform(std::move(a))); },
                                          send.stopToken()));
                    });
                } else if constexpr (std::is_same_v<T, Merge> || std::is_same_v<T, Concatenate>) {
                    std::vector<Out> parts;
                    parts.reserve(node.effects.size());
                    for (const auto& e : node.effects) parts.push_back(e.template map<Parent>(transform));
                    return std::is_same_v<T, Merge> ? Out::merge(std::move(parts)) : Out::concatenate(std::move(parts));
                } else if constexpr (std::is_same_v<T, Cancellable>) {
                    return node.effect.template map<Parent>(transform).cancellable(node.id, node.cancelInFlight);
                } else {
                    return Out::cancel(node.id);
                }
            },
            *node_);
    }

    bool isNone() const { return std::holds_alternative<None>(*node_); }
    const Node& node() const { return *node_; }

private:
    template <class T>
    explicit Effect(T node) : node_(std::make_shared<const Node>(std::move(node))) {}

    template <class Composite>
    static Effect simplified(std::vector<Effect> effects) {
        std::erase_if(effects, [](const Effect& e) { return e.isNone(); });
        if (effects.empty()) return none();
        if (effects.size() == 1) return std::move(effects.front());
        return Effect(Composite{std::move(effects)});
    }

    std::shared_ptr<const Node> node_;
};

}  // namespace tavlen
