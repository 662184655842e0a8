#pragma once

#include "base/FileUpdateLock.h"
#include "model/TavlenTask.h"

#include <stop_token>
#include <string>
#include <vector>

namespace tavlen {

// The task file shared with the desktop task list, loaded and saved whole on every call.
// The file is read as a plain list: two tasks with one id are both kept.
class MCPFileTaskStorage {
public:
    // A lock wait ends once `stop` is requested (MCPJSONFile::lockForUpdate).
    explicit MCPFileTaskStorage(std::string path, std::stop_token stop = {})
        : path_(std::move(path)), stop_(std::move(stop)) {}

    const std::string& path() const { return path_; }

    // The tasks in stored order; empty when there is no file. Throws MCPStorageError when
    // the file exists but cannot be read or decoded.
    std::vector<TavlenTask> loadTasks() const;
    // Replaces the file atomically. Throws MCPStorageError when it cannot be written.
    void saveTasks(const std::vector<TavlenTask>& tasks) const;

    // Held across a load, change and save so that no writer, in this process or another
    // (other servers, the desktop application), loses another's change. Waits for the
    // holder before, unless stopped. Throws MCPStorageError when the lock cannot be taken.
    [[nodiscard]] FileUpdateLock lockForUpdate() const;

private:
    std::string path_;
    std::stop_token stop_;
};

}  // namespace tavlen
