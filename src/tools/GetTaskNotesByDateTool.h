/*
 * Declares the tool. The private helper linkedNote is called by execute, once per chosen task that
 * has a linked note. The task getter is copied from TaskStorageClient when the tool is built,
 * while the vault path, clock and calendar functions are called on each execute.
 */
#pragma once

#include "base/LocalCalendar.h"
#include "clients/ObsidianClient.h"
#include "storage/TaskStorageClient.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "get_task_notes_by_date": the started tasks of a day with their notes and linked notes.
class GetTaskNotesByDateTool : public AITool {
public:
    GetTaskNotesByDateTool(const TaskStorageClient& taskStorageClient, ObsidianClient obsidianClient,
                           std::function<std::string()> getVaultPath, std::function<Date()> now,
                           std::function<LocalCalendar()> calendar);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    std::string linkedNote(const std::string& vault, const std::string& path) const;

    ToolDefinition definition_;
    std::function<TaskCollection()> getTasks_;
    ObsidianClient obsidianClient_;
    std::function<std::string()> getVaultPath_;
    std::function<Date()> now_;
    std::function<LocalCalendar()> calendar_;
};

}  // namespace tavlen
