/*
 * Hands out a NotificationClient whose calls block in `hold` on one condition variable. The mutex,
 * the count and the flag live in a shared Data, which every lambda captures by shared_ptr, so they
 * and this object see the same state. `holds` waits for a count of blocked calls, and `release`
 * frees them all.
 */
#include "support/HeldNotifications.h"

#include <stdexcept>

namespace tavlen::testing {

NotificationClient HeldNotifications::client() const {
    return NotificationClient{
        .requestAuthorization =
            [data = data_](std::stop_token stop) {
                // Only a stopped permission request throws. A stopped send just returns.
                if (!hold(*data, std::move(stop))) throw std::runtime_error("stopped before the service answered");
                return true;
            },
        .sendNotification = [data = data_](std::string, std::string, std::string,
                                           std::stop_token stop) { hold(*data, std::move(stop)); },
    };
}

bool HeldNotifications::hold(Data& data, std::stop_token stop) {
    std::unique_lock lock(data.mutex);
    ++data.held;
    data.changed.notify_all();
    // The stop_token overload of wait answers the predicate's value, so `released` is false only
    // when a stop ended the wait. `released` is never reset, so later calls pass at once. Each
    // change to `held` is signalled for `holds`.
    const bool released = data.changed.wait(lock, stop, [&] { return data.released; });
    --data.held;
    data.changed.notify_all();
    return released;
}

bool HeldNotifications::holds(int count, std::chrono::milliseconds bound) const {
    std::unique_lock lock(data_->mutex);
    return data_->changed.wait_for(lock, bound, [&] { return data_->held == count; });
}

void HeldNotifications::release() const {
    {
        std::lock_guard lock(data_->mutex);
        data_->released = true;
    }
    data_->changed.notify_all();
}

}  // namespace tavlen::testing
