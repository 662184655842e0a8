#include "mcp/tools/MCPExecuteTool.h"

#include "mcp/tools/MCPExecuteAddTask.h"
#include "mcp/tools/MCPExecuteCreateCanvas.h"
#include "mcp/tools/MCPExecuteCreateNote.h"
#include "mcp/tools/MCPExecuteEditCanvas.h"
#include "mcp/tools/MCPExecuteEditNote.h"
#include "mcp/tools/MCPExecuteGetObsidianFilesByDate.h"
#include "mcp/tools/MCPExecuteGetPomodoroLogs.h"
#include "mcp/tools/MCPExecuteGetTaskNotesByDate.h"
#include "mcp/tools/MCPExecuteGetTasks.h"
#include "mcp/tools/MCPExecuteGetWorkSessions.h"
#include "mcp/tools/MCPExecuteLinkTaskObsidian.h"
#include "mcp/tools/MCPExecuteListStructure.h"
#include "mcp/tools/MCPExecuteReadCanvas.h"
#include "mcp/tools/MCPExecuteReadNote.h"
#include "mcp/tools/MCPExecuteUpdateTaskStatus.h"
#include "mcp/tools/MCPExecuteUpdateWorkHistory.h"

namespace tavlen {

std::optional<MCPToolResult> MCPExecuteTool(const std::string& name, const MCPJSONValue::Object& args,
                                            const MCPToolContext& context) {
    const auto& tasks = context.taskStorage;
    const auto& sessions = context.sessionStorage;
    if (name == "get_tasks") return MCPExecuteGetTasks(args, tasks);
    if (name == "add_task") return MCPExecuteAddTask(args, tasks, context.vaultPath, context.makeUuid);
    if (name == "update_task_status") return MCPExecuteUpdateTaskStatus(args, tasks, context.now());
    if (name == "update_work_history") {
        return MCPExecuteUpdateWorkHistory(args, sessions, context.calendar(), context.now(), context.makeUuid);
    }
    if (name == "get_work_sessions")
        return MCPExecuteGetWorkSessions(args, sessions, context.now(), context.calendar());
    if (name == "get_pomodoro_logs")
        return MCPExecuteGetPomodoroLogs(args, sessions, context.now(), context.calendar());
    const std::string vault = context.vault();
    if (name == "link_task_obsidian") return MCPExecuteLinkTaskObsidian(args, tasks, vault);
    if (name == "read_obsidian_note") return MCPExecuteReadNote(args, vault);
    if (name == "create_obsidian_note") return MCPExecuteCreateNote(args, vault, tasks);
    if (name == "edit_obsidian_note") return MCPExecuteEditNote(args, vault);
    if (name == "create_canvas") return MCPExecuteCreateCanvas(args, vault, context.makeUuid);
    if (name == "read_canvas") return MCPExecuteReadCanvas(args, vault);
    if (name == "edit_canvas") return MCPExecuteEditCanvas(args, vault, context.makeUuid);
    if (name == "list_obsidian_structure") return MCPExecuteListStructure(args, vault);
    if (name == "get_obsidian_files_by_date") {
        return MCPExecuteGetObsidianFilesByDate(args, vault, context.now(), context.calendar());
    }
    if (name == "get_task_notes_by_date") {
        return MCPExecuteGetTaskNotesByDate(args, tasks, context.vaultPath, context.now(), context.calendar());
    }
    return std::nullopt;
}

}  // namespace tavlen
