#pragma once

#include "base/Shared.h"
#include "model/TaskCollection.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace tavlen {

// The task list as the assistant's tools see it: the same shared value as the task
// list's "tasks.json", so a change made here is in the list at once and the other way
// round. Synchronous, callable from any thread. A change is written before it returns,
// waiting for another writer of the file `writeWithin` at most, and no longer once its
// `stop` is requested (the call is given up, the application quits): one that is not
// written by then is taken back (only itself: what others changed meanwhile stays) and
// thrown as a TaskSaveError, so that nobody is told of a change the file does not hold.
struct TaskStorageClient {
    using Value = TaskStorageClient;

    std::function<TaskCollection()> getTasks;
    // Replaces the task with the same id in its place, else appends it.
    std::function<void(const TavlenTask&, std::stop_token stop)> updateTask;
    // Appends the task; a task with the same id is replaced in its place instead.
    std::function<void(const TavlenTask&, std::stop_token stop)> addTask;
    // Changes the stored task of that id in one locked step and answers it as changed;
    // none, and nothing changed, when no task has the id (one removed meanwhile stays
    // removed). Callers that run at the same time each change only their own fields.
    std::function<std::optional<TavlenTask>(const Uuid& id, const std::function<void(TavlenTask&)>& change,
                                            std::stop_token stop)>
        modifyTask;

    static constexpr std::chrono::seconds writeWithin{5};

    // The operations over `tasks`, whose writes wait `waitAtMost` for another writer.
    static TaskStorageClient over(Shared<TaskCollection> tasks, std::chrono::milliseconds waitAtMost = writeWithin);
    static TaskStorageClient liveValue();
    static TaskStorageClient testValue();
};

}  // namespace tavlen
