#pragma once

#include "mcp/storage/MCPFileSessionStorage.h"
#include "mcp/rpc/MCPJSONValue.h"

#include <string>

namespace tavlen {

// Tool "update_work_history": files reported activities into the work sessions of a day.
std::string MCPExecuteUpdateWorkHistory(const MCPJSONValue::Object& args, const MCPFileSessionStorage& storage);

}  // namespace tavlen
