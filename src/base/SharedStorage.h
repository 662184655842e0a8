#pragma once

#include "base/ChangeSignal.h"
#include "base/MainThread.h"
#include "base/SharedChanges.h"
#include "base/Subscription.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace tavlen {

// The one value behind every holder of a preference key or a file in this process.
// Reads and locked mutations come from any thread; observers are told on the main thread.
// Each change makes a new immutable value, so a reader can keep the one it read without a
// copy, and a value it kept is still the current one exactly when nothing changed since.
template <class T>
class SharedStorage : public std::enable_shared_from_this<SharedStorage<T>> {
public:
    virtual ~SharedStorage() = default;

    // What the value is bound to (a preference key, a file), for messages.
    const std::string& name() const { return name_; }

    T get() const { return *current(); }

    std::shared_ptr<const T> current() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void set(T value) {
        withLock([&](T& current) { current = std::move(value); });
    }

    // One locked read-modify-write; the result is stored when it differs.
    void withLock(const std::function<void(T&)>& mutate) {
        std::shared_ptr<const T> changed;
        {
            std::lock_guard lock(mutex_);
            T next = *value_;
            mutate(next);
            if (next == *value_) return;
            changed = std::make_shared<const T>(std::move(next));
            value_ = changed;
        }
        store(*changed);
        notify();
    }

    // Writes the changes made so far where the value is kept, waiting for another writer
    // until `deadline` at most, and no longer once `stop` is requested: none once they are
    // there, else why not, as the user is told. Nothing is taken back either way. A value
    // kept in memory has nothing to write.
    virtual std::optional<std::string> writeNow(std::chrono::steady_clock::time_point, std::stop_token) {
        return std::nullopt;
    }

    // `onChange` runs on the main thread after every change, with the value of that moment.
    Subscription observe(std::function<void(const T&)> onChange) {
        std::weak_ptr<SharedStorage> weak = this->weak_from_this();
        return changed_.connect([weak, onChange = std::move(onChange)] {
            if (auto self = weak.lock()) onChange(*self->current());
        });
    }

protected:
    SharedStorage(std::string name, T initial)
        : name_(std::move(name)), value_(std::make_shared<const T>(std::move(initial))) {}

    // Replaces the value while the storage is being built, before anyone observes it.
    void initialize(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::make_shared<const T>(std::move(value));
    }

    // Persists a value that was just set through this storage.
    virtual void store(const T& value) = 0;

    // Takes over a value that changed outside (another process, a direct preference
    // write) without persisting it again.
    void adopt(T value) {
        {
            std::lock_guard lock(mutex_);
            if (value == *value_) return;
            value_ = std::make_shared<const T>(std::move(value));
        }
        notify();
    }

    // Takes over `next` (not persisting it again) when the value is still `expected`, as
    // read before `next` was computed from it; false, and nothing changed, when another
    // change came first. Lets a slow combination of the value with an outside change run
    // without holding the value's lock.
    bool adoptIfCurrent(const std::shared_ptr<const T>& expected, std::shared_ptr<const T> next) {
        {
            std::lock_guard lock(mutex_);
            if (value_ != expected) return false;
            value_ = std::move(next);
        }
        notify();
        return true;
    }

    void notify() {
        std::weak_ptr<SharedStorage> weak = this->weak_from_this();
        MainThread::post([weak] {
            if (auto self = weak.lock()) self->changed_.notify();
            SharedChanges::signal().notify();
        });
    }

private:
    const std::string name_;
    mutable std::mutex mutex_;
    std::shared_ptr<const T> value_;
    ChangeSignal changed_;
};

}  // namespace tavlen
