#pragma once

#include "base/Uuid.h"
#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <functional>
#include <optional>
#include <string>

namespace tavlen {

// Tool "add_task": appends a new task, taking the notes from a linked note of the vault
// when none are given.
MCPToolResult MCPExecuteAddTask(const JSONValue::Object& args, const MCPFileTaskStorage& storage,
                                const std::optional<std::string>& vaultPath, const std::function<Uuid()>& makeUuid);

}  // namespace tavlen
