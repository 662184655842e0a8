/*
 * Runs `call` while a watchdog thread waits on a condition variable for it to finish. If the bound
 * passes first, the watchdog runs `release` and marks the result false.
 */
#include "support/ReturnsUnblocked.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tavlen::testing {

bool returnsUnblocked(const std::function<void()>& call, const std::function<void()>& release,
                      std::chrono::milliseconds bound) {
    std::mutex mutex;
    std::condition_variable_any returned;
    bool done = false;
    bool released = false;
    std::jthread watchdog([&](std::stop_token stop) {
        std::unique_lock lock(mutex);
        // When `call` throws, the jthread's destructor requests a stop. The stop check keeps
        // `release` from running then.
        if (!returned.wait_for(lock, stop, bound, [&] { return done; }) && !stop.stop_requested()) {
            released = true;
            // The lock is dropped before `release`, so that `call`, once let go, can take it to
            // set `done`.
            lock.unlock();
            release();
        }
    });
    call();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    return !released;
}

}  // namespace tavlen::testing
