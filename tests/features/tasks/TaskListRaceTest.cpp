#include "features/tasks/TasksFixture.h"
#include "support/AnotherHolder.h"

#include <atomic>
#include <latch>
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
    // Runs `write` on a thread of its own until it answers false, and `reduce` on this one
    // as long as the writer runs, both from the same moment.
    template <class Write, class Reduce>
    static void race(Write write, Reduce reduce) {
        std::atomic<bool> writing = true;
        std::latch start(2);
        std::thread writer([&] {
            start.arrive_and_wait();
            while (write()) {
            }
            writing = false;
        });
        start.arrive_and_wait();
        while (writing) reduce();
        writer.join();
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
    constexpr std::size_t appends = 3000;
    std::size_t appended = 0;
    std::int64_t minutes = 0;
    race([&] { return appendToNotes(other, 1) && ++appended < appends; },
         [&] { Tasks().reduce(state, Tasks::UpdateTaskFocusDuration{Uuid::fromInt(1), ++minutes}); });

    const auto stored = state.tasks.get()[0];
    EXPECT_EQ(stored.notes.size(), appends);
    EXPECT_EQ(stored.customFocusDurationMin, minutes);
}

TEST_F(TaskListRaceTest, RestoringTakesTheArchivedTaskWithWhatAnotherWriterChangedInIt) {
    constexpr std::uint64_t rounds = 100;
    std::vector<TavlenTask> archived;
    for (std::uint64_t n = 1; n <= rounds; ++n) archived.push_back(task(n, "archived"));
    auto state = stateWith({}, archived);
    auto other = testing::anotherHolder(state.archivedTasks);
    for (std::uint64_t n = 1; n <= rounds; ++n) {
        std::size_t appended = 0;
        std::atomic<bool> restored = false;
        race([&] { return !restored && appendToNotes(other, n) && ++appended; },
             [&] {
                 Tasks().reduce(state, Tasks::RestoreTask{Uuid::fromInt(n)});
                 restored = true;
             });
        const auto list = state.tasks.get();
        const auto* found = list.find(Uuid::fromInt(n));
        ASSERT_NE(found, nullptr) << "round " << n;
        ASSERT_EQ(found->notes.size(), appended) << "round " << n;
    }
    EXPECT_TRUE(state.archivedTasks.get().empty());
}

}  // namespace
}  // namespace tavlen
