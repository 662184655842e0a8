#pragma once

#include <memory>
#include <utility>

namespace tavlen {

// An immutable value that its copies share: a copy costs nothing, and two copies of one
// value compare equal without looking at it. A view selects a shared value's current
// version this way, so that an action that left it alone costs a pointer comparison.
template <class T>
class Frozen {
public:
    explicit Frozen(std::shared_ptr<const T> value) : value_(std::move(value)) {}
    explicit Frozen(T value) : value_(std::make_shared<const T>(std::move(value))) {}

    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }

    bool operator==(const Frozen& other) const { return value_ == other.value_ || *value_ == *other.value_; }

private:
    std::shared_ptr<const T> value_;
};

}  // namespace tavlen
