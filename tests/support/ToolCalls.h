#pragma once

#include "clients/openai/ToolCall.h"

#include <string>

namespace tavlen::testing {

// The model's call `id` of the tool `name`, with the arguments' JSON text.
ToolCall call(std::string id, std::string name, std::string arguments = "{}");

}  // namespace tavlen::testing
