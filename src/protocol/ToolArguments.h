#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "protocol/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// A tool call's argument object, parsed once, with readers by kind. Required readers throw
// ToolError::invalidArguments with a fixed message naming the argument; optional readers
// answer none for a missing value, null, or a value of another kind, so the tool's default
// applies.
class ToolArguments {
public:
    // Throws the JSON reader's JsonError for text that is not JSON or whose top level is
    // neither an object nor an array, and ToolError::invalidArguments("JSONを解析できません。")
    // for an array.
    explicit ToolArguments(const std::string& jsonString);

    const JSONValue::Object& data() const { return data_; }
    const JSONValue* find(const std::string& name) const;

    std::string string(const std::string& name) const;
    std::int64_t integer(const std::string& name) const;  // the reader "int"
    // Any form of DateArgument; times without a zone and days alone are read in `calendar`.
    Date date(const std::string& name, const LocalCalendar& calendar) const;

    std::optional<std::string> optionalString(const std::string& name) const;
    std::optional<std::int64_t> optionalInt(const std::string& name) const;
    std::optional<double> optionalDouble(const std::string& name) const;
    std::optional<bool> optionalBool(const std::string& name) const;
    std::optional<Date> optionalDate(const std::string& name, const LocalCalendar& calendar) const;
    // The text elements of a list, in order, others skipped; none when it is no list.
    std::optional<std::vector<std::string>> optionalStringArray(const std::string& name) const;

private:
    JSONValue::Object data_;
};

}  // namespace tavlen
