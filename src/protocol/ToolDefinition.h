#pragma once

#include "model/Json.h"
#include "protocol/ToolParameter.h"

#include <string>

namespace tavlen {

// How a tool is described to the model or to an MCP client: its name, what it does and the
// JSON Schema of its argument object.
struct ToolDefinition {
    std::string name;
    std::string description;
    ToolParameter parameters;

    bool operator==(const ToolDefinition&) const = default;

    // {"name", "description", "parameters"}, the parameters as ToolParameter writes them.
    Json toJson() const;
    // Throws JsonError for a missing or mistyped key.
    static ToolDefinition fromJson(const Json& json);
};

}  // namespace tavlen
