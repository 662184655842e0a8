/*
 * Implements the strict readers and number writers declared in JsonFields. Each value
 * specialization checks the JSON type first and throws JsonError in one message shape naming the
 * key. The Uuid and Date readers build on the string and double readers, and both write overloads
 * pass through requireFinite.
 */
#include "model/JsonFields.h"

#include <cmath>

namespace tavlen {
namespace {

std::string quoted(std::string_view key) {
    // Appended piece by piece: "\"" + key + "\"" trips a false -Wrestrict of GCC 12 at -O3.
    std::string text;
    text.reserve(key.size() + 2);
    text.push_back('"');
    text.append(key);
    text.push_back('"');
    return text;
}

// Builds messages such as "\"x\": expected a number, found string".
[[noreturn]] void mismatch(std::string_view what, const char* expected, const Json& found) {
    throw JsonError(quoted(what) + ": expected " + expected + ", found " + found.type_name());
}

}  // namespace

const Json& JsonFields::object(const Json& value, std::string_view what) {
    if (!value.is_object()) mismatch(what, "an object", value);
    return value;
}

const Json& JsonFields::member(const Json& object, std::string_view key) {
    // One static null stands for every missing key, so a missing key and an explicit null read
    // alike.
    static const Json null;
    const auto found = object.find(std::string(key));
    return found == object.end() ? null : *found;
}

template <>
std::string JsonFields::value<std::string>(const Json& value, std::string_view what) {
    if (!value.is_string()) mismatch(what, "a string", value);
    return value.get<std::string>();
}

template <>
double JsonFields::value<double>(const Json& value, std::string_view what) {
    if (!value.is_number()) mismatch(what, "a number", value);
    const double number = value.get<double>();
    // Double readers, and so the Date reader, never return NaN or infinity.
    if (!std::isfinite(number)) throw JsonError(quoted(what) + ": number out of range");
    return number;
}

template <>
std::int64_t JsonFields::value<std::int64_t>(const Json& value, std::string_view what) {
    // nlohmann stores non-negative integer literals as unsigned, and is_number_integer is true for
    // those too, hence the exclusion here.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // A value above INT64_MAX, e.g. 2^63, throws rather than wrapping to a negative number.
        if (number > static_cast<std::uint64_t>(INT64_MAX)) throw JsonError(quoted(what) + ": integer out of range");
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_float()) {
        // A float with no fraction is an integer written in another form (25.0).
        const double number = value.get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        // 25.0 gives 25; 25.5 throws, naming the dumped value.
        if (!std::isfinite(number) || std::trunc(number) != number) {
            throw JsonError(quoted(what) + ": expected an integer, found " + value.dump());
        }
        // 2^63 is one past INT64_MAX and is excluded; -2^63 equals INT64_MIN and passes.
        if (number >= limit || number < -limit) throw JsonError(quoted(what) + ": integer out of range");
        return static_cast<std::int64_t>(number);
    }
    mismatch(what, "an integer", value);
}

template <>
Uuid JsonFields::value<Uuid>(const Json& value, std::string_view what) {
    const auto text = JsonFields::value<std::string>(value, what);
    const auto id = Uuid::parse(text);
    // Invalid UTF-8 in the text is replaced when dumped, so building this message cannot itself
    // throw.
    if (!id) throw JsonError(quoted(what) + ": not a UUID: " + Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
    return *id;
}

template <>
Date JsonFields::value<Date>(const Json& value, std::string_view what) {
    return Date(JsonFields::value<double>(value, what));
}

double JsonFields::requireFinite(double number, std::string_view key) {
    if (!std::isfinite(number)) throw JsonError(quoted(key) + ": " + std::to_string(number) + " cannot be written as JSON");
    return number;
}

Json JsonFields::write(double number, std::string_view key) { return requireFinite(number, key); }

Json JsonFields::write(Date date, std::string_view key) { return write(date.secondsSinceReferenceDate(), key); }

}  // namespace tavlen
