/*
 * Builds a tool call of type "function" from the call id, the tool name and its JSON arguments.
 */
#include "support/ToolCalls.h"

#include <utility>

namespace tavlen::testing {

ToolCall call(std::string id, std::string name, std::string arguments) {
    return ToolCall{std::move(id), "function", {std::move(name), std::move(arguments)}};
}

}  // namespace tavlen::testing
