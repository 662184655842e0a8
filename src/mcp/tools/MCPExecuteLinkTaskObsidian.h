#pragma once

#include "mcp/rpc/MCPJSONValue.h"
#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPToolResult.h"

#include <string>

namespace tavlen {

// Tool "link_task_obsidian": links a task to a note of the vault and copies the note's
// text into the task's notes.
MCPToolResult MCPExecuteLinkTaskObsidian(const MCPJSONValue::Object& args, const MCPFileTaskStorage& storage,
                                         const std::string& vaultPath);

}  // namespace tavlen
