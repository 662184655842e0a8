/*
 * Reads and writes the task file as one JSON array of TavlenTask, through MCPJSONFile for reading,
 * sorted writing and the update lock. Callers that change tasks take lockForUpdate before
 * loadTasks and keep it until saveTasks returns.
 */
#include "mcp/storage/MCPFileTaskStorage.h"

#include "mcp/storage/MCPJSONFile.h"
#include "mcp/storage/MCPStorageError.h"

namespace tavlen {
namespace {
const std::string taskFileLabel = "タスクファイル";
}

std::vector<TavlenTask> MCPFileTaskStorage::loadTasks() const {
    const auto array = MCPJSONFile::readArray(path_, taskFileLabel);
    std::vector<TavlenTask> tasks;
    if (!array) return tasks;
    tasks.reserve(array->size());
    for (const auto& element : *array) {
        try {
            tasks.push_back(TavlenTask::fromJson(element));
        } catch (const std::exception& error) {
            // A single undecodable task fails the whole load, so no partial list is returned.
            throw MCPStorageError::unreadable(taskFileLabel, path_, error.what());
        }
    }
    return tasks;
}

void MCPFileTaskStorage::saveTasks(const std::vector<TavlenTask>& tasks) const {
    Json array = Json::array();
    try {
        for (const auto& task : tasks) array.push_back(task.toJson());
    } catch (const std::exception& error) {
        throw MCPStorageError::unsaved(taskFileLabel, path_, error.what());
    }
    // Every object is written with its keys sorted, whatever order toJson produced.
    MCPJSONFile::writeSorted(path_, array, taskFileLabel);
}

FileUpdateLock MCPFileTaskStorage::lockForUpdate() const {
    return MCPJSONFile::lockForUpdate(path_, taskFileLabel, stop_);
}

}  // namespace tavlen
