#pragma once

#include "mcp/rpc/MCPJSONValue.h"
#include "mcp/tools/MCPToolResult.h"

#include <string>

namespace tavlen {

// Tool "read_canvas": the cards and connections of a canvas as Markdown.
MCPToolResult MCPExecuteReadCanvas(const MCPJSONValue::Object& args, const std::string& vaultPath);

}  // namespace tavlen
