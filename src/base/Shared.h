#pragma once

#include "base/SharedStorage.h"
#include "base/Subscription.h"

#include <functional>
#include <memory>

namespace tavlen {

// A holder of a shared value: a handle that every holder of the same key or file shares.
// Compares by the current values, so states holding it stay comparable.
template <class T>
class Shared {
public:
    explicit Shared(std::shared_ptr<SharedStorage<T>> storage) : storage_(std::move(storage)) {}

    T get() const { return storage_->get(); }
    T operator*() const { return get(); }
    void set(T value) const { storage_->set(std::move(value)); }
    void withLock(const std::function<void(T&)>& mutate) const { storage_->withLock(mutate); }
    Subscription observe(std::function<void(const T&)> onChange) const {
        return storage_->observe(std::move(onChange));
    }
    const std::shared_ptr<SharedStorage<T>>& storage() const { return storage_; }

    bool operator==(const Shared& other) const {
        return storage_ == other.storage_ || storage_->get() == other.storage_->get();
    }

private:
    std::shared_ptr<SharedStorage<T>> storage_;
};

}  // namespace tavlen
