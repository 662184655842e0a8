#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tavlen {

// A JSON value as the MCP client reads it from a server's answer: integers and other
// numbers kept apart, nothing ever written back.
struct JSONValue {
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue>;
    using Storage = std::variant<bool, std::int64_t, double, std::string, Array, Object, std::nullptr_t>;

    Storage value = nullptr;

    // Never fails: a number without a fractional part that fits 64 bits is an integer, any
    // other number a double, and what is neither of the other kinds is null.
    static JSONValue decode(const nlohmann::json& json);

    template <class T>
    const T* as() const {
        return std::get_if<T>(&value);
    }
    // The member `key` of an object; null for a missing member or a value that is no object.
    const JSONValue* member(const std::string& key) const;

    bool operator==(const JSONValue&) const = default;
};

}  // namespace tavlen
