/*
 * Ties an observation's end to an object's lifetime: the cancel action runs at most once, whether
 * by cancel, by destruction or by being overwritten through a move.
 */
#pragma once

#include <functional>
#include <utility>

namespace tavlen {

// Ends an observation when destroyed (or when `cancel` is called). Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            // Ends the observation this one held before taking over the other's, so the earlier
            // one is not left running.
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }

private:
    std::function<void()> cancel_;
};

}  // namespace tavlen
