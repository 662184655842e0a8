/*
 * Converts a parsed JSON value into an immutable AnySendable, recursing into arrays and objects,
 * and reads it back by kind. Every number goes through one rule. A whole value within 64 signed
 * bits is stored as std::int64_t, however JSON spelled it, and anything else as double.
 */
#include "tools/AnySendable.h"

#include <cmath>

namespace tavlen {
namespace {

// 2^63 exactly: every double below it and at or above its negation fits 64 signed bits.
constexpr double twoToThe63 = 9223372036854775808.0;

AnySendable::Value numberValue(const Json& json) {
    if (json.is_number_integer() && !json.is_number_unsigned()) return json.get<std::int64_t>();
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(value);
        // An unsigned value above INT64_MAX, such as 18446744073709551615, becomes the nearest
        // double rather than wrapping to a negative integer.
        return static_cast<double>(value);
    }
    const double value = json.get<double>();
    // Range-checked before the conversion, which is undefined outside it.
    if (std::isfinite(value) && std::trunc(value) == value && value >= -twoToThe63 && value < twoToThe63) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

}  // namespace

AnySendable::AnySendable(Value value) : value_(std::make_shared<const Value>(std::move(value))) {}

AnySendable AnySendable::fromAny(const Json& json) {
    if (json.is_string()) return AnySendable(json.get<std::string>());
    if (json.is_boolean()) return AnySendable(json.get<bool>());
    if (json.is_number()) return AnySendable(numberValue(json));
    if (json.is_array()) {
        List list;
        list.reserve(json.size());
        for (const auto& element : json) list.push_back(fromAny(element));
        return AnySendable(std::move(list));
    }
    if (json.is_object()) {
        Object object;
        // Members go into a std::map, so they are held in key order, not in the order the model
        // wrote them.
        for (const auto& [key, member] : json.items()) object.insert_or_assign(key, fromAny(member));
        return AnySendable(std::move(object));
    }
    // JSON null, or any kind not tested above, becomes std::monostate.
    return AnySendable(std::monostate{});
}

std::optional<bool> AnySendable::boolean() const {
    if (const auto* value = std::get_if<bool>(value_.get())) return *value;
    return std::nullopt;
}

std::optional<std::int64_t> AnySendable::wholeNumber() const {
    if (const auto* value = std::get_if<std::int64_t>(value_.get())) return *value;
    return std::nullopt;
}

std::optional<double> AnySendable::number() const {
    // Widening to double loses exactness for whole numbers beyond 2^53.
    if (const auto* whole = std::get_if<std::int64_t>(value_.get())) return static_cast<double>(*whole);
    if (const auto* real = std::get_if<double>(value_.get())) return *real;
    return std::nullopt;
}

}  // namespace tavlen
