#pragma once

#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/rpc/MCPJSONValue.h"

#include <string>

namespace tavlen {

// Tool "link_task_obsidian": links a task to a note of the vault and copies the note's
// text into the task's notes.
std::string MCPExecuteLinkTaskObsidian(const MCPJSONValue::Object& args, const MCPFileTaskStorage& storage,
                                       const std::string& vaultPath);

}  // namespace tavlen
