#pragma once

#include "model/TaskCollection.h"

#include <functional>

namespace tavlen {

// The task list as the assistant's tools see it: the same shared value as the task
// list's "tasks.json", so a change made here is in the list at once and the other way
// round. Synchronous, never failing, callable from any thread.
struct TaskStorageClient {
    using Value = TaskStorageClient;

    std::function<TaskCollection()> getTasks;
    // Replaces the task with the same id in its place, else appends it.
    std::function<void(const TavlenTask&)> updateTask;
    // Appends the task; a task with the same id is replaced in its place instead.
    std::function<void(const TavlenTask&)> addTask;

    static TaskStorageClient liveValue();
    static TaskStorageClient testValue();
};

}  // namespace tavlen
