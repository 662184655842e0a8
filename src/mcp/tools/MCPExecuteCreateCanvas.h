#pragma once

#include "base/Uuid.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <functional>
#include <string>

namespace tavlen {

// Tool "create_canvas": writes a new canvas (never over an existing file) with the given
// cards, three to a row where no position is given.
MCPToolResult MCPExecuteCreateCanvas(const JSONValue::Object& args, const std::string& vaultPath,
                                     const std::function<Uuid()>& makeUuid);

}  // namespace tavlen
