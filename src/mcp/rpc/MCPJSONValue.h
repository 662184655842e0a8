#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tavlen {

// One JSON value as the MCP server sees it: tool arguments, ids and schemas. A whole
// number that fits 64 bits is an integer, every other number a double.
class MCPJSONValue {
public:
    using Array = std::vector<MCPJSONValue>;
    using Object = std::map<std::string, MCPJSONValue>;  // member order is not kept
    struct Null {
        bool operator==(const Null&) const = default;
    };

    MCPJSONValue() = default;                    // null
    MCPJSONValue(bool value) : value_(value) {}  // implicit: each case is a value
    MCPJSONValue(std::int64_t value) : value_(value) {}
    MCPJSONValue(int value) : value_(std::int64_t{value}) {}
    MCPJSONValue(double value) : value_(value) {}
    MCPJSONValue(std::string value) : value_(std::move(value)) {}
    MCPJSONValue(const char* value) : value_(std::string(value)) {}
    MCPJSONValue(Array value) : value_(std::move(value)) {}
    MCPJSONValue(Object value) : value_(std::move(value)) {}

    // Never fails: a value of no known kind reads as null.
    static MCPJSONValue fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;

    bool isNull() const { return std::holds_alternative<Null>(value_); }
    // The payload when the value is of that case, else null.
    const bool* asBool() const { return std::get_if<bool>(&value_); }
    const std::int64_t* asInt() const { return std::get_if<std::int64_t>(&value_); }
    const double* asDouble() const { return std::get_if<double>(&value_); }
    const std::string* asString() const { return std::get_if<std::string>(&value_); }
    const Array* asArray() const { return std::get_if<Array>(&value_); }
    const Object* asObject() const { return std::get_if<Object>(&value_); }

    bool operator==(const MCPJSONValue&) const = default;

private:
    std::variant<Null, bool, std::int64_t, double, std::string, Array, Object> value_;
};

}  // namespace tavlen
