/*
 * Turns a FolderWatch's callbacks into a counted event stream. The watch thread calls `arrived`,
 * which raises `pending_` under `mutex_` and wakes readers; `next` waits on `changed_` until an
 * event is pending or the stream is finished, then takes one. `finished_` starts true, is cleared
 * by `watching` before the watch exists, and is set again by `cancel` once the watch is gone, so
 * later callbacks are not counted.
 */
#include "clients/ObsidianChangeStream.h"

#include "base/FolderWatch.h"

namespace tavlen {

std::shared_ptr<ObsidianChangeStream> ObsidianChangeStream::watching(const std::filesystem::path& folder) {
    std::shared_ptr<ObsidianChangeStream> stream(new ObsidianChangeStream());
    {
        std::lock_guard lock(stream->mutex_);
        // Cleared before the watch starts, so its first callbacks are counted rather than dropped
        // as after a cancel.
        stream->finished_ = false;
    }
    auto* raw = stream.get();
    // The callback keeps a raw pointer; `cancel`, which the destructor runs, destroys the watch
    // before the stream goes.
    auto watch = std::make_unique<FolderWatch>(folder, [raw](const std::string&) { raw->arrived(); });
    if (!watch->isWatching()) {
        stream->cancel();
        return stream;
    }
    std::lock_guard lock(stream->watchMutex_);
    stream->watch_ = std::move(watch);
    return stream;
}

std::shared_ptr<ObsidianChangeStream> ObsidianChangeStream::finished() {
    return std::shared_ptr<ObsidianChangeStream>(new ObsidianChangeStream());
}

ObsidianChangeStream::~ObsidianChangeStream() { cancel(); }

void ObsidianChangeStream::arrived() {
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        ++pending_;
    }
    changed_.notify_all();
}

bool ObsidianChangeStream::next(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [&] { return pending_ > 0 || finished_; });
    // Pending events are still handed out after finishing; false comes only with nothing pending,
    // whether from finishing, a stop or the time limit.
    if (pending_ == 0) return false;
    --pending_;
    return true;
}

bool ObsidianChangeStream::next(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return pending_ > 0 || finished_; });
    if (pending_ == 0) return false;
    --pending_;
    return true;
}

std::uint64_t ObsidianChangeStream::buffered() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

bool ObsidianChangeStream::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void ObsidianChangeStream::cancel() {
    std::unique_ptr<FolderWatch> ending;
    {
        std::lock_guard lock(watchMutex_);
        ending = std::move(watch_);
    }
    // Joins the watch's thread, which may be waiting for mutex_ inside arrived().
    ending.reset();
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

}  // namespace tavlen
