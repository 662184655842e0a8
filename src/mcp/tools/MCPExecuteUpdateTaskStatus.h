#pragma once

#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/rpc/MCPJSONValue.h"

#include <string>

namespace tavlen {

// Tool "update_task_status": sets the status and progress of the task an identifier
// prefix finds; a progress given wins over the status.
std::string MCPExecuteUpdateTaskStatus(const MCPJSONValue::Object& args, const MCPFileTaskStorage& storage);

}  // namespace tavlen
