#pragma once

#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/rpc/MCPJSONValue.h"

#include <string>

namespace tavlen {

// Tool "create_obsidian_note": writes a new note (never over an existing file) and, with
// "task_id", links it to that task.
std::string MCPExecuteCreateNote(const MCPJSONValue::Object& args, const std::string& vaultPath,
                                 const MCPFileTaskStorage& storage);

}  // namespace tavlen
