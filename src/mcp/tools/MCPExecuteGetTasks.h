#pragma once

#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/rpc/MCPJSONValue.h"

#include <string>

namespace tavlen {

// Tool "get_tasks": the tasks of a status and type as Markdown, at most "limit" of them.
std::string MCPExecuteGetTasks(const MCPJSONValue::Object& args, const MCPFileTaskStorage& storage);

}  // namespace tavlen
