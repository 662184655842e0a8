/*
 * Builds the task storage client over one shared task collection. Each change mutates the
 * collection under its lock, then writes it at once; if the write fails, the change is taken back
 * by a merge and TaskSaveError is thrown. The read returns the shared value's current collection,
 * and the same store lambda fills both of the client's two store operations.
 */
#include "storage/TaskStorageClient.h"

#include "model/TaskCollectionMerge.h"
#include "storage/TaskFiles.h"
#include "storage/TaskSaveError.h"

#include <memory>

namespace tavlen {

TaskStorageClient TaskStorageClient::over(Shared<TaskCollection> list, std::chrono::milliseconds waitAtMost) {
    // The client's own holder, which its operations write through.
    auto tasks = std::make_shared<Shared<TaskCollection>>(std::move(list));
    auto change = [tasks, waitAtMost](const std::function<void(TaskCollection&)>& mutate, std::stop_token stop) {
        std::optional<TaskCollection> before;
        std::optional<TaskCollection> after;
        tasks->withLock([&](TaskCollection& collection) {
            auto old = collection;
            mutate(collection);
            // An unchanged collection skips the write, so a mutation that changes nothing never
            // writes and never fails.
            if (collection == old) return;
            before = std::move(old);
            after = collection;
        });
        if (!after) return;
        const auto failure = tasks->writeNow(std::chrono::steady_clock::now() + waitAtMost, std::move(stop));
        if (!failure) return;
        // The change made here is undone against what the list holds now: the changes
        // others made since are kept, also to the same task.
        tasks->withLock([&](TaskCollection& collection) {
            // For example, if this change renamed a task and another writer has since changed that
            // task's other fields, the name goes back while the other writer's fields stay, as the
            // header comment of TaskFiles describes for the merge.
            collection = mergeTaskCollections(*after, collection, *before, MergeSide::ours).value;
        });
        throw TaskSaveError(*failure);
    };
    auto store = [change](const TavlenTask& task, std::stop_token stop) {
        change([&](TaskCollection& collection) { collection.upsert(task); }, std::move(stop));
    };
    auto modify = [change](const Uuid& id, const std::function<void(TavlenTask&)>& changeTask, std::stop_token stop) {
        std::optional<TavlenTask> changed;
        change(
            [&](TaskCollection& collection) {
                collection.mutate(id, [&](TavlenTask& task) {
                    changeTask(task);
                    // changed stays empty when no task has the id, and modify then returns none;
                    // after a failed write the throw comes first, so the changed task is never
                    // returned.
                    changed = task;
                });
            },
            std::move(stop));
        return changed;
    };
    return {[tasks] { return tasks->get(); }, store, store, modify};
}

TaskStorageClient TaskStorageClient::liveValue() { return over(TaskFiles::tasks()); }

TaskStorageClient TaskStorageClient::testValue() {
    return {[] { return TaskCollection(); }, [](const TavlenTask&, std::stop_token) {},
            [](const TavlenTask&, std::stop_token) {},
            [](const Uuid&, const std::function<void(TavlenTask&)>&, std::stop_token) {
                return std::optional<TavlenTask>();
            }};
}

}  // namespace tavlen
