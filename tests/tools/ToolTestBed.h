#pragma once

#include "base/MainThread.h"
#include "base/ManualExecutor.h"
#include "base/SharedFile.h"
#include "storage/SessionDatabaseFixture.h"
#include "storage/TaskFiles.h"
#include "support/TestUuid.h"
#include "tools/ToolRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>

namespace tavlen::testing {

// The standard tools over real parts: a session database and a task file in a fresh
// folder, a vault folder, the live vault client. Berlin is the user's zone and `now` the
// clock (SessionDatabaseFixture); the tools' identifiers are testUuid(1), testUuid(2), ...
class ToolTestBed : public SessionDatabaseFixture {
protected:
    ToolTestBed() { MainThread::install(mainThread_); }
    ~ToolTestBed() override { MainThread::install(std::make_shared<ManualExecutor>()); }

    // Runs a tool through the registry as the conversation does; `stop` gives the call up.
    std::string call(const std::string& name, const std::string& arguments = "{}", std::stop_token stop = {}) {
        return registry().execute(name, arguments, std::move(stop));
    }
    // The description of what the call throws; "" when it throws nothing.
    std::string failure(const std::string& name, const std::string& arguments) {
        try {
            call(name, arguments);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }

    ToolRegistry registry() {
        if (!sessionDatabase_) sessionDatabase_ = openDatabase();
        ToolClients clients{taskStorage,
                            SessionRecordStorage::over(sessionDatabase_),
                            ObsidianConfigClient{[this] { return vaultSetting; }},
                            git,
                            ObsidianClient::liveValue(),
                            [this] { return now; },
                            [this] { return userCalendar; },
                            [this] { return testUuid(++uuids_); }};
        return ToolRegistry::over(std::make_shared<const ToolTable>(ToolTable::standard(clients)));
    }

    std::shared_ptr<AppDatabase> sessions() {
        if (!sessionDatabase_) sessionDatabase_ = openDatabase();
        return sessionDatabase_;
    }

    // What the task file holds once written.
    TaskCollection taskFileContent() {
        flushSharedFiles();
        return decodeTaskCollection(folder.read("tasks.json"));
    }
    void setTasks(const std::vector<TavlenTask>& tasks) {
        taskFile.set(*TaskCollection::fromElements(tasks));
    }
    TavlenTask storedTask(const Uuid& id) {
        const auto tasks = taskStorage.getTasks();
        const auto* task = tasks.find(id);
        return task ? *task : TavlenTask{};
    }

    // The n-th identifier the tools make: n in the first and the last bytes, so that any
    // part of its text tells the identifiers apart.
    static Uuid testUuid(std::uint64_t n) { return tavlen::testing::testUuid(n); }

    static TavlenTask makeTask(const std::string& id, const std::string& title, TaskStatus status = TaskStatus::inProgress,
                               double progress = 0) {
        TavlenTask task;
        task.id = *Uuid::parse(id);
        task.title = title;
        task.status = status;
        task.progress = progress;
        return task;
    }

    TempDir vault;
    std::string vaultSetting = vault.path().string();
    Shared<TaskCollection> taskFile = TaskFiles::bind(folder.path() / "tasks.json");
    TaskStorageClient taskStorage = TaskStorageClient::over(taskFile);
    GitClient git = GitClient::testValue();

private:
    std::shared_ptr<ManualExecutor> mainThread_ = std::make_shared<ManualExecutor>();
    std::shared_ptr<AppDatabase> sessionDatabase_;
    std::uint64_t uuids_ = 0;
};

}  // namespace tavlen::testing
