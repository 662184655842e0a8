#include "base/Preferences.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/BoundedJson.h"
#include "base/JsonObjectMerge.h"
#include "base/KeepAside.h"
#include "base/ReplacedFile.h"
#include "base/SharedRegistry.h"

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

struct FileObject {
    std::string bytes;
    nlohmann::json object;
};

// The file's bytes and object; throws when it is there but holds no object.
std::optional<FileObject> readObject(const std::filesystem::path& file) {
    auto content = AtomicFile::read(file);
    if (!content) return std::nullopt;
    auto parsed = BoundedJson::parse<nlohmann::json>(*content);
    if (!parsed) throw std::runtime_error(parsed.message());
    if (!parsed.value().is_object()) throw std::runtime_error("not a JSON object");
    return FileObject{std::move(*content), std::move(parsed.value())};
}

void addKeys(std::vector<std::string>& keys, const std::vector<std::string>& more) {
    for (const auto& key : more) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
}

}  // namespace

Preferences& Preferences::standard() { return forFile(AppPaths::preferencesFile()); }

Preferences& Preferences::forFile(const std::filesystem::path& file) {
    // Never destroyed: holders of shared values may outlive static destruction at exit.
    static auto* registryMutex = new std::mutex;
    static auto* registry = new std::map<std::filesystem::path, std::unique_ptr<Preferences>>;
    std::lock_guard lock(*registryMutex);
    auto& slot = (*registry)[std::filesystem::absolute(file).lexically_normal()];
    if (!slot) slot.reset(new Preferences(file));
    return *slot;
}

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    std::lock_guard lock(mutex_);
    takeOverFile();
    SharedRegistry::instance().registerFlush(this, [this](SharedRegistry::Deadline deadline) { flush(deadline); });
}

std::vector<std::string> Preferences::takeOverFile() {
    const auto current = FileIdentity::of(file_);
    // Gone: what is held here is all there is, and the next write puts it back.
    if (!current || current == knownIdentity_) return {};
    std::optional<FileObject> read;
    try {
        read = readObject(file_);
    } catch (const std::exception& error) {
        if (!keepAside_) {
            std::fprintf(stderr, "tavlen: cannot read the preferences %s: %s\n", file_.c_str(), error.what());
        }
        keepAside_ = true;
        return {};
    }
    keepAside_ = false;
    knownIdentity_ = current;
    if (!read) return {};
    const auto preferred = changedAt_ >= current->modifiedNanoseconds ? MergeSide::ours : MergeSide::theirs;
    auto merged = mergeJsonObjects(known_, values_, read->object, preferred);
    if (merged.conflict) keepLoserAside(preferred == MergeSide::theirs, read->bytes);
    std::set<std::string> keys;
    for (const auto& [key, value] : values_.items()) {
        if (!merged.value.contains(key) || merged.value[key] != value) keys.insert(key);
    }
    for (const auto& [key, value] : merged.value.items()) {
        if (!values_.contains(key)) keys.insert(key);
    }
    values_ = std::move(merged.value);
    known_ = std::move(read->object);
    return {keys.begin(), keys.end()};
}

void Preferences::keepLoserAside(bool oursLost, const std::string& theirBytes) {
    try {
        if (oursLost) {
            keepCopyAside(file_, values_.dump(2), "conflict", "held here lost to a later change by another program");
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
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        changed = takeOverFile();
        const auto found = values_.find(key);
        const bool holds = value ? found != values_.end() && *found == *value : found == values_.end();
        if (!holds) {
            if (value) {
                values_[key] = *value;
            } else {
                values_.erase(key);
            }
            changedAt_ = FileIdentity::clockNanoseconds();
            addKeys(changed, {key});
        }
        // What the file holds already is not written again, nor is the file locked for it.
        if (values_ != known_) addKeys(changed, writeIfFree());
    }
    tell(changed);
}

std::vector<std::string> Preferences::writeIfFree() {
    std::optional<FileUpdateLock> fileLock;
    try {
        // Made here first, so that the lock does not make the folder with looser rights.
        AppPaths::createFolder(file_.parent_path(), std::filesystem::perms::owner_all);
        fileLock = FileUpdateLock::tryTake(file_);
        if (!fileLock) {
            writeWanted_ = true;
            if (!writerRunning_) {
                // The last one has left its loop: it ended under mutex_, which is held here.
                if (writer_.joinable()) writer_.join();
                // It starts by waiting for mutex_.
                writer_ = std::thread([this] { writeWhenFree(); });
                writerRunning_ = true;
            }
            return {};
        }
    } catch (const std::exception& error) {
        // Writing unlocked beats losing the change: the write reports its own failure.
        std::fprintf(stderr, "tavlen: cannot lock the preferences %s: %s\n", file_.c_str(), error.what());
    }
    auto changed = takeOverFile();
    if (values_ != known_) write();
    return changed;
}

void Preferences::writeWhenFree() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!writeWanted_) {
                writerRunning_ = false;
                writerEnded_.notify_all();
                return;
            }
            writeWanted_ = false;
        }
        try {
            std::vector<std::string> changed;
            {
                std::optional<FileUpdateLock> fileLock;
                try {
                    fileLock.emplace(file_);
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "tavlen: cannot lock the preferences %s: %s\n", file_.c_str(), error.what());
                }
                std::lock_guard lock(mutex_);
                changed = takeOverFile();
                if (values_ != known_) write();
            }
            tell(changed);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tavlen: cannot write the preferences %s: %s\n", file_.c_str(), error.what());
        }
    }
}

void Preferences::flush(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    const auto ended = [&] { return !writerRunning_; };
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        writerEnded_.wait(lock, ended);
    } else if (!writerEnded_.wait_until(lock, deadline, ended)) {
        std::fprintf(stderr, "tavlen: did not write the preferences %s in time: another program holds them\n",
                     file_.c_str());
    }
}

void Preferences::reload() {
    ++tellingDepth;
    struct Leave {
        ~Leave() { --tellingDepth; }
    } leave;
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        changed = takeOverFile();
    }
    tell(changed);
}

void Preferences::tell(const std::vector<std::string>& keys) {
    std::lock_guard telling(telling_);
    ++tellingDepth;
    struct Leave {
        ~Leave() { --tellingDepth; }
    } leave;
    for (const auto& key : keys) {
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

void Preferences::write() {
    try {
        if (keepAside_) {
            const bool kept = keepUnreadableFileAside(file_).has_value();
            std::error_code ignored;
            if (!kept && std::filesystem::status(file_, ignored).type() != std::filesystem::file_type::not_found) {
                std::fprintf(stderr, "tavlen: did not write the preferences %s, so as not to lose what is there\n",
                             file_.c_str());
                return;
            }
            keepAside_ = false;
        }
        AppPaths::createFolder(file_.parent_path(), std::filesystem::perms::owner_all);
        knownIdentity_ = ReplacedFile::writeOwnerOnly(file_, values_.dump(2));
        known_ = values_;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavlen: cannot write the preferences %s: %s\n", file_.c_str(), error.what());
    }
}

Subscription Preferences::listen(const std::string& key, Listener listener) {
    std::lock_guard lock(mutex_);
    if (!watch_) {
        std::error_code ignored;
        std::filesystem::create_directories(file_.parent_path(), ignored);
        // An empty name means the kernel dropped events: look at the file again.
        watch_ = std::make_unique<FolderWatch>(file_.parent_path(),
                                               [this, name = file_.filename().string()](const std::string& entry) {
                                                   if (entry.empty() || entry == name) reload();
                                               });
    }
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
