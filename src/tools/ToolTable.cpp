/*
 * Keeps the assistant's tools in one ordered list. The constructor rejects duplicate names, and
 * standard builds the fifteen tools over the shared clients. The name lookup and the definition
 * list both read that same list, so what is offered and what can be dispatched stay in step.
 */
#include "tools/ToolTable.h"

#include "tools/AddTaskTool.h"
#include "tools/CreateCanvasTool.h"
#include "tools/CreateObsidianNoteTool.h"
#include "tools/EditObsidianNoteTool.h"
#include "tools/GetGitCommitsTool.h"
#include "tools/GetObsidianFilesByDateTool.h"
#include "tools/GetPomodoroLogsTool.h"
#include "tools/GetTaskNotesByDateTool.h"
#include "tools/GetTasksTool.h"
#include "tools/LinkTaskObsidianTool.h"
#include "tools/ListObsidianStructureTool.h"
#include "tools/PresentChoicesTool.h"
#include "tools/ReadObsidianNoteTool.h"
#include "tools/UpdateTaskStatusTool.h"
#include "tools/UpdateWorkHistoryTool.h"

#include <stdexcept>

namespace tavlen {

ToolTable::ToolTable(std::vector<std::shared_ptr<const AITool>> tools) : tools_(std::move(tools)) {
    // Each pair is compared once, which is quadratic in the count, but the count is small. With
    // tools named a, b, a the check fails at i = 2, j = 0 and throws std::logic_error naming a. A
    // table therefore never holds two tools of one name, and find cannot pick an arbitrary one.
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (tools_[i]->definition().name == tools_[j]->definition().name) {
                throw std::logic_error("two tools are named " + tools_[i]->definition().name);
            }
        }
    }
}

ToolTable ToolTable::standard(const ToolClients& clients) {
    const auto& tasks = clients.taskStorage;
    const auto& sessions = clients.sessionRecordStorage;
    const auto& vault = clients.obsidian;
    // Asked at every call, so a changed vault setting applies from the next call on.
    const auto vaultPath = clients.obsidianConfig.getVaultPath;
    // The order of this list is the registration order the model sees in the definitions and the
    // order in which find scans.
    return ToolTable({
        std::make_shared<GetTasksTool>(tasks),
        std::make_shared<GetPomodoroLogsTool>(sessions.getRecords, sessions.getDailySummaries, clients.now,
                                              clients.calendar),
        std::make_shared<ReadObsidianNoteTool>(vault, vaultPath),
        std::make_shared<UpdateTaskStatusTool>(tasks, clients.now),
        std::make_shared<AddTaskTool>(tasks, clients.makeUuid, vault, vaultPath),
        std::make_shared<GetGitCommitsTool>(clients.git, clients.now, clients.calendar),
        std::make_shared<GetObsidianFilesByDateTool>(vault, vaultPath, clients.now, clients.calendar),
        std::make_shared<GetTaskNotesByDateTool>(tasks, vault, vaultPath, clients.now, clients.calendar),
        std::make_shared<LinkTaskObsidianTool>(tasks, vault, vaultPath),
        std::make_shared<CreateObsidianNoteTool>(tasks, vaultPath),
        std::make_shared<ListObsidianStructureTool>(vaultPath),
        std::make_shared<EditObsidianNoteTool>(vault, vaultPath),
        std::make_shared<CreateCanvasTool>(vaultPath, clients.makeUuid),
        std::make_shared<PresentChoicesTool>(),
        std::make_shared<UpdateWorkHistoryTool>(sessions, clients.makeUuid, clients.calendar),
    });
}

const AITool* ToolTable::find(std::string_view name) const {
    // Fifteen entries: a scan is as quick as a keyed lookup and keeps one list.
    for (const auto& tool : tools_) {
        if (tool->definition().name == name) return tool.get();
    }
    // Null lets the registry turn an unknown name into its own toolNotFound error.
    return nullptr;
}

std::vector<ToolDefinition> ToolTable::definitions() const {
    std::vector<ToolDefinition> definitions;
    // Reserved to the table size, since each tool contributes exactly one definition.
    definitions.reserve(tools_.size());
    for (const auto& tool : tools_) definitions.push_back(tool->definition());
    return definitions;
}

}  // namespace tavlen
