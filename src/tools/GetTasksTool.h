#pragma once

#include "model/TaskCollection.h"
#include "storage/TaskStorageClient.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "get_tasks": the tasks of a status and a type, in stored order.
class GetTasksTool : public AITool {
public:
    explicit GetTasksTool(std::function<TaskCollection()> getTasks);
    explicit GetTasksTool(const TaskStorageClient& taskStorageClient) : GetTasksTool(taskStorageClient.getTasks) {}

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    std::function<TaskCollection()> getTasks_;
};

}  // namespace tavlen
