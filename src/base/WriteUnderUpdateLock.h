#pragma once

#include "base/WriteSchedule.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace tavlen {

// One write of a file that other processes write too, for the WriteSchedule that counts its
// changes: the steps every writer of such a file takes, in the order its concurrency rule
// needs. Does nothing when no change waits. Takes the file's FileUpdateLock, waiting until
// `deadline` at most and no longer once `stop` is requested, then `writing` (the owner's
// lock over the version of the file it holds); begins the write (WriteSchedule::begin) and
// runs `write`, which takes over what is on disk and writes the file unless it holds the
// changes already: none when it does now, else why not (as is an exception's text). The
// schedule is told how the write ended.
//
// Without the lock nothing is written: a write could replace unseen a change another
// program makes meanwhile. A lock that another program holds past `deadline`, and one whose
// lock file cannot be opened or locked (a read-only folder, a full disk, a lock file of
// another owner or mode), leave the changes waiting as a failed write does
// (WriteSchedule::blocked): said, and tried again until the lock can be had. A stopped
// write leaves them waiting and says nothing.
void writeUnderUpdateLock(const std::filesystem::path& file, WriteSchedule& schedule, std::mutex& writing,
                          std::chrono::steady_clock::time_point deadline, std::stop_token stop,
                          const std::function<std::optional<std::string>()>& write);

}  // namespace tavlen
