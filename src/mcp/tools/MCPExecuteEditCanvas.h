#pragma once

#include "base/Uuid.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <functional>
#include <string>

namespace tavlen {

// Tool "edit_canvas": removes and adds cards and connections of a canvas, keeping every
// member of the file it does not change.
MCPToolResult MCPExecuteEditCanvas(const JSONValue::Object& args, const std::string& vaultPath,
                                   const std::function<Uuid()>& makeUuid);

}  // namespace tavlen
