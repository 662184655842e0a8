/*
 * Performs one write in a fixed order: check for waiting changes, take the file's update lock,
 * take the owner's `writing` lock, and only then ask the schedule which changes the write takes.
 * Because `begin` runs after both locks are held, the changes it counts are all in the value that
 * `write` then reads.
 */
#include "base/WriteUnderUpdateLock.h"

#include "base/FileUpdateLock.h"

#include <exception>

namespace tavlen {

void writeUnderUpdateLock(const std::filesystem::path& file, WriteSchedule& schedule, std::mutex& writing,
                          std::chrono::steady_clock::time_point deadline, std::stop_token stop,
                          const std::function<std::optional<std::string>()>& write) {
    if (!schedule.pending()) return;
    std::optional<FileUpdateLock> updating;
    try {
        updating = FileUpdateLock::tryTakeUntil(file, deadline, stop);
    } catch (const std::exception& error) {
        schedule.blocked(error.what());
        return;
    }
    // A stop requested while waiting for the lock returns without telling the schedule, so no
    // failure is noted and the changes stay pending; a lock already taken is released when
    // `updating` goes.
    if (stop.stop_requested()) return;
    if (!updating) {
        schedule.blocked("another program holds it");
        return;
    }
    std::lock_guard lock(writing);
    const auto upTo = schedule.begin();
    if (!upTo) return;
    std::optional<std::string> failure;
    // An exception from `write` counts as a failure whose reason is its text.
    try {
        failure = write();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure) {
        schedule.failed(*failure);
    } else {
        schedule.succeeded(*upTo);
    }
}

}  // namespace tavlen
