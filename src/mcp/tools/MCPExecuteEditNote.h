#pragma once

#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "edit_obsidian_note": changes an existing note in one of the modes "replace",
// "append", "prepend", "edit_section", "find_replace" and "insert_at".
MCPToolResult MCPExecuteEditNote(const JSONValue::Object& args, const std::string& vaultPath);

}  // namespace tavlen
