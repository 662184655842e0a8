#pragma once

#include "protocol/ToolParameter.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavlen {

// Short builders for the argument schemas of the tools' definitions.
class ToolSchema {
public:
    using Property = ToolParameter::PropertySchema;

    static Property text(const char* description) { return Property("string", description); }
    static Property number(const char* description) { return Property("number", description); }
    static Property boolean(const char* description) { return Property("boolean", description); }
    static Property oneOf(const char* description, std::vector<std::string> values) {
        return Property("string", description, std::move(values));
    }
    static Property list(const char* description, Property items) {
        return Property("array", description, std::nullopt, std::move(items));
    }
    // An object inside a list, with its own properties and required names.
    static Property item(std::optional<std::string> description, ToolParameter::Properties properties,
                         std::vector<std::string> required) {
        return Property("object", std::move(description), std::nullopt, std::nullopt, std::move(properties),
                        std::move(required));
    }

    // The argument object; `required` absent only where a tool offers no list at all.
    static ToolParameter arguments(ToolParameter::Properties properties,
                                   std::optional<std::vector<std::string>> required) {
        return ToolParameter{"object", std::move(properties), std::move(required)};
    }
};

}  // namespace tavlen
