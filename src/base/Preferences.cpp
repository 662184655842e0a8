/*
 * Keeps one file's preferences in memory per process and in step with the file. `change` updates
 * `values_` under `mutex_`, counts the change and tells listeners. The schedule's thread runs
 * `writePending`, which, under the file's update lock, merges any outside version in through
 * `takeOverFile` before `write` replaces the file. `known_` holds the file's content as last read
 * or written and is the base of each three-way merge.
 */
#include "base/Preferences.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/BoundedJson.h"
#include "base/JsonObjectMerge.h"
#include "base/KeepAside.h"
#include "base/ReplacedFile.h"
#include "base/SharedRegistry.h"
#include "base/WriteUnderUpdateLock.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

namespace tavlen {
namespace {

// How deep this thread is in telling listeners.
thread_local int tellingDepth = 0;

// The bytes are kept beside the parsed object so that a losing outside version is copied aside
// exactly as it was.
struct FileObject {
    std::string bytes;
    nlohmann::json object;
};

// The file's bytes and object; throws when it is there but holds no object.
std::optional<FileObject> readObject(const std::filesystem::path& file) {
    auto content = AtomicFile::read(file);
    if (!content) return std::nullopt;
    // A missing file gives no value; one that holds no valid JSON or no object throws, which
    // `takeOverFile` turns into keeping it aside.
    auto parsed = BoundedJson::parse<nlohmann::json>(*content);
    if (!parsed) throw std::runtime_error(parsed.message());
    if (!parsed.value().is_object()) throw std::runtime_error("not a JSON object");
    return FileObject{std::move(*content), std::move(parsed.value())};
}

}  // namespace

Preferences& Preferences::standard() { return forFile(AppPaths::preferencesFile()); }

Preferences& Preferences::forFile(const std::filesystem::path& file) {
    // Never destroyed: holders of shared values may outlive static destruction at exit.
    static auto* registryMutex = new std::mutex;
    static auto* registry = new std::map<std::filesystem::path, std::unique_ptr<Preferences>>;
    std::lock_guard lock(*registryMutex);
    // Keyed by the absolute, lexically normal path, so that `prefs.json` and `./prefs.json` from
    // one working directory share an instance.
    auto& slot = (*registry)[std::filesystem::absolute(file).lexically_normal()];
    if (!slot) slot.reset(new Preferences(file));
    return *slot;
}

Preferences::Preferences(std::filesystem::path file)
    : file_(std::move(file)), schedule_("設定ファイル", file_, writeInterval) {
    {
        std::lock_guard writing(writeMutex_);
        // The file is taken over before the writer starts, so the values begin as what is on disk
        // and the first write has a base to merge with.
        takeOverFile();
    }
    schedule_.start([this](std::stop_token stop) { writePending(Deadline::max(), stop); });
    SharedRegistry::instance().registerFlush(this, [this](SharedRegistry::Deadline deadline) { flush(deadline); });
}

std::vector<std::string> Preferences::takeOverFile() {
    // Compared by identity, so a file this instance wrote or read last is not read again.
    const auto current = FileIdentity::of(file_);
    // Gone: what is held here is all there is, and the next write puts it back.
    if (!current || current == knownIdentity_) return {};
    std::optional<FileObject> read;
    try {
        read = readObject(file_);
    } catch (const std::exception& error) {
        // The message is printed once per run of failures, since `keepAside_` stays set until a
        // read succeeds.
        if (!keepAside_) {
            std::fprintf(stderr, "tavlen: cannot read the preferences %s: %s\n", file_.c_str(), error.what());
        }
        keepAside_ = true;
        return {};
    }
    keepAside_ = false;
    knownIdentity_ = current;
    if (!read) return {};
    std::set<std::string> keys;
    auto preferred = MergeSide::ours;
    bool conflict = false;
    std::string ours;
    {
        std::lock_guard lock(mutex_);
        // The later change wins: with `changedAt_` at 5000 ns and a file stamped 4000 ns ours is
        // preferred, while a file stamped 6000 ns makes theirs preferred.
        preferred = changedAt_ >= current->modifiedNanoseconds ? MergeSide::ours : MergeSide::theirs;
        auto merged = mergeJsonObjects(known_, values_, read->object, preferred);
        conflict = merged.conflict;
        // Dumped before the merge replaces `values_`, as the copy to keep aside when our side
        // loses.
        if (conflict && preferred == MergeSide::theirs) ours = values_.dump(2);
        // A key counts as changed when the merge altered or dropped it, or, in the loop below,
        // added it.
        for (const auto& [key, value] : values_.items()) {
            if (!merged.value.contains(key) || merged.value[key] != value) keys.insert(key);
        }
        for (const auto& [key, value] : merged.value.items()) {
            if (!values_.contains(key)) keys.insert(key);
        }
        values_ = std::move(merged.value);
        known_ = std::move(read->object);
    }
    if (conflict) keepLoserAside(preferred == MergeSide::theirs, ours, read->bytes);
    return {keys.begin(), keys.end()};
}

void Preferences::keepLoserAside(bool oursLost, const std::string& ours, const std::string& theirBytes) {
    try {
        if (oursLost) {
            keepCopyAside(file_, ours, "conflict", "held here lost to a later change by another program");
        } else {
            keepCopyAside(file_, theirBytes, "conflict", "written by another program lost to a later change");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavlen: a version of the preferences %s that lost a conflict cannot be kept: %s\n",
                     file_.c_str(), error.what());
    }
}

std::optional<Preferences::Json> Preferences::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return *found;
}

void Preferences::set(const std::string& key, Json value) { change(key, std::move(value)); }

void Preferences::remove(const std::string& key) { change(key, std::nullopt); }

