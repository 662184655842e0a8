#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "base/Uuid.h"
#include "mcp/storage/MCPFileSessionStorage.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <functional>
#include <string>

namespace tavlen {

// Tool "update_work_history": files reported activities into the work sessions of a day.
// Days and wall times are read in `calendar`; activities and new sessions are identified
// by `makeUuid`.
MCPToolResult MCPExecuteUpdateWorkHistory(const JSONValue::Object& args, const MCPFileSessionStorage& storage,
                                          const LocalCalendar& calendar, Date now,
                                          const std::function<Uuid()>& makeUuid);

}  // namespace tavlen
