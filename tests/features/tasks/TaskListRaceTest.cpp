#include "features/tasks/TasksFixture.h"
#include "support/AnotherHolder.h"

#include <atomic>
#include <thread>
#include <vector>

namespace tavlen {
namespace {

using Tasks = TasksFeature;
using testing::TasksFixture;

// The reducer changes a task while another writer (a tool on its thread, the file watch
// taking over another process's write) changes another field of the same task through its
// own holder of the list. Each change is one locked step, so none undoes another.
class TaskListRaceTest : public TasksFixture {
protected:
    // Runs `write` on a thread of its own and `reduce` on this one, each again and again
    // until both have made `changes` changes: whichever side the scheduler starts first
    // goes on while the other makes all of its own, so their changes interleave.
    template <class Write, class Reduce>
    static void race(std::size_t changes, Write write, Reduce reduce) {
        std::atomic<std::size_t> written = 0;
        std::atomic<std::size_t> reduced = 0;
        const auto goOn = [&] { return written < changes || reduced < changes; };
        std::jthread writer([&] {
            while (goOn()) {
                write();
                ++written;
            }
        });
        while (goOn()) {
            reduce();
            ++reduced;
        }
    }

    // Appends one letter to the notes of task `n` of `list`; false when the list holds none.
    static bool appendToNotes(Shared<TaskCollection>& list, std::uint64_t n) {
        bool found = false;
        list.withLock([&](TaskCollection& tasks) {
            found = tasks.mutate(Uuid::fromInt(n), [](TavlenTask& task) { task.notes += "x"; });
        });
        return found;
    }
};

TEST_F(TaskListRaceTest, AChangeOfTheReducerKeepsWhatAnotherWriterChangedInTheSameTask) {
    auto state = stateWith({task(1, "shared")});
    auto other = testing::anotherHolder(state.tasks);
    std::size_t appended = 0;
    std::int64_t minutes = 0;
    race(
        10000, [&] { appended += appendToNotes(other, 1) ? 1 : 0; },
        [&] { Tasks().reduce(state, Tasks::UpdateTaskFocusDuration{Uuid::fromInt(1), ++minutes}); });

    const auto stored = state.tasks.get()[0];
    EXPECT_GE(minutes, 10000);
    EXPECT_EQ(stored.notes.size(), appended);
    EXPECT_EQ(stored.customFocusDurationMin, minutes);
}

// Each round restores one archived task while the writer appends to its notes in the
// archive: the restore waits until the writer has appended a few times, and the writer
// goes on until the task has left the archive.
TEST_F(TaskListRaceTest, RestoringTakesTheArchivedTaskWithWhatAnotherWriterChangedInIt) {
    constexpr std::uint64_t rounds = 100;
    constexpr std::size_t appendsBefore = 20;
    std::vector<TavlenTask> archived;
    for (std::uint64_t n = 1; n <= rounds; ++n) archived.push_back(task(n, "archived"));
    auto state = stateWith({}, archived);
    auto other = testing::anotherHolder(state.archivedTasks);
    for (std::uint64_t n = 1; n <= rounds; ++n) {
        std::atomic<std::size_t> appended = 0;
        std::atomic<bool> restored = false;
        std::atomic<bool> writing = true;
        {
            std::jthread writer([&] {
                while (!restored && appendToNotes(other, n)) ++appended;
                writing = false;
            });
            while (writing && appended < appendsBefore) std::this_thread::yield();
            Tasks().reduce(state, Tasks::RestoreTask{Uuid::fromInt(n)});
            restored = true;
        }
        ASSERT_GE(appended, appendsBefore) << "round " << n;
        const auto list = state.tasks.get();
        const auto* found = list.find(Uuid::fromInt(n));
        ASSERT_NE(found, nullptr) << "round " << n;
        ASSERT_EQ(found->notes.size(), appended) << "round " << n;
    }
    EXPECT_TRUE(state.archivedTasks.get().empty());
}

}  // namespace
}  // namespace tavlen
