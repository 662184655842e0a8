#pragma once

#include "model/Json.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavlen {

// One JSON value of a tool call's arguments, immutable, so it may be read from any thread.
// A number is a whole number when its value is whole and fits 64 signed bits (3 and 3.0
// alike), else a real number; booleans and numbers never stand for each other.
class AnySendable {
public:
    using List = std::vector<AnySendable>;
    using Object = std::map<std::string, AnySendable>;
    // std::monostate is JSON null.
    using Value = std::variant<std::monostate, std::string, bool, std::int64_t, double, List, Object>;

    explicit AnySendable(Value value);

    // The value of one parsed JSON value, its elements and members converted alike.
    static AnySendable fromAny(const Json& json);

    const Value& value() const { return *value_; }

    // The value when it is of that kind, else none (or null).
    const std::string* text() const { return std::get_if<std::string>(value_.get()); }
    std::optional<bool> boolean() const;
    std::optional<std::int64_t> wholeNumber() const;
    // A whole number as a real number, or the real number.
    std::optional<double> number() const;
    const List* list() const { return std::get_if<List>(value_.get()); }
    const Object* object() const { return std::get_if<Object>(value_.get()); }

private:
    std::shared_ptr<const Value> value_;
};

}  // namespace tavlen
