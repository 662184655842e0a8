#pragma once

#include "base/Subscription.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tavlen {

// A list of callbacks to call on a change. Connecting and notifying are thread-safe;
// callbacks run on the notifying thread, and a callback may disconnect itself or others.
class ChangeSignal {
public:
    ChangeSignal() : state_(std::make_shared<State>()) {}

    Subscription connect(std::function<void()> callback) {
        std::lock_guard lock(state_->mutex);
        const auto key = ++state_->serial;
        state_->callbacks.emplace(key, std::make_shared<std::function<void()>>(std::move(callback)));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, key] {
            if (auto state = weak.lock()) {
                std::lock_guard guard(state->mutex);
                state->callbacks.erase(key);
            }
        });
    }

    void notify() const {
        std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> snapshot;
        {
            std::lock_guard lock(state_->mutex);
            snapshot = state_->callbacks;
        }
        for (auto& [key, callback] : snapshot) {
            bool connected;
            {
                std::lock_guard lock(state_->mutex);
                connected = state_->callbacks.count(key) != 0;
            }
            if (connected) (*callback)();
        }
    }

private:
    struct State {
        std::mutex mutex;
        std::uint64_t serial = 0;
        std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> callbacks;
    };
    std::shared_ptr<State> state_;
};

}  // namespace tavlen
