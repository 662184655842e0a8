/*
 * Converts nlohmann documents, plain or ordered, into JSONValue trees and back. On the way in,
 * numbers are normalised so that any whole number within the 64-bit signed range lands in the
 * integer case. fromDocument recurses through arrays and objects and hands numbers to fromNumber.
 * toJson recurses the other way into an ordered document, whose object members come out in the
 * sorted key order of the std::map.
 */
#include "protocol/JSONValue.h"

#include <cmath>
#include <limits>

namespace tavlen {
namespace {

template <class Document>
JSONValue fromNumber(const Document& json) {
    // Signed integers pass through unchanged. An unsigned one above INT64_MAX, such as 2^64-1,
    // becomes the nearest double, which is 2^64.
    if (json.is_number_integer() && !json.is_number_unsigned()) return JSONValue(json.template get<std::int64_t>());
    if (json.is_number_unsigned()) {
        const auto value = json.template get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return JSONValue(static_cast<std::int64_t>(value));
        }
        return JSONValue(static_cast<double>(value));
    }
    // 2^63 is exact as a double; a whole value below it (and at least -2^63) fits. The range
    // is checked before the conversion, which is undefined outside it.
    constexpr double limit = 9223372036854775808.0;
    const double value = json.template get<double>();
    // For example, 3.0 becomes the integer 3, while 2.5 and 1e19 stay doubles. Infinity and NaN
    // are excluded before trunc and the cast.
    if (std::isfinite(value) && std::trunc(value) == value && value >= -limit && value < limit) {
        return JSONValue(static_cast<std::int64_t>(value));
    }
    return JSONValue(value);
}

template <class Document>
JSONValue fromDocument(const Document& json) {
    switch (json.type()) {
        case Document::value_t::boolean:
            return JSONValue(json.template get<bool>());
        case Document::value_t::number_integer:
        case Document::value_t::number_unsigned:
        case Document::value_t::number_float:
            return fromNumber(json);
        case Document::value_t::string:
            return JSONValue(json.template get<std::string>());
        case Document::value_t::array: {
            JSONValue::Array elements;
            elements.reserve(json.size());
            for (const auto& element : json) elements.push_back(fromDocument(element));
            return JSONValue(std::move(elements));
        }
        case Document::value_t::object: {
            JSONValue::Object members;
            // Keys arrive unique from either document kind. The std::map re-sorts them, so the
            // member order of an ordered document is lost here.
            for (const auto& [key, element] : json.items()) members.insert_or_assign(key, fromDocument(element));
            return JSONValue(std::move(members));
        }
        default:
            // Null, and any document kind without a JSONValue case, reads as null, so no kind is
            // refused.
            return JSONValue();
    }
}

}  // namespace

JSONValue JSONValue::fromJson(const nlohmann::json& json) { return fromDocument(json); }

JSONValue JSONValue::fromJson(const nlohmann::ordered_json& json) { return fromDocument(json); }

std::optional<JSONValue> JSONValue::fromMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    // A null member counts as absent: "id": null and a missing id both give none.
    if (found == object.end() || found->is_null()) return std::nullopt;
    return fromJson(*found);
}

nlohmann::ordered_json JSONValue::toJson() const {
    return std::visit(
        [](const auto& payload) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Null>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, Array>) {
                auto array = nlohmann::ordered_json::array();
                // Room is reserved first so that the vector holding the elements does not
                // reallocate while they are appended.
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
                // Bools, 64-bit integers, doubles and strings each convert directly into the
                // matching document kind.
                return payload;
            }
        },
        value_);
}

std::optional<double> JSONValue::asNumber() const {
    // Integers beyond 2^53 round when widened; for example, 2^53+1 comes back as 2^53.
    if (const auto* whole = asInt()) return static_cast<double>(*whole);
    if (const auto* real = asDouble()) return *real;
    return std::nullopt;
}

const JSONValue* JSONValue::member(const std::string& key) const {
    const auto* object = asObject();
    if (!object) return nullptr;
    const auto found = object->find(key);
    // The pointer refers into this value's map and stays valid only while this value lives
    // unchanged.
    return found == object->end() ? nullptr : &found->second;
}

}  // namespace tavlen
