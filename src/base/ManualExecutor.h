#pragma once

#include "base/Executor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace tavlen {

// An executor whose jobs run only when its owner pumps it: the main loop of tests.
class ManualExecutor final : public Executor {
public:
    void post(Job job) override;

    // Runs the jobs that are queued, including those they post, until none is left.
    // Returns the number of jobs run.
    int runUntilIdle();
    // Runs at most one job; false when the queue was empty.
    bool runOne();
    // Waits until a job is queued or the timeout passes; true when one is queued.
    bool waitForJob(std::chrono::milliseconds timeout);
    bool hasJobs() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Job> jobs_;
};

}  // namespace tavlen
