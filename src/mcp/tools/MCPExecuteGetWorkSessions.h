#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "mcp/storage/MCPFileSessionStorage.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "get_work_sessions": the sessions that overlap a day or a range of days, with
// their activities, as Markdown. Without dates the day is the one of `now`.
MCPToolResult MCPExecuteGetWorkSessions(const JSONValue::Object& args, const MCPFileSessionStorage& storage, Date now,
                                        const LocalCalendar& calendar);

}  // namespace tavlen
