/*
 * Queues jobs under a mutex and runs them only on the pumping thread, in posting order;
 * `waitForJob` lets a pump sleep until `post` signals.
 */
#include "base/ManualExecutor.h"

namespace tavlen {

void ManualExecutor::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    posted_.notify_all();
}

bool ManualExecutor::runOne() {
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return false;
        // The job is taken out under the lock and run after it is released, so a job may post
        // more, which `runUntilIdle` then also runs.
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    job();
    return true;
}

int ManualExecutor::runUntilIdle() {
    int count = 0;
    while (runOne()) ++count;
    return count;
}

bool ManualExecutor::waitForJob(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [&] { return !jobs_.empty(); });
}

bool ManualExecutor::hasJobs() const {
    std::lock_guard lock(mutex_);
    return !jobs_.empty();
}

}  // namespace tavlen
