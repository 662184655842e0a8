#pragma once

#include "base/Shared.h"
#include "base/SharedValueSource.h"
#include "model/TaskCollection.h"

#include <filesystem>

namespace tavlen {

// The two task files as shared values: one value per file in the process, written
// compact at once and then at most once a second (a write that fails is tried again, and
// the file named "タスクファイル" or "アーカイブファイル" in UnsavedFiles meanwhile), watched
// for writes by the MCP server mode. A version another process wrote is merged with the changes made here since, task
// by task and field by field (FileStorage, mergeTaskCollections), so that neither side's
// added, changed or removed tasks are lost. A file that cannot be read gives the empty
// collection and is kept aside before it is first overwritten. From another source (the
// tests'), the values are kept there.
class TaskFiles {
public:
    // "tasks.json" directly in the data folder.
    static std::filesystem::path tasksPath();
    // "archived_tasks.json" beside it.
    static std::filesystem::path archivedTasksPath();

    static Shared<TaskCollection> tasks(const SharedValueSource& source = SharedValueSource::liveValue());
    static Shared<TaskCollection> archivedTasks(const SharedValueSource& source = SharedValueSource::liveValue());
    // A task list's file at `file` (an archive's is bound by archivedTasks).
    static Shared<TaskCollection> bind(const std::filesystem::path& file,
                                       const SharedValueSource& source = SharedValueSource::liveValue());
};

}  // namespace tavlen
