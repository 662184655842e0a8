#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// Tool "get_obsidian_files_by_date": the notes and canvases modified on one day, newest
// first, with their text unless "include_content" is false. Without a date the day is the
// one of `now`.
MCPToolResult MCPExecuteGetObsidianFilesByDate(const JSONValue::Object& args, const std::string& vaultPath, Date now,
                                               const LocalCalendar& calendar);

}  // namespace tavlen
