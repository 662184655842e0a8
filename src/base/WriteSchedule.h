#pragma once

#include "base/Shared.h"
#include "base/UnsavedFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace tavlen {

// When the changes of a value bound to a file are written, and what became of the last
// write. A change is written at once and then at most once per interval, from a thread
// that runs while changes wait to be written. A write that fails leaves them waiting: it
// is tried again after the interval, then after twice as long each time up to sixteen
// intervals, and the file is in UnsavedFiles from the failure until a write succeeds.
// The owner writes (`start` gives the thread its write), saying through `begin` which
// changes a write takes and through `succeeded` or `failed` how it ended.
//
// Concurrency rule: every member is under mutex_, which is held for counting only, never
// over a write, so a thread that makes a change never waits for the file. The owner may
// hold its own locks around `begin`, `succeeded` and `failed` (mutex_ is had after them);
// the thread calls the owner's write without holding mutex_. A write that `begin` took
// includes every change counted before it, as long as the owner counts a change (calls
// `changed`) only once the change is in the value its write reads.
class WriteSchedule {
public:
    using Steady = std::chrono::steady_clock;

    // `label` and `file` name the file in UnsavedFiles.
    WriteSchedule(std::string label, std::filesystem::path file, std::chrono::milliseconds interval);
    ~WriteSchedule();
    WriteSchedule(const WriteSchedule&) = delete;
    WriteSchedule& operator=(const WriteSchedule&) = delete;

    // The owner's write, which the thread calls; no change is written before this. Its
    // stop token is requested by `stop`: a write that waits for another program gives up.
    void start(std::function<void(std::stop_token)> write);
    // Ends the thread, after the write it is in: before the members the write uses go.
    void stop();

    // Counts a change; answers its number.
    std::uint64_t changed();
    // The number of the last change counted.
    std::uint64_t lastChange() const;
    // Whether a change waits to be written.
    bool pending() const;

    // The owner's write begins: answers the number of the last change it takes, none when
    // no change waits.
    std::optional<std::uint64_t> begin();
    // The write that took the changes up to `upTo` is done (or found the file holding them).
    void succeeded(std::uint64_t upTo);
    // The write failed for `why`: its changes wait for the next try, which comes after a
    // growing delay.
    void failed(const std::string& why);
    // A write could not begin for `why` (the file's lock): as a failed one.
    void blocked(const std::string& why);

    // Waits until `deadline` at most for a write in progress that took change `number`:
    // none once the change is written, else why not, as the user is told.
    std::optional<std::string> unsaved(std::uint64_t number, Steady::time_point deadline) const;
    std::size_t failedWrites() const;

    static constexpr int longestDelayInIntervals = 16;

private:
    void run(std::stop_token stop);
    void noteFailure(const std::string& why);
    Steady::time_point nextTry() const;

    const UnsavedFiles::File name_;
    const std::chrono::milliseconds interval_;
    Shared<UnsavedFiles> unsaved_;

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::function<void(std::stop_token)> write_;
    // Changes counted, and how many of them are written: a change waits while they differ.
    std::uint64_t changes_ = 0;
    std::uint64_t written_ = 0;
    std::optional<Steady::time_point> lastTry_;
    // Failures since the last write that succeeded, the last one's cause, and when to try again.
    int failures_ = 0;
    std::optional<std::string> failure_;
    std::optional<Steady::time_point> retryAt_;
    std::size_t failedWrites_ = 0;
    // A write has begun and not ended yet.
    bool writing_ = false;
    mutable std::condition_variable writeEnded_;
    bool running_ = false;
    bool stopped_ = false;
    std::jthread thread_;
};

}  // namespace tavlen
