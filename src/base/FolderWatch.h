#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace tavlen {

// Watches one folder (not its subfolders) for changes made by this or any other process,
// on a thread of its own. The callback receives the name of the entry that was written,
// created, deleted, moved in or out, or had its attributes changed. An empty name means
// that anything in the folder may have changed, so the caller should look at the whole
// folder again: the kernel dropped events (its queue overflowed), or the watched folder
// itself was renamed or deleted. A renamed folder goes on being watched where it went.
//
// The callback runs on the watch's thread; an exception it throws is caught and reported
// on standard error. Do not destroy the watch from inside its own callback.
class FolderWatch {
public:
    using Callback = std::function<void(const std::string& entryName)>;

    // Starts watching `folder`. When it does not exist or is no folder, isWatching() is
    // false and the callback is never called.
    FolderWatch(std::filesystem::path folder, Callback onChange);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool isWatching() const;
    const std::filesystem::path& folder() const;

private:
    void run();
    void deliver(const std::string& entryName) const;

    std::filesystem::path folder_;
    Callback onChange_;
    int inotifyFd_ = -1;
    int wakeFd_ = -1;
    std::thread thread_;
};

}  // namespace tavlen
