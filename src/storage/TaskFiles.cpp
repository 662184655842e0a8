/*
 * Binds a task file to a shared value through the given source, with a coding that encodes,
 * decodes and merges task collections. The tasks file and the archive differ only in their path
 * and in the label handed to the coding; bind uses the tasks file's label for any other path.
 */
#include "storage/TaskFiles.h"

#include "base/AppPaths.h"
#include "model/JsonError.h"
#include "model/TaskCollectionMerge.h"

#include <cstdio>

namespace tavlen {
namespace {

FileCoding<TaskCollection> taskFileCoding(std::string label) {
    return {[](const TaskCollection& tasks) { return encodeTaskCollection(tasks); },
            [](std::string_view bytes) -> std::optional<TaskCollection> {
                // A file that is not a decodable task collection is reported on standard error and
                // gives no value instead of throwing; only JsonError is caught, so any other
                // exception still passes through.
                try {
                    return decodeTaskCollection(bytes);
                } catch (const JsonError& error) {
                    std::fprintf(stderr, "tavlen: the task file cannot be read: %s\n", error.what());
                    return std::nullopt;
                }
            },
            mergeTaskCollections, std::move(label)};
}

Shared<TaskCollection> bindTaskFile(const std::filesystem::path& file, std::string label, const SharedValueSource& source) {
    // An empty TaskCollection is the default value given to the source for this file.
    return source.file<TaskCollection>(file, TaskCollection(), taskFileCoding(std::move(label)));
}

}  // namespace

std::filesystem::path TaskFiles::tasksPath() { return AppPaths::tasksFile(); }

std::filesystem::path TaskFiles::archivedTasksPath() { return AppPaths::archivedTasksFile(); }

Shared<TaskCollection> TaskFiles::tasks(const SharedValueSource& source) { return bind(tasksPath(), source); }

Shared<TaskCollection> TaskFiles::archivedTasks(const SharedValueSource& source) {
    return bindTaskFile(archivedTasksPath(), "アーカイブファイル", source);
}

Shared<TaskCollection> TaskFiles::bind(const std::filesystem::path& file, const SharedValueSource& source) {
    return bindTaskFile(file, "タスクファイル", source);
}

}  // namespace tavlen