void Preferences::change(const std::string& key, std::optional<Json> value) {
    {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(key);
        // Storing an equal value or removing an absent key returns here, so it moves no change
        // time, schedules no write and tells no listener.
        const bool holds = value ? found != values_.end() && *found == *value : found == values_.end();
        if (holds) return;
        if (value) {
            values_[key] = std::move(*value);
        } else {
            values_.erase(key);
        }
        // Stamped by the file system's clock so that `takeOverFile` can compare it with a file's
        // modification time.
        changedAt_ = FileIdentity::clockNanoseconds();
        schedule_.changed();
    }
    // Told outside `mutex_`, so a listener may read or set values.
    tell({key});
}

void Preferences::writePending(Deadline deadline, std::stop_token stop) {
    if (!schedule_.pending()) return;
    // Made here first, so that the lock does not make the folder with looser rights.
    AppPaths::createFolder(file_.parent_path(), std::filesystem::perms::owner_all);
    std::vector<std::string> changed;
    writeUnderUpdateLock(file_, schedule_, writeMutex_, deadline, stop, [&]() -> std::optional<std::string> {
        // Outside versions are merged in before writing, so a key another process stored meanwhile
        // is kept.
        changed = takeOverFile();
        std::optional<Json> values;
        {
            std::lock_guard lock(mutex_);
            // What the file holds already is not written again.
            if (values_ != known_) values = values_;
        }
        return values ? write(std::move(*values)) : std::nullopt;
    });
    // Keys changed by the take over are told only after `writeUnderUpdateLock` returns.
    tell(changed);
}

void Preferences::flush(Deadline deadline) { writeNow(deadline); }

std::optional<std::string> Preferences::writeNow(Deadline deadline) {
    // Taken before writing, so the answer concerns the changes made up to this call, not later
    // ones.
    const auto change = schedule_.lastChange();
    writePending(deadline);
    return schedule_.unsaved(change, deadline);
}

std::size_t Preferences::writeCount() const {
    std::lock_guard writing(writeMutex_);
    return writes_;
}

void Preferences::reload() {
    ++tellingDepth;
    struct Leave {
        ~Leave() { --tellingDepth; }
    } leave;
    std::vector<std::string> changed;
    {
        std::lock_guard writing(writeMutex_);
        changed = takeOverFile();
    }
    tell(changed);
}

void Preferences::tell(const std::vector<std::string>& keys) {
    // Recursive, as a listener that calls `set` re-enters `tell` on the same thread.
    std::lock_guard telling(telling_);
    ++tellingDepth;
    struct Leave {
        ~Leave() { --tellingDepth; }
    } leave;
    for (const auto& key : keys) {
        // Listeners and the current value are copied under `mutex_` and called outside it; the
        // shared pointers keep a listener alive if it unsubscribes during its own call.
        std::vector<std::shared_ptr<Listener>> toCall;
        std::optional<Json> current;
        {
            std::lock_guard lock(mutex_);
            if (auto found = values_.find(key); found != values_.end()) current = *found;
            auto [first, last] = listeners_.equal_range(key);
            for (auto it = first; it != last; ++it) toCall.push_back(it->second.second);
        }
        for (const auto& listener : toCall) (*listener)(current);
    }
}

std::optional<std::string> Preferences::write(Json values) {
    try {
        if (keepAside_) {
            // An unreadable file is replaced only once it has been copied aside, or when it is
            // gone.
            const bool kept = keepUnreadableFileAside(file_).has_value();
            std::error_code ignored;
            if (!kept && std::filesystem::status(file_, ignored).type() != std::filesystem::file_type::not_found) {
                return "it cannot be read and cannot be kept aside, so as not to lose what is there";
            }
            keepAside_ = false;
        }
        AppPaths::createFolder(file_.parent_path(), std::filesystem::perms::owner_all);
        // The new identity marks this write as known, so the watch's reload of it does not read it
        // back.
        knownIdentity_ = ReplacedFile::writeOwnerOnly(file_, values.dump(2));
        ++writes_;
        std::lock_guard lock(mutex_);
        known_ = std::move(values);
        return std::nullopt;
    } catch (const std::exception& error) {
        return error.what();
    }
}

Subscription Preferences::listen(const std::string& key, Listener listener) {
    std::lock_guard lock(mutex_);
    // The folder watch starts with the first listener; the folder is made first so that there is
    // something to watch.
    if (!watch_) {
        std::error_code ignored;
        std::filesystem::create_directories(file_.parent_path(), ignored);
        // An empty name means the kernel dropped events: look at the file again.
        watch_ = std::make_unique<FolderWatch>(file_.parent_path(),
                                               [this, name = file_.filename().string()](const std::string& entry) {
                                                   // Any event for the file, or a lost event, rereads
                                                   // it on the watch's thread.
                                                   if (entry.empty() || entry == name) reload();
                                               });
    }
    // A serial number tells apart listeners of one key, so each subscription removes only its own.
    const auto id = ++serial_;
    listeners_.emplace(key, std::make_pair(id, std::make_shared<Listener>(std::move(listener))));
    return Subscription([this, key, id] {
        std::unique_ptr<FolderWatch> retired;
        {
            std::lock_guard guard(mutex_);
            auto [first, last] = listeners_.equal_range(key);
            for (auto it = first; it != last; ++it) {
                if (it->second.first == id) {
                    listeners_.erase(it);
                    break;
                }
            }
            // A listener that goes away while being told (on the watch's own thread, or
            // while the watch waits to tell) leaves the watch to the next one.
            if (listeners_.empty() && tellingDepth == 0) retired = std::move(watch_);
        }
        // Stopped outside the lock: the watch's thread may be waiting for it.
    });
}

}  // namespace tavlen
