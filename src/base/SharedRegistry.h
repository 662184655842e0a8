#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

namespace tavlen {

// Finds the one live storage per key in the process. Storages live while some holder
// holds them; the next holder after that binds anew.
class SharedRegistry {
public:
    static SharedRegistry& instance();

    template <class Storage>
    std::shared_ptr<Storage> obtain(const std::string& key, const std::function<std::shared_ptr<Storage>()>& make) {
        std::lock_guard lock(mutex_);
        auto& slot = slots_[{key, std::type_index(typeid(Storage))}];
        if (auto existing = std::static_pointer_cast<Storage>(slot.lock())) return existing;
        auto created = make();
        slot = created;
        return created;
    }

    // Runs `flush` for every storage that writes lazily, e.g. before the application quits.
    // A flush waits for another writer of its file until the deadline at most.
    using Deadline = std::chrono::steady_clock::time_point;
    void registerFlush(const void* owner, std::function<void(Deadline)> flush);
    void unregisterFlush(const void* owner);
    void flushAll(Deadline deadline = Deadline::max());

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, std::type_index>, std::weak_ptr<void>> slots_;
    std::mutex flushMutex_;
    std::map<const void*, std::function<void(Deadline)>> flushes_;
};

}  // namespace tavlen
