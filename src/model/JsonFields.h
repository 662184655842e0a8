#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/Json.h"
#include "model/JsonError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavlen {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Typed reading and writing of the keys of a record's JSON object. Reading is strict
// about JSON types (a boolean is no number, a number no string) and throws JsonError
// naming the key; null reads as absent for optional keys.
//
// Supported value types: std::string, double, std::int64_t (an integral number that
// fits), Uuid (canonical text in either case), Date (a finite number of seconds).
class JsonFields {
public:
    // `value` itself, when it is a JSON object; else throws naming `what`.
    static const Json& object(const Json& value, std::string_view what);

    template <class T>
    static T required(const Json& object, std::string_view key);

    template <class T>
    static std::optional<T> optional(const Json& object, std::string_view key);

    // Reads one value that is not under a key (an array element); `what` names it.
    template <class T>
    static T value(const Json& value, std::string_view what);

    // The JSON of a value; throws JsonError for a number JSON cannot hold (NaN, infinity).
    static Json write(double number, std::string_view key);
    static Json write(Date date, std::string_view key);
    // `number` itself when JSON can hold it; else throws as write.
    static double requireFinite(double number, std::string_view key);

    // Sets `key` to the JSON of `value` (a supported type, or std::string_view); an absent
    // optional sets nothing. Throws as write.
    template <class T>
    static void put(Json& object, std::string_view key, const T& value);

    template <class T>
    static void writeOptional(Json& object, std::string_view key, const std::optional<T>& value) {
        put(object, key, value);
    }

    // The element under `key`, or null when the key is missing.
    static const Json& member(const Json& object, std::string_view key);
};

template <>
std::string JsonFields::value<std::string>(const Json& value, std::string_view what);
template <>
double JsonFields::value<double>(const Json& value, std::string_view what);
template <>
std::int64_t JsonFields::value<std::int64_t>(const Json& value, std::string_view what);
template <>
Uuid JsonFields::value<Uuid>(const Json& value, std::string_view what);
template <>
Date JsonFields::value<Date>(const Json& value, std::string_view what);

template <class T>
T JsonFields::required(const Json& object, std::string_view key) {
    const Json& found = member(object, key);
    if (found.is_null()) throw JsonError("key \"" + std::string(key) + "\" is missing");
    return value<T>(found, key);
}

template <class T>
std::optional<T> JsonFields::optional(const Json& object, std::string_view key) {
    const Json& found = member(object, key);
    if (found.is_null()) return std::nullopt;
    return value<T>(found, key);
}

template <class T>
void JsonFields::put(Json& object, std::string_view key, const T& value) {
    if constexpr (IsOptional<T>::value) {
        if (value) put(object, key, *value);
    } else if constexpr (std::is_same_v<T, Date> || std::is_same_v<T, double>) {
        object[std::string(key)] = write(value, key);
    } else if constexpr (std::is_same_v<T, Uuid>) {
        object[std::string(key)] = value.toString();
    } else {
        object[std::string(key)] = value;
    }
}

}  // namespace tavlen
