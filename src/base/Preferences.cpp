#include "base/Preferences.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/KeepAside.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace tavlen {
namespace {
constexpr auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
}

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
    try {
        if (auto content = AtomicFile::read(file_)) {
            auto parsed = Json::parse(*content);
            if (!parsed.is_object()) throw std::runtime_error("not a JSON object");
            values_ = std::move(parsed);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavlen: cannot read the preferences %s: %s\n", file_.c_str(), error.what());
        keepAside_ = true;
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
    std::vector<std::shared_ptr<Listener>> toCall;
    {
        std::lock_guard lock(mutex_);
        if (value) {
            values_[key] = *value;
        } else {
            values_.erase(key);
        }
        write();
        auto [first, last] = listeners_.equal_range(key);
        for (auto it = first; it != last; ++it) toCall.push_back(it->second.second);
    }
    for (const auto& listener : toCall) (*listener)(value);
}

void Preferences::write() {
    try {
        if (keepAside_) {
            keepUnreadableFileAside(file_);
            keepAside_ = false;
        }
        AppPaths::createFolder(file_.parent_path(), std::filesystem::perms::owner_all);
        AtomicFile::write(file_, values_.dump(2), ownerOnly);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavlen: cannot write the preferences %s: %s\n", file_.c_str(), error.what());
    }
}

Subscription Preferences::listen(const std::string& key, Listener listener) {
    std::lock_guard lock(mutex_);
    const auto id = ++serial_;
    listeners_.emplace(key, std::make_pair(id, std::make_shared<Listener>(std::move(listener))));
    return Subscription([this, key, id] {
        std::lock_guard guard(mutex_);
        auto [first, last] = listeners_.equal_range(key);
        for (auto it = first; it != last; ++it) {
            if (it->second.first == id) {
                listeners_.erase(it);
                return;
            }
        }
    });
}

}  // namespace tavlen
