#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "update_task_status": sets the status and progress of the task an identifier
// prefix finds; a progress given wins over the status. A task that becomes completed is
// completed at `now`.
MCPToolResult MCPExecuteUpdateTaskStatus(const JSONValue::Object& args, const MCPFileTaskStorage& storage, Date now);

}  // namespace tavlen
