#pragma once

#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "link_task_obsidian": links a task to a note of the vault and copies the note's
// text into the task's notes.
MCPToolResult MCPExecuteLinkTaskObsidian(const JSONValue::Object& args, const MCPFileTaskStorage& storage,
                                         const std::string& vaultPath);

}  // namespace tavlen
