#pragma once

#include "base/ManualClock.h"
#include "base/StandardDependencies.h"
#include "base/Store.h"
#include "clients/NotificationClient.h"
#include "clients/ObsidianClient.h"
#include "features/app/AppFeature.h"
#include "model/TaskCollection.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavlen::testing {

// The desktop views over a real root store on the Qt loop: task files and preferences in
// a temporary home, a manual clock for the countdown, the real vault client without a
// desktop, and notices that only count the permission requests.
class DesktopFixture : public ::testing::Test {
public:
    static TavlenTask task(std::uint64_t n, const std::string& title, const std::string& notes = "");
    static std::string notesOfTask(const AppFeature::State& state, std::uint64_t n);
    static AppFeature::Action focus(std::optional<std::uint64_t> n);

protected:
    // What the clients were asked, from any thread.
    struct Calls {
        std::atomic<int> authorizations{0};
        std::mutex mutex;
        std::vector<std::string> openedNotes;
        std::vector<std::string> opened() {
            std::lock_guard lock(mutex);
            return openedNotes;
        }
    };

    ScopedXdgHome home;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();

    StoreOptions options() const;

    // Writes "tasks.json" of the current home before a store reads it.
    void writeTasks(const std::vector<TavlenTask>& tasks) const;
    // "tasks.json" as the disk holds it once the pending writes are done.
    TaskCollection tasksOnDisk() const;
};

}  // namespace tavlen::testing
