#pragma once

#include "base/ActivityMonitor.h"
#include "base/Clock.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

namespace tavlen {

// A clock that moves only when a test advances it. Sleepers wake in deadline order;
// after each wake-up `advance` waits until the woken threads are idle again (sleeping
// or finished, as the shared ActivityMonitor tells), so every tick is handled before
// the next one fires.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::shared_ptr<ActivityMonitor> activity = std::make_shared<ActivityMonitor>());

    Instant now() const override;
    bool sleepUntil(Instant deadline, std::stop_token stop) override;
    void beginWork() override { activity_->begin(); }
    void endWork() override { activity_->end(); }

    void advance(Duration by);
    // Moves the time forward in one step, as a suspend does to a clock that counts it:
    // every sleeper whose deadline passed wakes once, at the new time, and this waits until
    // the woken threads are idle again.
    void jump(Duration by);
    std::size_t sleeperCount() const;
    const std::shared_ptr<ActivityMonitor>& activity() const { return activity_; }

    // How long `advance` waits for woken threads before moving on regardless: only a
    // thread that never sleeps again takes that long, but a loaded machine can hold a
    // woken one back for seconds.
    static constexpr std::chrono::milliseconds settleTimeout{30000};

private:
    struct Sleeper {
        Instant deadline;
        bool woken = false;    // by `advance`, `jump` or a stop; counted busy by whoever woke it
        bool stopped = false;  // woken by a stop before its deadline
    };

    std::shared_ptr<ActivityMonitor> activity_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::list<Sleeper> sleepers_;
    Instant now_{0};
};

}  // namespace tavlen
