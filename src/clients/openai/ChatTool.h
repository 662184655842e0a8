#pragma once

#include "model/Json.h"
#include "protocol/ToolDefinition.h"

#include <string>

namespace tavlen {

// A tool offered to the model: the tool's definition as a function it may call.
struct ChatTool {
    std::string type;  // "function"
    ToolDefinition function;

    Json toJson() const;
    static ChatTool fromJson(const Json& json);
};

}  // namespace tavlen
