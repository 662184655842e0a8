#pragma once

#include "base/Date.h"
#include "storage/TaskStorageClient.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "update_task_status": sets the status and progress of the task a short identifier names.
class UpdateTaskStatusTool : public AITool {
public:
    // `now` stamps the completion time of a task that becomes completed.
    UpdateTaskStatusTool(const TaskStorageClient& taskStorageClient, std::function<Date()> now);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    std::function<TaskCollection()> getTasks_;
    decltype(TaskStorageClient::modifyTask) modifyTask_;
    std::function<Date()> now_;
};

}  // namespace tavlen
