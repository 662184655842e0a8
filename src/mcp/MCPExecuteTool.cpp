/*
 * Routes an MCP tool call by name to the function that carries it out and returns that function's
 * text as the reply. Each function gets the argument object plus the storage or vault path it
 * needs. A name in the pending list gets a not-available notice, and any other name gets "Unknown
 * tool".
 */
#include "mcp/MCPExecuteTool.h"

#include "mcp/MCPExecuteAddTask.h"
#include "mcp/MCPExecuteGetPomodoroLogs.h"
#include "mcp/MCPExecuteGetTasks.h"
#include "mcp/MCPExecuteGetWorkSessions.h"
#include "mcp/MCPExecuteLinkTaskObsidian.h"
#include "mcp/MCPExecuteUpdateTaskStatus.h"
#include "mcp/MCPExecuteUpdateWorkHistory.h"

#include <array>
#include <string_view>

namespace tavlen {
namespace {

// The vault tools that this build does not carry yet.
constexpr std::array<std::string_view, 9> pendingVaultTools{
    "read_obsidian_note",
    "create_obsidian_note",
    "edit_obsidian_note",
    "create_canvas",
    "read_canvas",
    "edit_canvas",
    "list_obsidian_structure",
    "get_obsidian_files_by_date",
    "get_task_notes_by_date",
};

}  // namespace

// Names are compared exactly and in order, and the first match wins, so a name that is both
// handled here and listed as pending runs the tool.
std::string MCPExecuteTool(const std::string& name, const MCPJSONValue::Object& args, const MCPServerConfig& config,
                           const MCPFileTaskStorage& taskStorage, const MCPFileSessionStorage& sessionStorage) {
    if (name == "get_tasks") return MCPExecuteGetTasks(args, taskStorage);
    // add_task receives the optional vault path as it is, while link_task_obsidian gets an empty
    // string in place of none.
    if (name == "add_task") return MCPExecuteAddTask(args, taskStorage, config.vaultPath);
    if (name == "update_task_status") return MCPExecuteUpdateTaskStatus(args, taskStorage);
    if (name == "update_work_history") return MCPExecuteUpdateWorkHistory(args, sessionStorage);
    if (name == "get_work_sessions") return MCPExecuteGetWorkSessions(args, sessionStorage);
    if (name == "get_pomodoro_logs") return MCPExecuteGetPomodoroLogs(args, sessionStorage);
    if (name == "link_task_obsidian")
        return MCPExecuteLinkTaskObsidian(args, taskStorage, config.vaultPath.value_or(""));
    // This scan over the nine pending names is reached only when no handled tool matched.
    for (const auto pending : pendingVaultTools) {
        if (name == pending) return "ツール '" + name + "' はこのバージョンのtavlenではまだ利用できません。";
    }
    return "Unknown tool: " + name;
}

}  // namespace tavlen
