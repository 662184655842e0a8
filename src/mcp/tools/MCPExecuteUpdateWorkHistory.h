#pragma once

#include "mcp/rpc/MCPJSONValue.h"
#include "mcp/storage/MCPFileSessionStorage.h"
#include "mcp/tools/MCPToolResult.h"

#include <string>

namespace tavlen {

// Tool "update_work_history": files reported activities into the work sessions of a day.
MCPToolResult MCPExecuteUpdateWorkHistory(const MCPJSONValue::Object& args, const MCPFileSessionStorage& storage);

}  // namespace tavlen
