#pragma once

#include "mcp/rpc/MCPJSONValue.h"
#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPToolResult.h"

#include <string>

namespace tavlen {

// Tool "create_obsidian_note": writes a new note (never over an existing file) and, with
// "task_id", links it to that task.
MCPToolResult MCPExecuteCreateNote(const MCPJSONValue::Object& args, const std::string& vaultPath,
                                   const MCPFileTaskStorage& storage);

}  // namespace tavlen
