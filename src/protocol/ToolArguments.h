#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "protocol/JSONValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// A tool call's argument object with readers by kind, for the assistant's tools and the
// server's. Optional readers answer none for a missing value, null, or a value of another
// kind, so the tool's default applies. Required readers throw ToolError::invalidArguments
// with a fixed message naming the argument: that is how the assistant's tools refuse a
// call, while the server's answer one in texts of their own and use the optional readers
// only.
class ToolArguments {
public:
    // The argument text of the assistant's model, parsed once. Throws the JSON reader's
    // JsonError for text that is not JSON or whose top level is neither an object nor an
    // array, and ToolError::invalidArguments("JSONを解析できません。") for an array.
    explicit ToolArguments(const std::string& jsonString);
    // An object that outlives the reader: the arguments of a server call, or an object
    // inside them.
    explicit ToolArguments(const JSONValue::Object& members) : members_(&members) {}
    explicit ToolArguments(JSONValue::Object&&) = delete;  // would outlive its object

    const JSONValue::Object& data() const { return *members_; }
    const JSONValue* find(const std::string& name) const;

    std::string string(const std::string& name) const;
    std::int64_t integer(const std::string& name) const;  // the reader "int"
    // Any form of DateArgument; times without a zone and days alone are read in `calendar`.
    Date date(const std::string& name, const LocalCalendar& calendar) const;

    std::optional<std::string> optionalString(const std::string& name) const;
    // A text that is not empty: identifiers and titles where "" means nothing was given.
    std::optional<std::string> optionalNonEmptyString(const std::string& name) const;
    std::optional<std::int64_t> optionalInt(const std::string& name) const;
    // A whole number or one with a fraction.
    std::optional<double> optionalDouble(const std::string& name) const;
    std::optional<bool> optionalBool(const std::string& name) const;
    std::optional<Date> optionalDate(const std::string& name, const LocalCalendar& calendar) const;
    // The text elements of a list, in order, others skipped; none when it is no list.
    std::optional<std::vector<std::string>> optionalStringArray(const std::string& name) const;
    // The list itself, whose elements the caller reads; null when it is no list.
    const JSONValue::Array* optionalArray(const std::string& name) const;

private:
    std::shared_ptr<const JSONValue::Object> parsed_;  // the object of a parsed text, shared by copies
    const JSONValue::Object* members_;
};

}  // namespace tavlen
