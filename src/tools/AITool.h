#pragma once

#include "tools/ToolDefinition.h"

#include <string>

namespace tavlen {

// One tool the assistant's model may call. A tool holds no mutable state, only its
// definition and the client operations it was built with, so one value serves any number
// of calls at the same time, from any thread.
class AITool {
public:
    virtual ~AITool() = default;

    // Built once, with the tool.
    virtual const ToolDefinition& definition() const = 0;
    // Takes the JSON text of the argument object the model wrote and answers the result
    // text (Japanese Markdown). Blocks while it works; throws ToolError, the JSON reader's
    // JsonError, or a client's error where the tool passes it on.
    virtual std::string execute(const std::string& arguments) const = 0;
};

}  // namespace tavlen
