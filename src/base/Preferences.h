#pragma once

#include "base/FileIdentity.h"
#include "base/FolderWatch.h"
#include "base/Subscription.h"
#include "base/WriteSchedule.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tavlen {

// The user's preferences: one JSON object of typed values under fixed keys, in a file
// only its owner can read (it holds the chat service's key). A change is in effect in
// this process at once; the file follows from a thread of its own, at once and then at
// most once per write interval, so that typing into a field makes a few writes rather than
// one a key (WriteSchedule: a write that fails keeps the changes and is tried again after
// a growing delay, the file listed in UnsavedFiles meanwhile). Whoever quits writes what
// waits (`flush`). One instance per file in a process.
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
// The file's lock is had before writeMutex_ (which orders the writes and the watch's take
// overs), and mutex_ (the values) after both, held to read, change or merge values only,
// never over file work; so no caller of `set` or `value` (the UI thread among them) ever
// waits for the file or for another process. A change is counted (WriteSchedule::changed)
// under mutex_ once it is in the values, so a write that takes the count writes the change.
// A file that cannot be read is kept aside before it is replaced, and is not replaced
// while it cannot be kept aside.
class Preferences {
public:
    using Json = nlohmann::json;
    using Listener = std::function<void(const std::optional<Json>&)>;
    using Deadline = std::chrono::steady_clock::time_point;

    // The preferences of AppPaths::preferencesFile() as it is at the call.
    static Preferences& standard();
    static Preferences& forFile(const std::filesystem::path& file);

    std::optional<Json> value(const std::string& key) const;
    // Stores `value` under `key`; every listener of the key has seen the value before this
    // returns. The file follows from the writer's thread (unless it holds that value already).
    void set(const std::string& key, Json value);
    void remove(const std::string& key);
    // Writes what waits now, on the calling thread, waiting for another writer until
    // `deadline` at most; a change that cannot be written by then keeps waiting, and is
    // reported: called when the application quits.
    void flush(Deadline deadline = Deadline::max());
    // As `flush`: none once the changes made so far are in the file, else why not.
    std::optional<std::string> writeNow(Deadline deadline);

    // `listener` runs after each change of `key`: on the caller's thread for a change made
    // in this process, on the writer's or the watch's thread for an outside change.
    Subscription listen(const std::string& key, Listener listener);

    const std::filesystem::path& file() const { return file_; }
    // Writes of the file made here.
    std::size_t writeCount() const;

    // Between two writes of the file.
    static constexpr std::chrono::milliseconds writeInterval{1000};

private:
    explicit Preferences(std::filesystem::path file);
    void change(const std::string& key, std::optional<Json> value);
    void reload();
    // Takes over the file's content when it is not the version held here; answers the
    // keys whose values changed. Holding writeMutex_.
    std::vector<std::string> takeOverFile();
    // Writes what waits, as the writer does (writeUnderUpdateLock): holding the file's lock,
    // else (when it cannot be had by `deadline`, its lock file cannot be opened, or the
    // writer is stopped) leaving it waiting.
    void writePending(Deadline deadline, std::stop_token stop = {});
    // Writes `values` (keeping an unreadable file aside first): none, else why not.
    // Holding the file's lock and writeMutex_.
    std::optional<std::string> write(Json values);
    void keepLoserAside(bool oursLost, const std::string& ours, const std::string& theirBytes);
    void tell(const std::vector<std::string>& keys);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    // The values in effect here: the version of the file in `known_` plus the changes made
    // here that are not written yet.
    Json values_ = Json::object();
    Json known_ = Json::object();
    // When a value was last changed here, by the file system's clock.
    std::int64_t changedAt_ = 0;
    std::uint64_t serial_ = 0;
    std::multimap<std::string, std::pair<std::uint64_t, std::shared_ptr<Listener>>> listeners_;
    // Runs while anyone listens: a process has few inotify instances to spare.
    std::unique_ptr<FolderWatch> watch_;

    // The file as this instance last wrote or took it over; under writeMutex_.
    mutable std::mutex writeMutex_;
    std::optional<FileIdentity> knownIdentity_;
    // The file was there but could not be read: keep it aside before the next write.
    bool keepAside_ = false;
    std::size_t writes_ = 0;

    // Listeners are told one change after another, each with the value of that moment,
    // so that a slower thread cannot leave a holder with an older value.
    std::recursive_mutex telling_;
    // Last: its thread writes through the members above.
    WriteSchedule schedule_;
};

}  // namespace tavlen
