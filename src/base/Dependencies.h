#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace tavlen {

// A set of dependency values resolved by key type. A key type `K` declares
// `using Value = ...;` and `static Value liveValue();` and `static Value testValue();`.
// Values not overridden come from the key's live or test value, each built once per
// process (thread-safely) at its first read. Stores install their values as the
// current ones while reducing and while running effects.
class DependencyValues {
public:
    enum class Context { live, test };

    explicit DependencyValues(Context context = Context::live) : context_(context) {}

    Context context() const { return context_; }

    template <class Key>
    typename Key::Value get() const {
        using Value = typename Key::Value;
        if (auto found = overrides_.find(std::type_index(typeid(Key))); found != overrides_.end()) {
            return *std::static_pointer_cast<const Value>(found->second);
        }
        if (context_ == Context::test) {
            static const Value test = Key::testValue();
            return test;
        }
        static const Value live = Key::liveValue();
        return live;
    }

    template <class Key>
    DependencyValues& set(typename Key::Value value) {
        overrides_[std::type_index(typeid(Key))] =
            std::make_shared<const typename Key::Value>(std::move(value));
        return *this;
    }

    // The values installed on this thread, else the process's live values.
    static const DependencyValues& current();

private:
    friend class DependencyScope;
    Context context_;
    std::unordered_map<std::type_index, std::shared_ptr<const void>> overrides_;
};

// Installs values as the current ones on this thread for the scope's lifetime.
class DependencyScope {
public:
    explicit DependencyScope(const DependencyValues& values);
    ~DependencyScope();
    DependencyScope(const DependencyScope&) = delete;
    DependencyScope& operator=(const DependencyScope&) = delete;

private:
    const DependencyValues* previous_;
};

// The current value of a dependency: `dependency<ClockKey>()`.
template <class Key>
typename Key::Value dependency() {
    return DependencyValues::current().get<Key>();
}

}  // namespace tavlen
