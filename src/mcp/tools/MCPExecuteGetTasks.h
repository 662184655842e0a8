#pragma once

#include "mcp/rpc/MCPJSONValue.h"
#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPToolResult.h"

#include <string>

namespace tavlen {

// Tool "get_tasks": the tasks of a status and type as Markdown, at most "limit" of them.
MCPToolResult MCPExecuteGetTasks(const MCPJSONValue::Object& args, const MCPFileTaskStorage& storage);

}  // namespace tavlen
