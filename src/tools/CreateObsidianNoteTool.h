/*
 * Declares create_obsidian_note, which keeps copies of the storage client's getTasks and
 * modifyTask functions, not the client itself, along with the vault path getter. linkTask is the
 * second step of execute, run only after the note is written.
 */
#pragma once

#include "storage/TaskStorageClient.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "create_obsidian_note": a new note, never over an existing one, optionally linked to a task.
class CreateObsidianNoteTool : public AITool {
public:
    CreateObsidianNoteTool(const TaskStorageClient& taskStorageClient, std::function<std::string()> getVaultPath);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    std::string linkTask(const std::string& taskID, const std::string& relativePath, const std::string& content,
                         std::stop_token stop) const;

    ToolDefinition definition_;
    std::function<TaskCollection()> getTasks_;
    decltype(TaskStorageClient::modifyTask) modifyTask_;
    std::function<std::string()> getVaultPath_;
};

}  // namespace tavlen
