/*
 * Holds the process-wide registry and a table of flushes keyed by owner address, which flushAll
 * runs against one deadline.
 */
#include "base/SharedRegistry.h"

#include <vector>

namespace tavlen {

SharedRegistry& SharedRegistry::instance() {
    // Never destroyed: storages may be released during static destruction.
    static auto* registry = new SharedRegistry;
    return *registry;
}

void SharedRegistry::registerFlush(const void* owner, std::function<void(Deadline)> flush) {
    std::lock_guard lock(flushMutex_);
    // A repeated owner replaces its earlier flush rather than adding a second one.
    flushes_[owner] = std::move(flush);
}

void SharedRegistry::unregisterFlush(const void* owner) {
    std::lock_guard lock(flushMutex_);
    flushes_.erase(owner);
}

void SharedRegistry::flushAll(Deadline deadline) {
    std::vector<std::function<void(Deadline)>> flushes;
    {
        std::lock_guard lock(flushMutex_);
        for (auto& [owner, flush] : flushes_) flushes.push_back(flush);
    }
    // Runs outside the lock, so a flush may unregister itself without deadlock.
    for (auto& flush : flushes) flush(deadline);
}

}  // namespace tavlen
