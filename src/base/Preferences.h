#pragma once

#include "base/Subscription.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tavlen {

// The user's preferences: one JSON object of typed values under fixed keys, in a file
// only its owner can read (it holds the chat service's key). Every write goes to the
// file at once, atomically. One instance per file in a process.
class Preferences {
public:
    using Json = nlohmann::json;
    using Listener = std::function<void(const std::optional<Json>&)>;

    // The preferences of AppPaths::preferencesFile() as it is at the call.
    static Preferences& standard();
    static Preferences& forFile(const std::filesystem::path& file);

    std::optional<Json> value(const std::string& key) const;
    // Stores `value` under `key` and writes the file; every listener of the key has seen
    // the value before this returns. A failed write is reported on standard error; the
    // value stays in effect for this process.
    void set(const std::string& key, Json value);
    void remove(const std::string& key);

    // `listener` runs on the writer's thread after each change of `key`.
    Subscription listen(const std::string& key, Listener listener);

    const std::filesystem::path& file() const { return file_; }

private:
    explicit Preferences(std::filesystem::path file);
    void change(const std::string& key, std::optional<Json> value);
    void write();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    Json values_ = Json::object();
    // The file was there but could not be read: keep it aside before the first write.
    bool keepAside_ = false;
    std::uint64_t serial_ = 0;
    std::multimap<std::string, std::pair<std::uint64_t, std::shared_ptr<Listener>>> listeners_;
};

}  // namespace tavlen
