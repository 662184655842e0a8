#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPToolResult.h"
#include "protocol/JSONValue.h"

#include <optional>
#include <string>

namespace tavlen {

// Tool "get_task_notes_by_date": the notes of the tasks completed on a day, in progress
// with notes, or linked to a note, with the linked notes' text. Without a date the day
// is the one of `now`.
MCPToolResult MCPExecuteGetTaskNotesByDate(const JSONValue::Object& args, const MCPFileTaskStorage& storage,
                                           const std::optional<std::string>& vaultPath, Date now,
                                           const LocalCalendar& calendar);

}  // namespace tavlen
