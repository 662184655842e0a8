#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>

namespace tavlen {

class FolderWatch;

// The changes of one folder (not of its subfolders) as a stream of empty events. Every
// change is kept until the consumer reads it; the buffer is a count, so it cannot grow
// without bound. The watch ends when the consumer cancels the stream or drops it.
class ObsidianChangeStream {
public:
    // Watches `folder`; a folder that cannot be watched gives a stream that is finished at once.
    static std::shared_ptr<ObsidianChangeStream> watching(const std::filesystem::path& folder);
    // A stream without events that is finished at once.
    static std::shared_ptr<ObsidianChangeStream> finished();

    ~ObsidianChangeStream();
    ObsidianChangeStream(const ObsidianChangeStream&) = delete;
    ObsidianChangeStream& operator=(const ObsidianChangeStream&) = delete;

    // Takes the next event, waiting for one; false once the stream is finished and every
    // event was read, or when `stop` is requested.
    bool next(std::stop_token stop = {});
    // As next, also false when no event came within `limit`.
    bool next(std::chrono::milliseconds limit);

    // Events that arrived and were not read yet.
    std::uint64_t buffered() const;
    // True when no more events can arrive.
    bool isFinished() const;
    // Stops watching; events already buffered can still be read.
    void cancel();

private:
    ObsidianChangeStream() = default;
    void arrived();

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::uint64_t pending_ = 0;
    bool finished_ = true;

    // Ended by cancel(), which the destructor calls; its thread calls arrived().
    std::mutex watchMutex_;
    std::unique_ptr<FolderWatch> watch_;
};

}  // namespace tavlen
