/*
 * Reads single members of one tool call's JSON object by kind. Each getter goes through find, and
 * a missing member or one of another kind gives an empty result. The object is held by reference,
 * so it must outlive the reader.
 */
#include "mcp/types/MCPToolArguments.h"

namespace tavlen {

const JSONValue* MCPToolArguments::find(const std::string& key) const {
    const auto found = members_.find(key);
    return found == members_.end() ? nullptr : &found->second;
}

std::optional<std::string> MCPToolArguments::text(const std::string& key) const {
    const auto* value = find(key);
    // asString is called twice: once to test the kind and once to copy the text out.
    if (!value || !value->asString()) return std::nullopt;
    return *value->asString();
}

std::optional<std::string> MCPToolArguments::nonEmptyText(const std::string& key) const {
    auto value = text(key);
    // An absent member stays none and "" also becomes none, so a caller can treat both the same
    // way.
    if (value && value->empty()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> MCPToolArguments::wholeNumber(const std::string& key) const {
    const auto* value = find(key);
    if (!value || !value->asInt()) return std::nullopt;
    return *value->asInt();
}

std::optional<double> MCPToolArguments::number(const std::string& key) const {
    const auto* value = find(key);
    // The result of asNumber is passed through as it is, so its own rule decides which JSON kinds
    // count as numbers.
    return value ? value->asNumber() : std::nullopt;
}

std::optional<bool> MCPToolArguments::boolean(const std::string& key) const {
    const auto* value = find(key);
    if (!value || !value->asBool()) return std::nullopt;
    return *value->asBool();
}

const JSONValue::Array* MCPToolArguments::array(const std::string& key) const {
    const auto* value = find(key);
    return value ? value->asArray() : nullptr;
}

}  // namespace tavlen
