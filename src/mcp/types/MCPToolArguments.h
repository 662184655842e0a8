#pragma once

#include "protocol/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavlen {

// The arguments of one tool call, read by kind: a member of another kind counts as not
// given.
class MCPToolArguments {
public:
    explicit MCPToolArguments(const JSONValue::Object& members) : members_(members) {}

    std::optional<std::string> text(const std::string& key) const;
    // A text that is not empty: identifiers and titles where "" means nothing was given.
    std::optional<std::string> nonEmptyText(const std::string& key) const;
    std::optional<std::int64_t> wholeNumber(const std::string& key) const;
    // A whole number or one with a fraction.
    std::optional<double> number(const std::string& key) const;
    std::optional<bool> boolean(const std::string& key) const;
    const JSONValue::Array* array(const std::string& key) const;

    const JSONValue::Object& members() const { return members_; }

private:
    const JSONValue* find(const std::string& key) const;

    const JSONValue::Object& members_;
};

}  // namespace tavlen
