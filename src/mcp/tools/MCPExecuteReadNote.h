#pragma once

#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "read_obsidian_note": the text of a note found by name or path, cut to "max_length"
// characters.
MCPToolResult MCPExecuteReadNote(const JSONValue::Object& args, const std::string& vaultPath);

}  // namespace tavlen
