#pragma once

#include "mcp/storage/MCPFileSessionStorage.h"
#include "mcp/rpc/MCPJSONValue.h"

#include <string>

namespace tavlen {

// Tool "get_work_sessions": the sessions that overlap a day or a range of days, with
// their activities, as Markdown.
std::string MCPExecuteGetWorkSessions(const MCPJSONValue::Object& args, const MCPFileSessionStorage& storage);

}  // namespace tavlen
