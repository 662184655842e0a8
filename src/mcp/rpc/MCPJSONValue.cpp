/*
 * Converts between parsed nlohmann::json trees and MCPJSONValue. fromJson walks the tree
 * recursively and maps each JSON kind to its variant case, with fromNumber turning every whole
 * number that fits 64 signed bits into an integer, whatever form it was written in. toJson visits
 * the variant and builds an ordered json, whose objects come out in the sorted key order of the
 * std::map. The two directions share no state and may be called in any order.
 */
#include "mcp/rpc/MCPJSONValue.h"

#include <cmath>
#include <limits>

namespace tavlen {
namespace {

// A signed integer keeps its value. An unsigned one goes to an integer when it is at most 2^63-1,
// or else to a double: 18446744073709551615 becomes about 1.8e19. A float that is whole goes to an
// integer, so 3.0 and 1e3 read as 3 and 1000.
MCPJSONValue fromNumber(const nlohmann::json& json) {
    if (json.is_number_integer() && !json.is_number_unsigned()) return MCPJSONValue(json.get<std::int64_t>());
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return MCPJSONValue(static_cast<std::int64_t>(value));
        }
        return MCPJSONValue(static_cast<double>(value));
    }
    // 2^63 is exact as a double; a whole value below it (and at least -2^63) fits.
    constexpr double limit = 9223372036854775808.0;
    const double value = json.get<double>();
    // isfinite keeps infinity and NaN as doubles. The upper bound is strict because 2^63 itself
    // does not fit int64 and the cast would overflow, while -2^63 does fit. 9223372036854775808.0
    // therefore stays a double, but -9223372036854775808.0 becomes the smallest integer.
    if (std::isfinite(value) && std::trunc(value) == value && value >= -limit && value < limit) {
        return MCPJSONValue(static_cast<std::int64_t>(value));
    }
    return MCPJSONValue(value);
}

}  // namespace

// Null, and any type not listed here, falls to the default case and reads as a null value.
MCPJSONValue MCPJSONValue::fromJson(const nlohmann::json& json) {
    switch (json.type()) {
        case nlohmann::json::value_t::boolean:
            return MCPJSONValue(json.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return fromNumber(json);
        case nlohmann::json::value_t::string:
            return MCPJSONValue(json.get<std::string>());
        case nlohmann::json::value_t::array: {
            Array elements;
            elements.reserve(json.size());
            for (const auto& element : json) elements.push_back(fromJson(element));
            return MCPJSONValue(std::move(elements));
        }
        case nlohmann::json::value_t::object: {
            Object members;
            // The members go into a std::map, so the order of the source object is lost and the
            // keys come back sorted.
            for (const auto& [key, element] : json.items()) members.insert_or_assign(key, fromJson(element));
            return MCPJSONValue(std::move(members));
        }
        default:
            return MCPJSONValue();
    }
}

nlohmann::ordered_json MCPJSONValue::toJson() const {
    return std::visit(
        [](const auto& payload) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Null>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, Array>) {
                auto array = nlohmann::ordered_json::array();
                // Room for every element is made first, so pushing the converted elements does not
                // reallocate.
                array.get_ref<nlohmann::ordered_json::array_t&>().reserve(payload.size());
                for (const auto& element : payload) array.push_back(element.toJson());
                return array;
            } else if constexpr (std::is_same_v<T, Object>) {
                // The keys are unique already: appended without the ordered object's scan of
                // its keys, into room made first so that no member is copied on growth.
                auto object = nlohmann::ordered_json::object();
                auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
                members.reserve(payload.size());
                for (const auto& [key, element] : payload) members.emplace_back(key, element.toJson());
                return object;
            } else {
                // Bool, int64, double and string convert directly through the constructors of
                // ordered json.
                return payload;
            }
        },
        value_);
}

}  // namespace tavlen
