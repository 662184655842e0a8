#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <typeindex>

namespace tavlen {

// Names a cancellable effect: a feature's own enumeration case, so that two features'
// identifiers never collide even when their values do.
class EffectID {
public:
    template <class E>
        requires std::is_enum_v<E>
    EffectID(E value)  // NOLINT(google-explicit-constructor): ids are written as enum cases
        : type_(typeid(E)), value_(static_cast<std::int64_t>(value)) {}

    bool operator==(const EffectID&) const = default;
    std::size_t hash() const { return type_.hash_code() ^ std::hash<std::int64_t>{}(value_); }

private:
    std::type_index type_;
    std::int64_t value_;
};

}  // namespace tavlen

template <>
struct std::hash<tavlen::EffectID> {
    std::size_t operator()(const tavlen::EffectID& id) const noexcept { return id.hash(); }
};
