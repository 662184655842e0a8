/*
 * Keeps one process-wide executor under a mutex; `install` replaces it, and until then a
 * ManualExecutor made on first use serves.
 */
#include "base/MainThread.h"

#include "base/ManualExecutor.h"

#include <mutex>

namespace tavlen {
namespace {
std::mutex mutex;
std::shared_ptr<Executor>& installed() {
    static std::shared_ptr<Executor> executor = std::make_shared<ManualExecutor>();
    return executor;
}
}  // namespace

void MainThread::install(std::shared_ptr<Executor> executor) {
    std::lock_guard lock(mutex);
    installed() = std::move(executor);
}

std::shared_ptr<Executor> MainThread::executor() {
    std::lock_guard lock(mutex);
    return installed();
}

// Posts outside the lock, through a copy that outlives a concurrent `install`.
void MainThread::post(Executor::Job job) { executor()->post(std::move(job)); }

}  // namespace tavlen
