#pragma once

#include "base/FileIdentity.h"
#include "base/FileUpdateLock.h"
#include "base/FolderWatch.h"
#include "base/Subscription.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// The user's preferences: one JSON object of typed values under fixed keys, in a file
// only its owner can read (it holds the chat service's key). Every write goes to the
// file at once, atomically. One instance per file in a process.
//
// The file is also edited by hand and by other processes. While anyone listens, the file
// is watched and outside changes are taken over at once. A write first takes over
// whatever the file holds that this process has not seen, then changes only its own key,
// so it never puts back an older copy.
//
// Concurrency rule: every read-modify-write of the file holds its FileUpdateLock from the
// read to the rename, so that processes storing different keys at once lose neither.
// Within a process, mutex_ is taken before the file's lock, never the other way round. A file that cannot be read is kept aside before it
// is replaced, and is not replaced while it cannot be kept aside.
class Preferences {
public:
    using Json = nlohmann::json;
    using Listener = std::function<void(const std::optional<Json>&)>;

    // The preferences of AppPaths::preferencesFile() as it is at the call.
    static Preferences& standard();
    static Preferences& forFile(const std::filesystem::path& file);

    std::optional<Json> value(const std::string& key) const;
    // Stores `value` under `key` and writes the file (unless it holds that value already);
    // every listener of the key has seen the value before this returns. A failed write is reported on standard error; the
    // value stays in effect for this process.
    void set(const std::string& key, Json value);
    void remove(const std::string& key);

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
    void write();
    // The file's update lock, or none (reported) when it cannot be taken.
    std::optional<FileUpdateLock> lockFile() const;
    void tell(const std::vector<std::string>& keys);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    Json values_ = Json::object();
    // The version of the file that values_ came from or went to.
    std::optional<FileIdentity> knownIdentity_;
    // The file was there but could not be read: keep it aside before the next write.
    bool keepAside_ = false;
    std::uint64_t serial_ = 0;
    std::multimap<std::string, std::pair<std::uint64_t, std::shared_ptr<Listener>>> listeners_;
    // Listeners are told one change after another, each with the value of that moment,
    // so that a slower thread cannot leave a holder with an older value.
    std::recursive_mutex telling_;
    // Runs while anyone listens: a process has few inotify instances to spare.
    std::unique_ptr<FolderWatch> watch_;
};

}  // namespace tavlen
