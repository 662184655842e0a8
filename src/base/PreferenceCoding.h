#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace tavlen {

// How a value of type T is kept in the preferences file. A stored value of another JSON
// kind reads as absent. Enumerations stored as raw text declare a specialisation with
// `raw(T)` and `fromRaw(text)`; an unknown text is "foreign" and is left as stored.
template <class T>
struct PreferenceCoding;

template <>
struct PreferenceCoding<std::string> {
    static nlohmann::json encode(const std::string& value) { return value; }
    static std::optional<std::string> decode(const nlohmann::json& json) {
        if (!json.is_string()) return std::nullopt;
        return json.get<std::string>();
    }
};

template <>
struct PreferenceCoding<std::int64_t> {
    static nlohmann::json encode(std::int64_t value) { return value; }
    static std::optional<std::int64_t> decode(const nlohmann::json& json) {
        if (json.is_number_integer() && !json.is_number_unsigned()) return json.get<std::int64_t>();
        if (json.is_number_unsigned() && json.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
            return static_cast<std::int64_t>(json.get<std::uint64_t>());
        }
        // People write 30.0 by hand; a real without a fraction is that whole number.
        if (json.is_number_float()) {
            const double real = json.get<double>();
            constexpr double bound = 9223372036854775808.0;  // 2^63
            if (std::trunc(real) == real && real >= -bound && real < bound) return static_cast<std::int64_t>(real);
        }
        return std::nullopt;
    }
};

template <>
struct PreferenceCoding<bool> {
    static nlohmann::json encode(bool value) { return value; }
    static std::optional<bool> decode(const nlohmann::json& json) {
        if (!json.is_boolean()) return std::nullopt;
        return json.get<bool>();
    }
};

// Enumerations kept as their raw text: `struct RawText<E> { static std::string raw(E);
// static std::optional<E> fromRaw(std::string_view); }` makes them preference values.
template <class E>
struct RawText;

template <class E>
    requires requires(E e) { RawText<E>::raw(e); }
struct PreferenceCoding<E> {
    static nlohmann::json encode(E value) { return RawText<E>::raw(value); }
    static std::optional<E> decode(const nlohmann::json& json) {
        if (!json.is_string()) return std::nullopt;
        return RawText<E>::fromRaw(json.get<std::string>());
    }
    // A text that names no case: read as the default, but not overwritten.
    static bool isForeign(const nlohmann::json& json) { return json.is_string() && !decode(json); }
};

}  // namespace tavlen
