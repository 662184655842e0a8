#pragma once

#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "get_tasks": the tasks of a status and type as Markdown, at most "limit" of them.
MCPToolResult MCPExecuteGetTasks(const JSONValue::Object& args, const MCPFileTaskStorage& storage);

}  // namespace tavlen
