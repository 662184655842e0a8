#pragma once

#include "protocol/ToolDefinition.h"
#include "tools/ToolTable.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace tavlen {

// How the assistant conversation lists the tools and runs a tool call by name. Both
// operations may be called from any thread, also at the same time; the registry adds no
// serialisation.
//
// Also its own dependency key: dependency<ToolRegistry>().
struct ToolRegistry {
    using Value = ToolRegistry;

    // The definitions of the registered tools, in registration order.
    std::function<std::vector<ToolDefinition>()> availableTools;
    // Runs the tool of exactly that name with the argument text unchanged and answers its
    // text, made valid UTF-8 and cut to resultLimit characters. Throws
    // ToolError::toolNotFound for an unknown name, and whatever the tool throws. A tool
    // that waits on another program gives up once `stop` is requested.
    std::function<std::string(const std::string& name, const std::string& arguments, std::stop_token stop)> execute;

    // User-perceived characters of a result; one huge answer would otherwise make every
    // later request of the conversation too large for the model.
    static constexpr std::size_t resultLimit = 100000;

    static ToolRegistry over(std::shared_ptr<const ToolTable> table);
    // The standard tools over the dependency values current at the first read of the key.
    static ToolRegistry liveValue();
    // No tools; every call answers an empty text.
    static ToolRegistry testValue();
};

}  // namespace tavlen
