#include "base/Preferences.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/BoundedJson.h"
#include "base/ReplacedFile.h"
#include "base/KeepAside.h"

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

// The file's object; throws when it is there but not one.
std::optional<nlohmann::json> readObject(const std::filesystem::path& file) {
    auto content = AtomicFile::read(file);
    if (!content) return std::nullopt;
    auto parsed = BoundedJson::parse<nlohmann::json>(*content);
    if (!parsed) throw std::runtime_error(parsed.message());
    if (!parsed.value().is_object()) throw std::runtime_error("not a JSON object");
    return std::move(parsed.value());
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
}

std::vector<std::string> Preferences::takeOverFile() {
    const auto current = FileIdentity::of(file_);
    // Gone: what is held here is all there is, and the next write puts it back.
    if (!current || current == knownIdentity_) return {};
    std::optional<Json> read;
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
    std::set<std::string> keys;
    for (const auto& [key, value] : values_.items()) {
        if (!read->contains(key) || (*read)[key] != value) keys.insert(key);
    }
    for (const auto& [key, value] : read->items()) {
        if (!values_.contains(key)) keys.insert(key);
    }
    values_ = std::move(*read);
    return {keys.begin(), keys.end()};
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
    const auto holds = [&] {
        const auto found = values_.find(key);
        return value ? found != values_.end() && *found == *value : found == values_.end();
    };
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        changed = takeOverFile();
        // What is stored already is not written again, nor is the file locked for it.
        if (!holds()) {
            const auto fileLock = lockFile();
            // Another process may have written since the look above.
            for (auto& other : takeOverFile()) {
                if (std::find(changed.begin(), changed.end(), other) == changed.end()) changed.push_back(other);
            }
            if (!holds()) {
                if (value) {
                    values_[key] = *value;
                } else {
                    values_.erase(key);
                }
                write();
                if (std::find(changed.begin(), changed.end(), key) == changed.end()) changed.push_back(key);
            }
        }
    }
    tell(changed);
}

std::optional<FileUpdateLock> Preferences::lockFile() const {
    try {
        // Made here first, so that the lock does not make the folder with looser rights.
        AppPaths::createFolder(file_.parent_path(), std::filesystem::perms::owner_all);
        return std::optional<FileUpdateLock>(std::in_place, file_);
    } catch (const std::exception& error) {
        // Writing unlocked beats losing the change: the write reports its own failure.
        std::fprintf(stderr, "tavlen: cannot lock the preferences %s: %s\n", file_.c_str(), error.what());
        return std::nullopt;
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
        ReplacedFile::writeOwnerOnly(file_, values_.dump(2));
        knownIdentity_ = FileIdentity::of(file_);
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
