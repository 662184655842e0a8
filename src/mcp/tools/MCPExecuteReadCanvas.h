#pragma once

#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "read_canvas": the cards and connections of a canvas as Markdown.
MCPToolResult MCPExecuteReadCanvas(const JSONValue::Object& args, const std::string& vaultPath);

}  // namespace tavlen
