#include "base/WriteSchedule.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace tavlen {

WriteSchedule::WriteSchedule(std::string label, std::filesystem::path file, std::chrono::milliseconds interval)
    : name_{std::move(label), std::move(file), {}}, interval_(interval), unsaved_(UnsavedFiles::shared()) {}

WriteSchedule::~WriteSchedule() {
    stop();
    // Nothing is said of a file nobody writes any more; what was not written is on standard error.
    unsaved_.withLock([&](UnsavedFiles& files) { files.remove(name_.path); });
}

void WriteSchedule::start(std::function<void(std::stop_token)> write) {
    std::lock_guard lock(mutex_);
    write_ = std::move(write);
}

void WriteSchedule::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    // No change starts a thread any more, so thread_ is this thread's alone.
    thread_.request_stop();
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::uint64_t WriteSchedule::changed() {
    std::lock_guard lock(mutex_);
    const auto number = ++changes_;
    if (!running_ && write_ && !stopped_) {
        // The last one has left its loop: it ended under mutex_, which is held here.
        if (thread_.joinable()) thread_.join();
        running_ = true;
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    return number;
}

std::uint64_t WriteSchedule::lastChange() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

bool WriteSchedule::pending() const {
    std::lock_guard lock(mutex_);
    return changes_ != written_;
}

std::optional<std::uint64_t> WriteSchedule::begin() {
    std::lock_guard lock(mutex_);
    if (changes_ == written_) return std::nullopt;
    lastTry_ = Steady::now();
    writing_ = true;
    return changes_;
}

void WriteSchedule::succeeded(std::uint64_t upTo) {
    std::lock_guard lock(mutex_);
    written_ = std::max(written_, upTo);
    writing_ = false;
    writeEnded_.notify_all();
    if (!failure_) return;
    std::fprintf(stderr, "tavlen: wrote %s again\n", name_.path.c_str());
    failures_ = 0;
    failure_.reset();
    retryAt_.reset();
    // Under mutex_, so that the list follows the writes in their order.
    unsaved_.withLock([&](UnsavedFiles& files) { files.remove(name_.path); });
}

void WriteSchedule::failed(const std::string& why) {
    std::lock_guard lock(mutex_);
    writing_ = false;
    writeEnded_.notify_all();
    noteFailure(why);
}

void WriteSchedule::blocked(const std::string& why) {
    std::lock_guard lock(mutex_);
    noteFailure(why);
}

void WriteSchedule::noteFailure(const std::string& why) {
    ++failedWrites_;
    const auto delay = interval_ * (1 << std::min(failures_, 4));
    static_assert(1 << 4 == longestDelayInIntervals);
    ++failures_;
    retryAt_ = Steady::now() + delay;
    if (failure_ == why) return;
    std::fprintf(stderr, "tavlen: did not write %s: %s\n", name_.path.c_str(), why.c_str());
    failure_ = why;
    auto file = name_;
    file.why = why;
    unsaved_.withLock([&](UnsavedFiles& files) { files.add(std::move(file)); });
}

std::optional<std::string> WriteSchedule::unsaved(std::uint64_t number, Steady::time_point deadline) const {
    std::unique_lock lock(mutex_);
    writeEnded_.wait_until(lock, deadline, [&] { return written_ >= number || !writing_; });
    if (written_ >= number) return std::nullopt;
    auto file = name_;
    // Another write in this process held the file past the caller's bound.
    file.why = failure_.value_or("not written in time");
    return file.text();
}

std::size_t WriteSchedule::failedWrites() const {
    std::lock_guard lock(mutex_);
    return failedWrites_;
}

WriteSchedule::Steady::time_point WriteSchedule::nextTry() const {
    auto at = lastTry_ ? *lastTry_ + interval_ : Steady::time_point::min();
    if (retryAt_) at = std::max(at, *retryAt_);
    return at;
}

void WriteSchedule::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested() && changes_ != written_) {
        if (const auto due = nextTry(); Steady::now() < due) {
            wake_.wait_until(lock, stop, due, [] { return false; });
            continue;
        }
        // Also when the write takes nothing: the next comes an interval later, never in a loop.
        lastTry_ = Steady::now();
        lock.unlock();
        try {
            write_(stop);
        } catch (const std::exception& error) {
            failed(error.what());
        } catch (...) {
            failed("unknown error");
        }
        lock.lock();
    }
    running_ = false;
}

}  // namespace tavlen
