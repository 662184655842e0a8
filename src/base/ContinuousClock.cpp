#include "base/ContinuousClock.h"

#include "base/StopEvent.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>

namespace tavlen {
namespace {

// Closes the descriptor it was given, when it has one.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd) : fd_(fd) {}
    ~OwnedDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

timespec asTimespec(Clock::Instant instant) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(instant);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>((instant - seconds).count())};
}

// Waits on the steady clock for what is left until `deadline`: only when the kernel
// refuses the descriptors of a suspend-aware sleep. A suspend then delays the wake-up.
bool sleepOnSteadyClock(const Clock& clock, Clock::Instant deadline, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline - clock.now());
    // Never woken but by the stop token: returns at the deadline or on stop.
    wake.wait_until(lock, stop, until, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace

Clock::Instant ContinuousClock::now() const {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool ContinuousClock::sleepUntil(Instant deadline, std::stop_token stop) {
    if (stop.stop_requested()) return false;
    // Also keeps a deadline of zero from reaching timerfd, where it would disarm the timer.
    if (deadline <= now()) return true;
    const OwnedDescriptor timer(::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC));
    const itimerspec at{.it_interval = {}, .it_value = asTimespec(deadline)};
    if (timer.get() < 0 || ::timerfd_settime(timer.get(), TFD_TIMER_ABSTIME, &at, nullptr) < 0) {
        return sleepOnSteadyClock(*this, deadline, std::move(stop));
    }
    std::optional<StopEvent> woken;
    try {
        woken.emplace(stop);
    } catch (const std::system_error&) {
        return sleepOnSteadyClock(*this, deadline, std::move(stop));
    }
    pollfd fds[2] = {{timer.get(), POLLIN, 0}, {woken->fd(), POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR) return sleepOnSteadyClock(*this, deadline, std::move(stop));
    }
    return !stop.stop_requested();
}

}  // namespace tavlen
