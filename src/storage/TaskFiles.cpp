#include "storage/TaskFiles.h"

#include "base/AppPaths.h"
#include "base/SharedFile.h"
#include "model/JsonError.h"

#include <cstdio>

namespace tavlen {
namespace {

FileCoding<TaskCollection> taskFileCoding() {
    return {[](const TaskCollection& tasks) { return encodeTaskCollection(tasks); },
            [](std::string_view bytes) -> std::optional<TaskCollection> {
                try {
                    return decodeTaskCollection(bytes);
                } catch (const JsonError& error) {
                    std::fprintf(stderr, "tavlen: the task file cannot be read: %s\n", error.what());
                    return std::nullopt;
                }
            }};
}

}  // namespace

std::filesystem::path TaskFiles::tasksPath() { return AppPaths::applicationSupport() / "tasks.json"; }

std::filesystem::path TaskFiles::archivedTasksPath() { return AppPaths::applicationSupport() / "archived_tasks.json"; }

Shared<TaskCollection> TaskFiles::tasks() { return bind(tasksPath()); }

Shared<TaskCollection> TaskFiles::archivedTasks() { return bind(archivedTasksPath()); }

Shared<TaskCollection> TaskFiles::bind(const std::filesystem::path& file) {
    return sharedFile<TaskCollection>(file, TaskCollection(), taskFileCoding());
}

}  // namespace tavlen
