#pragma once

#include "base/Shared.h"
#include "model/TaskCollection.h"

#include <filesystem>

namespace tavlen {

// The two task files as shared values: one value per file in the process, written
// compact at once and then at most once a second, watched for writes by the MCP server
// mode. A file that cannot be read gives the empty collection and is kept aside before
// it is first overwritten.
class TaskFiles {
public:
    // "tasks.json" directly in the data folder.
    static std::filesystem::path tasksPath();
    // "archived_tasks.json" beside it.
    static std::filesystem::path archivedTasksPath();

    static Shared<TaskCollection> tasks();
    static Shared<TaskCollection> archivedTasks();
    static Shared<TaskCollection> bind(const std::filesystem::path& file);
};

}  // namespace tavlen
