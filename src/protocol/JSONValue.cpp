#include "protocol/JSONValue.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace tavlen {
namespace {

// 2^63: the first double past the signed 64-bit range.
constexpr double int64Bound = 9223372036854775808.0;

std::optional<std::int64_t> integerOf(const nlohmann::json& json) {
    if (json.is_number_integer() && !json.is_number_unsigned()) return json.get<std::int64_t>();
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(value);
        return std::nullopt;
    }
    const double value = json.get<double>();
    if (std::trunc(value) == value && value >= -int64Bound && value < int64Bound)
        return static_cast<std::int64_t>(value);
    return std::nullopt;
}

}  // namespace

JSONValue JSONValue::decode(const nlohmann::json& json) {
    switch (json.type()) {
        case nlohmann::json::value_t::boolean:
            return {json.get<bool>()};
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            if (const auto integer = integerOf(json)) return {*integer};
            return {json.get<double>()};
        case nlohmann::json::value_t::string:
            return {json.get<std::string>()};
        case nlohmann::json::value_t::array: {
            Array array;
            array.reserve(json.size());
            for (const auto& element : json) array.push_back(decode(element));
            return {std::move(array)};
        }
        case nlohmann::json::value_t::object: {
            Object object;
            for (const auto& [key, element] : json.items()) object.emplace(key, decode(element));
            return {std::move(object)};
        }
        default:
            return {};
    }
}

const JSONValue* JSONValue::member(const std::string& key) const {
    const auto* object = as<Object>();
    if (!object) return nullptr;
    const auto found = object->find(key);
    return found == object->end() ? nullptr : &found->second;
}

}  // namespace tavlen
