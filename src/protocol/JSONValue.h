#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavlen {

// One JSON value of the MCP protocol and of tool calls: what a peer sends (arguments, ids,
// answers) and what the server writes back (schemas, results). A whole number that fits
// 64 bits is an integer (3 and 3.0 alike), every other number a double; booleans and
// numbers never stand for each other.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue>;  // member order is not kept: keys come out sorted
    struct Null {
        bool operator==(const Null&) const = default;
    };

    JSONValue() = default;        // null
    JSONValue(std::nullptr_t) {}  // implicit: each case is a value
    JSONValue(bool value) : value_(value) {}
    JSONValue(std::int64_t value) : value_(value) {}
    JSONValue(int value) : value_(std::int64_t{value}) {}
    JSONValue(double value) : value_(value) {}
    JSONValue(std::string value) : value_(std::move(value)) {}
    JSONValue(const char* value) : value_(std::string(value)) {}
    JSONValue(Array value) : value_(std::move(value)) {}
    JSONValue(Object value) : value_(std::move(value)) {}

    // Never fail: a value of no known kind reads as null.
    static JSONValue fromJson(const nlohmann::json& json);
    static JSONValue fromJson(const nlohmann::ordered_json& json);
    // The member `key` of `object`; none when it is absent or null, or `object` is no object.
    static std::optional<JSONValue> fromMember(const nlohmann::json& object, const char* key);
    nlohmann::ordered_json toJson() const;

    bool isNull() const { return std::holds_alternative<Null>(value_); }
    // The payload when the value is of that case, else null.
    const bool* asBool() const { return std::get_if<bool>(&value_); }
    const std::int64_t* asInt() const { return std::get_if<std::int64_t>(&value_); }
    const double* asDouble() const { return std::get_if<double>(&value_); }
    // A whole number as a double, or the double; none for any other case.
    std::optional<double> asNumber() const;
    const std::string* asString() const { return std::get_if<std::string>(&value_); }
    const Array* asArray() const { return std::get_if<Array>(&value_); }
    const Object* asObject() const { return std::get_if<Object>(&value_); }
    // The member `key` of an object; null for a missing member or a value that is no object.
    const JSONValue* member(const std::string& key) const;

    bool operator==(const JSONValue&) const = default;

private:
    std::variant<Null, bool, std::int64_t, double, std::string, Array, Object> value_;
};

}  // namespace tavlen
