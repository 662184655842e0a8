#include "storage/TaskStorageClient.h"

#include "storage/TaskFiles.h"

namespace tavlen {

TaskStorageClient TaskStorageClient::liveValue() {
    const auto tasks = TaskFiles::tasks();
    auto store = [tasks](const TavlenTask& task) {
        tasks.withLock([&](TaskCollection& collection) { collection.upsert(task); });
    };
    return {[tasks] { return tasks.get(); }, store, store};
}

TaskStorageClient TaskStorageClient::testValue() {
    return {[] { return TaskCollection(); }, [](const TavlenTask&) {}, [](const TavlenTask&) {}};
}

}  // namespace tavlen
