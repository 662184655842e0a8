#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "mcp/storage/MCPFileSessionStorage.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "get_pomodoro_logs": per day of a range, the sessions that started in it and their
// minutes per task, as Markdown. Without dates the range is today and the 7 days before.
MCPToolResult MCPExecuteGetPomodoroLogs(const JSONValue::Object& args, const MCPFileSessionStorage& storage, Date now,
                                        const LocalCalendar& calendar);

}  // namespace tavlen
