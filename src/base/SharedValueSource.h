#pragma once

#include "base/MemoryStorage.h"
#include "base/PreferenceKey.h"
#include "base/Shared.h"
#include "base/SharedFile.h"
#include "base/SharedPreference.h"
#include "base/SharedRegistry.h"

#include <filesystem>
#include <string>

namespace tavlen {

// Where shared values keep their values. The live source binds a preference key to the
// preferences file and a file to that file; the test source keeps them in memory, so that
// a state a test builds reads and writes no file. Either gives one value per key or file
// in the process while someone holds it. Also its own dependency key:
// dependency<SharedValueSource>().
class SharedValueSource {
public:
    using Value = SharedValueSource;
    static SharedValueSource liveValue();
    static SharedValueSource testValue();

    template <class T>
    Shared<T> preference(const std::string& key, T defaultValue) const {
        if (!inMemory_) return sharedPreference<T>(key, std::move(defaultValue));
        return memory<T>("preference:" + key, key, std::move(defaultValue));
    }

    // The value of a declared key, with the key's own default.
    template <class T>
    Shared<T> preference(const PreferenceKey<T>& key) const {
        return preference<T>(key.name, T(key.defaultValue));
    }

    template <class T>
    Shared<T> file(const std::filesystem::path& path, T defaultValue, FileCoding<T> coding) const {
        if (!inMemory_) return sharedFile<T>(path, std::move(defaultValue), std::move(coding));
        return memory<T>("file:" + std::filesystem::absolute(path).lexically_normal().string(),
                         path.filename().string(), std::move(defaultValue));
    }

private:
    explicit SharedValueSource(bool inMemory) : inMemory_(inMemory) {}

    template <class T>
    static Shared<T> memory(const std::string& key, const std::string& name, T initial) {
        auto storage = SharedRegistry::instance().template obtain<SharedStorage<T>>(
            "memory:" + key, [&]() -> std::shared_ptr<SharedStorage<T>> {
                return std::make_shared<MemoryStorage<T>>(name, std::move(initial));
            });
        return Shared<T>(std::move(storage));
    }

    bool inMemory_;
};

}  // namespace tavlen
