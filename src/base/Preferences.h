#pragma once

#include "base/FileIdentity.h"
#include "base/FileUpdateLock.h"
#include "base/FolderWatch.h"
#include "base/Subscription.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavlen {

// The user's preferences: one JSON object of typed values under fixed keys, in a file
// only its owner can read (it holds the chat service's key). A change is in effect in
// this process at once and goes to the file at once, atomically, unless another writer
// holds the file: then it follows as soon as that one lets go. One instance per file in
// a process.
//
// The file is also edited by hand and by other processes. While anyone listens, the file
// is watched and outside changes are taken over at once. Taking over another version
// merges it key by key (mergeJsonObjects) with the changes made here since the version
// both last had, so a change not written yet is never replaced by an older copy, nor an
// outside change by ours; of a key both changed differently the later change wins (ours:
// the last change here; theirs: the file's time), and the losing version is kept beside
// the file as a conflict copy.
//
// Concurrency rule: every write of the file holds its FileUpdateLock from taking over what
// is on disk to the rename, so that processes storing different keys at once lose neither.
// Nothing waits for that lock while holding mutex_, so no caller of `set` or `value` (the
// UI thread among them) ever waits for another process: a change only tries the lock, and
// when another holds it, leaves the write to the writer thread, which waits for the lock
// first and takes mutex_ after. A file that cannot be read is kept aside before it is
// replaced, and is not replaced while it cannot be kept aside.
class Preferences {
public:
    using Json = nlohmann::json;
    using Listener = std::function<void(const std::optional<Json>&)>;

    // The preferences of AppPaths::preferencesFile() as it is at the call.
    static Preferences& standard();
    static Preferences& forFile(const std::filesystem::path& file);

    std::optional<Json> value(const std::string& key) const;
    // Stores `value` under `key` and writes the file (unless it holds that value already),
    // at once or, while another writer holds the file, from the writer thread; every
    // listener of the key has seen the value before this returns. A failed write is
    // reported on standard error; the value stays in effect for this process.
    void set(const std::string& key, Json value);
    void remove(const std::string& key);
    // Waits until no change waits for another writer, until `deadline` at most (a change
    // still waiting then is reported): called when the application quits.
    void flush(std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

    // `listener` runs after each change of `key`: on the writer's thread for a change made
    // in this process, on the watch's thread for an outside change.
    Subscription listen(const std::string& key, Listener listener);

    const std::filesystem::path& file() const { return file_; }

private:
    explicit Preferences(std::filesystem::path file);
    void change(const std::string& key, std::optional<Json> value);
    void reload();
    // Takes over the file's content when it is not the version held here; answers the
    // keys whose values changed. Holding mutex_.
    std::vector<std::string> takeOverFile();
    // Writes what is not written yet when the file's lock is free; else leaves it to the
    // writer thread. Answers the keys that taking over the file changed. Holding mutex_.
    std::vector<std::string> writeIfFree();
    // The writer thread: waits for the file's lock and writes, while changes wait for it.
    void writeWhenFree();
    // Writes values_ (keeping an unreadable file aside first). Holding mutex_ and, when it
    // can be had, the file's lock.
    void write();
    void keepLoserAside(bool oursLost, const std::string& theirBytes);
    void tell(const std::vector<std::string>& keys);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    // The values in effect here: the version of the file in `known_` plus the changes made
    // here that are not written yet.
    Json values_ = Json::object();
    Json known_ = Json::object();
    // The version of the file that known_ came from or went to.
    std::optional<FileIdentity> knownIdentity_;
    // When a value was last changed here, by the file system's clock.
    std::int64_t changedAt_ = 0;
    // The file was there but could not be read: keep it aside before the next write.
    bool keepAside_ = false;
    // A change waits for the writer thread; the thread runs.
    bool writeWanted_ = false;
    bool writerRunning_ = false;
    std::condition_variable writerEnded_;
    std::thread writer_;
    std::uint64_t serial_ = 0;
    std::multimap<std::string, std::pair<std::uint64_t, std::shared_ptr<Listener>>> listeners_;
    // Listeners are told one change after another, each with the value of that moment,
    // so that a slower thread cannot leave a holder with an older value.
    std::recursive_mutex telling_;
    // Runs while anyone listens: a process has few inotify instances to spare.
    std::unique_ptr<FolderWatch> watch_;
};

}  // namespace tavlen
