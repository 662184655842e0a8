#include "mcp/storage/MCPFileTaskStorage.h"

#include "mcp/storage/MCPJSONFile.h"
#include "mcp/storage/MCPStorageError.h"

namespace tavlen {
namespace {
const std::string label = "タスクファイル";
}

std::vector<TavlenTask> MCPFileTaskStorage::loadTasks() const {
    const auto array = MCPJSONFile::readArray(path_, label);
    std::vector<TavlenTask> tasks;
    if (!array) return tasks;
    tasks.reserve(array->size());
    for (const auto& element : *array) {
        try {
            tasks.push_back(TavlenTask::fromJson(element));
        } catch (const std::exception& error) {
            throw MCPStorageError::unreadable(label, path_, error.what());
        }
    }
    return tasks;
}

void MCPFileTaskStorage::saveTasks(const std::vector<TavlenTask>& tasks) const {
    Json array = Json::array();
    try {
        for (const auto& task : tasks) array.push_back(task.toJson());
    } catch (const std::exception& error) {
        throw MCPStorageError::unsaved(label, path_, error.what());
    }
    MCPJSONFile::writeSorted(path_, array, label);
}

FileUpdateLock MCPFileTaskStorage::lockForUpdate() const {
    try {
        return FileUpdateLock(path_);
    } catch (const std::exception& error) {
        throw MCPStorageError::unsaved(label, path_, error.what());
    }
}

}  // namespace tavlen
