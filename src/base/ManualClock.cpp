#include "base/ManualClock.h"

#include <algorithm>
#include <optional>
#include <stop_token>

namespace tavlen {

ManualClock::ManualClock(std::shared_ptr<ActivityMonitor> activity) : activity_(std::move(activity)) {}

Clock::Instant ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualClock::sleepUntil(Instant deadline, std::stop_token stop) {
    // The sleeper while it is in the list, under `mutex_`.
    std::optional<std::list<Sleeper>::iterator> self;
    // A stop counts the sleeper busy at once, in the thread that stops it, as `advance`
    // does for a sleeper it wakes: counted only once this thread runs again, it would
    // leave a moment in which a wait for idle sees no work that is still to come.
    // Registered before the sleeper counts itself idle, so that no stop falls in between.
    std::stop_callback onStop(stop, [&] {
        {
            std::lock_guard lock(mutex_);
            if (!self || (*self)->woken) return;
            (*self)->woken = true;
            (*self)->stopped = true;
            activity_->begin();
        }
        wake_.notify_all();
    });
    std::unique_lock lock(mutex_);
    if (stop.stop_requested()) return false;
    if (deadline <= now_) return true;
    self = sleepers_.insert(sleepers_.end(), Sleeper{deadline});
    activity_->end();
    wake_.wait(lock, [&] { return (*self)->woken; });
    const bool reached = !(*self)->stopped;
    sleepers_.erase(*self);
    self.reset();
    return reached;
}

void ManualClock::advance(Duration by) {
    Instant target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + by;
    }
    for (;;) {
        // Effects that were just started, or just woken, reach their next sleep first.
        activity_->waitUntilIdle(settleTimeout);
        {
            std::lock_guard lock(mutex_);
            auto due = std::min_element(sleepers_.begin(), sleepers_.end(), [](const Sleeper& a, const Sleeper& b) {
                if (a.woken != b.woken) return !a.woken;
                return a.deadline < b.deadline;
            });
            if (due == sleepers_.end() || due->woken || due->deadline > target) {
                now_ = std::max(now_, target);
                return;
            }
            now_ = std::max(now_, due->deadline);
            for (auto& sleeper : sleepers_) {
                if (!sleeper.woken && sleeper.deadline <= now_) {
                    sleeper.woken = true;
                    activity_->begin();
                }
            }
        }
        wake_.notify_all();
    }
}

void ManualClock::jump(Duration by) {
    activity_->waitUntilIdle(settleTimeout);
    {
        std::lock_guard lock(mutex_);
        now_ += by;
        for (auto& sleeper : sleepers_) {
            if (!sleeper.woken && sleeper.deadline <= now_) {
                sleeper.woken = true;
                activity_->begin();
            }
        }
    }
    wake_.notify_all();
    activity_->waitUntilIdle(settleTimeout);
}

std::size_t ManualClock::sleeperCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(sleepers_.begin(), sleepers_.end(), [](const Sleeper& s) { return !s.woken; }));
}

}  // namespace tavlen
