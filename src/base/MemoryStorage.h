#pragma once

#include "base/SharedStorage.h"

#include <string>

namespace tavlen {

// A shared value kept in memory only: for tests, and for the copies a snapshot detaches.
template <class T>
class MemoryStorage final : public SharedStorage<T> {
public:
    MemoryStorage(std::string name, T initial) : SharedStorage<T>(std::move(name), std::move(initial)) {}

protected:
    void store(const T&) override {}
};

}  // namespace tavlen
