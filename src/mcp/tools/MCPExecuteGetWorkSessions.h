#pragma once

#include "mcp/rpc/MCPJSONValue.h"
#include "mcp/storage/MCPFileSessionStorage.h"
#include "mcp/tools/MCPToolResult.h"

#include <string>

namespace tavlen {

// Tool "get_work_sessions": the sessions that overlap a day or a range of days, with
// their activities, as Markdown.
MCPToolResult MCPExecuteGetWorkSessions(const MCPJSONValue::Object& args, const MCPFileSessionStorage& storage);

}  // namespace tavlen
