#pragma once

#include "base/Uuid.h"
#include "clients/ObsidianClient.h"
#include "storage/TaskStorageClient.h"
#include "tools/AITool.h"

#include <functional>
#include <optional>

namespace tavlen {

// "add_task": appends a new task, optionally linked to a note whose text becomes its notes.
class AddTaskTool : public AITool {
public:
    // Without the vault client or the vault path the tool never reads a note.
    AddTaskTool(decltype(TaskStorageClient::addTask) addTask, std::function<Uuid()> makeUuid,
                std::optional<ObsidianClient> obsidianClient = std::nullopt,
                std::function<std::string()> getVaultPath = nullptr);
    AddTaskTool(const TaskStorageClient& taskStorageClient, std::function<Uuid()> makeUuid,
                std::optional<ObsidianClient> obsidianClient = std::nullopt,
                std::function<std::string()> getVaultPath = nullptr)
        : AddTaskTool(taskStorageClient.addTask, std::move(makeUuid), std::move(obsidianClient),
                      std::move(getVaultPath)) {}

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    std::optional<std::string> readLinkedNote(const std::string& path) const;

    ToolDefinition definition_;
    decltype(TaskStorageClient::addTask) addTask_;
    std::function<Uuid()> makeUuid_;
    std::optional<ObsidianClient> obsidianClient_;
    std::function<std::string()> getVaultPath_;
};

}  // namespace tavlen
