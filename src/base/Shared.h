#pragma once

#include "base/Frozen.h"
#include "base/MemoryStorage.h"
#include "base/SharedSnapshot.h"
#include "base/SharedSnapshotPair.h"
#include "base/SharedStorage.h"
#include "base/Subscription.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace tavlen {

// A holder of a shared value: a handle that every holder of the same key or file shares.
// Compares by the current values, so states holding it stay comparable. A copy made while
// a snapshot is alive on the thread holds a detached copy of the value instead.
//
// Only a holder that may change its value writes it: the state a reducer holds, or a
// client's own copy. A view is given its state to read, and a const holder cannot write.
template <class T>
class Shared {
public:
    explicit Shared(std::shared_ptr<SharedStorage<T>> storage) : storage_(std::move(storage)) {}

    // A value of its own, kept in memory.
    static Shared inMemory(std::string name, T value) {
        return Shared(std::make_shared<MemoryStorage<T>>(std::move(name), std::move(value)));
    }

    Shared(const Shared& other) : storage_(other.storage_) {
        if (auto* snapshot = SharedSnapshot::active()) {
            auto copy = std::make_shared<MemoryStorage<T>>(storage_->name(), storage_->get());
            snapshot->add(std::make_unique<SharedSnapshotPair<T>>(storage_, copy));
            storage_ = std::move(copy);
        }
    }
    Shared(Shared&&) noexcept = default;
    Shared& operator=(const Shared&) = default;
    Shared& operator=(Shared&&) noexcept = default;

    T get() const { return storage_->get(); }
    T operator*() const { return get(); }
    // The value of this moment without a copy: what a view selects.
    Frozen<T> current() const { return Frozen<T>(storage_->current()); }
    void set(T value) { storage_->set(std::move(value)); }
    void withLock(const std::function<void(T&)>& mutate) { storage_->withLock(mutate); }
    // See SharedStorage::writeNow.
    std::optional<std::string> writeNow(std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
        return storage_->writeNow(deadline, std::move(stop));
    }
    Subscription observe(std::function<void(const T&)> onChange) const {
        return storage_->observe(std::move(onChange));
    }
    std::shared_ptr<const SharedStorage<T>> storage() const { return storage_; }

    // One storage holds one value: it equals itself without a copy of the value.
    bool operator==(const Shared& other) const {
        return storage_ == other.storage_ || *storage_->current() == *other.storage_->current();
    }

private:
    std::shared_ptr<SharedStorage<T>> storage_;
};

}  // namespace tavlen
