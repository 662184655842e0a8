#pragma once

#include "clients/ObsidianClient.h"
#include "storage/TaskStorageClient.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "link_task_obsidian": links a note to a task and copies the note's text into its notes.
class LinkTaskObsidianTool : public AITool {
public:
    LinkTaskObsidianTool(const TaskStorageClient& taskStorageClient, ObsidianClient obsidianClient,
                         std::function<std::string()> getVaultPath);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    std::function<TaskCollection()> getTasks_;
    decltype(TaskStorageClient::modifyTask) modifyTask_;
    ObsidianClient obsidianClient_;
    std::function<std::string()> getVaultPath_;
};

}  // namespace tavlen
