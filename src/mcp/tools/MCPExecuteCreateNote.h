#pragma once

#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "create_obsidian_note": writes a new note (never over an existing file) and, with
// "task_id", links it to that task.
MCPToolResult MCPExecuteCreateNote(const JSONValue::Object& args, const std::string& vaultPath,
                                   const MCPFileTaskStorage& storage);

}  // namespace tavlen
