#include "storage/TaskStorageClient.h"

#include "base/ChangeSharedElement.h"
#include "storage/TaskFiles.h"

#include <memory>

namespace tavlen {

TaskStorageClient TaskStorageClient::over(Shared<TaskCollection> list) {
    // The client's own holder, which its operations write through.
    auto tasks = std::make_shared<Shared<TaskCollection>>(std::move(list));
    auto store = [tasks](const TavlenTask& task) {
        tasks->withLock([&](TaskCollection& collection) { collection.upsert(task); });
    };
    auto modify = [tasks](const Uuid& id, const std::function<void(TavlenTask&)>& change) {
        return changeSharedElement(*tasks, id, change);
    };
    return {[tasks] { return tasks->get(); }, store, store, modify};
}

TaskStorageClient TaskStorageClient::liveValue() { return over(TaskFiles::tasks()); }

TaskStorageClient TaskStorageClient::testValue() {
    return {[] { return TaskCollection(); }, [](const TavlenTask&) {}, [](const TavlenTask&) {},
            [](const Uuid&, const std::function<void(TavlenTask&)>&) { return std::optional<TavlenTask>(); }};
}

}  // namespace tavlen
