/*
 * Builds the store options these desktop tests share, with the test dependency context, the
 * fixture's manual clock and its activity, a notification client that only counts permission
 * requests, and the live vault client with note opening recorded instead of performed. The
 * recording clients write into the shared Calls object, which the test thread reads back. The
 * helpers write the task file before a store is created and read it back once pending shared-file
 * writes are flushed, naming tasks by small integers turned into ids.
 */
#include "ui/app/DesktopFixture.h"

#include "base/AtomicFile.h"
#include "base/SharedFile.h"
#include "storage/TaskFiles.h"

namespace tavlen::testing {

StoreOptions DesktopFixture::options() const {
    StoreOptions options;
    // The test context comes first, and each set call below overrides one key in it.
    options.dependencies = DependencyValues(DependencyValues::Context::test);
    options.dependencies.set<ClockKey>(clock);
    options.activity = clock->activity();
    options.dependencies.set<NotificationClient>(NotificationClient{
        .requestAuthorization =
            [calls = calls](std::stop_token) {
                ++calls->authorizations;
                // Permission is always granted, so the code under test never meets a refusal here.
                return true;
            },
        .sendNotification = [](std::string, std::string, std::string, std::stop_token) {},
    });
    auto vault = ObsidianClient::liveValue();
    vault.openNote = [calls = calls](const std::string& note) {
        // The vector needs the lock because opened() copies it from the test thread, while the
        // atomic counter above needs none.
        std::lock_guard lock(calls->mutex);
        calls->openedNotes.push_back(note);
    };
    options.dependencies.set<ObsidianClient>(vault);
    return options;
}

void DesktopFixture::writeTasks(const std::vector<TavlenTask>& tasks) const {
    AtomicFile::write(TaskFiles::tasksPath(), encodeTaskCollection(*TaskCollection::fromElements(tasks)));
}

TaskCollection DesktopFixture::tasksOnDisk() const {
    // Without the flush, writes still queued in shared files could be missing from the read.
    flushSharedFiles();
    // A task file that does not exist yet reads as an empty collection.
    return decodeTaskCollection(AtomicFile::read(TaskFiles::tasksPath()).value_or("[]"));
}

TavlenTask DesktopFixture::task(std::uint64_t n, const std::string& title, const std::string& notes) {
    TavlenTask t;
    t.id = Uuid::fromInt(n);
    t.title = title;
    t.notes = notes;
    return t;
}

std::string DesktopFixture::notesOfTask(const AppFeature::State& state, std::uint64_t n) {
    const auto tasks = state.tasks.tasks.get();
    const auto* found = tasks.find(Uuid::fromInt(n));
    // The marker differs from empty notes, so a missing task never matches an expected "".
    return found ? found->notes : "<missing>";
}

AppFeature::Action DesktopFixture::focus(std::optional<std::uint64_t> n) {
    std::optional<Uuid> id;
    // No number means no focused task at all.
    if (n) id = Uuid::fromInt(*n);
    return AppFeature::Tasks{TasksFeature::SetFocusedTask{id}};
}

}  // namespace tavlen::testing
