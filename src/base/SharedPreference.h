#pragma once

#include "base/PreferenceCoding.h"
#include "base/PreferenceKey.h"
#include "base/Preferences.h"
#include "base/Shared.h"
#include "base/SharedRegistry.h"

#include <cstdio>
#include <string>

namespace tavlen {

// A shared value bound to a preference key. Binding reads the stored value; a missing
// key or a value of another kind reads `defaultValue` and stores it. Writes go to the
// preferences at once, and a direct write of the key through `Preferences` is taken
// over at once, on the writer's thread.
template <class T>
class PreferenceStorage final : public SharedStorage<T> {
public:
    PreferenceStorage(Preferences& preferences, std::string key, T defaultValue)
        : SharedStorage<T>(key, read(preferences, key, defaultValue)),
          preferences_(preferences),
          key_(std::move(key)),
          default_(std::move(defaultValue)) {}

    // Starts taking over direct writes of the key; called once the storage is shared.
    void bind() {
        std::weak_ptr<SharedStorage<T>> weak = this->shared_from_this();
        listening_ = preferences_.listen(key_, [weak, fallback = default_](const std::optional<nlohmann::json>& json) {
            auto self = std::static_pointer_cast<PreferenceStorage>(weak.lock());
            if (!self) return;
            auto decoded = json ? PreferenceCoding<T>::decode(*json) : std::nullopt;
            self->adopt(decoded ? *decoded : fallback);
        });
    }

protected:
    void store(const T& value) override { preferences_.set(key_, PreferenceCoding<T>::encode(value)); }

private:
    static T read(Preferences& preferences, const std::string& key, const T& defaultValue) {
        const auto stored = preferences.value(key);
        if (stored) {
            if (auto decoded = PreferenceCoding<T>::decode(*stored)) return *decoded;
            if constexpr (requires { PreferenceCoding<T>::isForeign(*stored); }) {
                if (PreferenceCoding<T>::isForeign(*stored)) return defaultValue;
            }
            std::fprintf(stderr, "tavlen: the preference %s held a value of another kind; it was replaced by %s\n",
                         key.c_str(), PreferenceCoding<T>::encode(defaultValue).dump().c_str());
        }
        preferences.set(key, PreferenceCoding<T>::encode(defaultValue));
        return defaultValue;
    }

    Preferences& preferences_;
    std::string key_;
    T default_;
    Subscription listening_;
};

// The process's one value for `key` in the standard preferences.
template <class T>
Shared<T> sharedPreference(const std::string& key, T defaultValue) {
    auto& preferences = Preferences::standard();
    auto storage = SharedRegistry::instance().template obtain<SharedStorage<T>>(
        "preference:" + preferences.file().string() + ":" + key,
        [&]() -> std::shared_ptr<SharedStorage<T>> {
            auto created = std::make_shared<PreferenceStorage<T>>(preferences, key, std::move(defaultValue));
            created->bind();
            return created;
        });
    return Shared<T>(std::move(storage));
}

// The process's one value for a declared key, with the key's own default.
template <class T>
Shared<T> sharedPreference(const PreferenceKey<T>& key) {
    return sharedPreference<T>(key.name, T(key.defaultValue));
}

}  // namespace tavlen
