// A tick of the timer with 1,000 tasks in the list, seen by the task list's view, against
// the same tick seen by a view that shows nothing, in one run. The task list selects its
// slice without copying the list and renders only when the slice changed; a tick leaves
// the list alone, so it should cost the list next to nothing. For scale, a view that copies
// and filters the list on every notification, as the task list once did.
#include "BenchRatios.h"
#include "base/Dependencies.h"
#include "base/ManualExecutor.h"
#include "base/Store.h"
#include "features/app/AppFeature.h"
#include "features/tasks/TaskListSlice.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tavlen;
using TasksStore = ScopedStore<TasksFeature::State, TasksFeature::Action>;

constexpr std::uint64_t taskCount = 1000;

// The test values: the lists in memory, no clock running but the ticks sent here.
DependencyValues testValues() { return DependencyValues(DependencyValues::Context::test); }

AppFeature::State focusingWithTasks() {
    const auto values = testValues();
    const DependencyScope scope(values);
    AppFeature::State state;
    std::vector<TavlenTask> tasks;
    for (std::uint64_t i = 0; i < taskCount; ++i) {
        TavlenTask task;
        task.id = Uuid::fromInt(i);
        task.title = "Task " + std::to_string(i);
        task.notes = "Notes of task " + std::to_string(i);
        task.status = i % 3 == 0 ? TaskStatus::completed : TaskStatus::inProgress;
        tasks.push_back(std::move(task));
    }
    state.tasks.tasks.set(*TaskCollection::fromElements(std::move(tasks)));
    state.tasks.currentFocusedTaskID = Uuid::fromInt(7);
    state.timer.status = SessionStatus::focusing(std::numeric_limits<std::int64_t>::max());
    return state;
}

// Sends ticks to an application store whose task slice `observe` watches.
template <class Observe>
void tick(benchmark::State& bench, Observe observe) {
    StoreOptions options;
    options.executor = std::make_shared<ManualExecutor>();
    options.dependencies = testValues();
    Store<AppFeature> store(focusingWithTasks(), AppFeature(), std::move(options));
    auto tasks = store.scope<TasksFeature::State, TasksFeature::Action>(
        [](const AppFeature::State& s) -> const TasksFeature::State& { return s.tasks; },
        [](TasksFeature::Action action) { return AppFeature::Action{AppFeature::Tasks{std::move(action)}}; });
    std::size_t rendered = 0;
    auto observing = observe(tasks, rendered);
    for (auto _ : bench) store.send(AppFeature::Timer{TimerFeature::TimerTicked{}});
    benchmark::DoNotOptimize(rendered);
    bench.counters["renders"] = static_cast<double>(rendered);
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()));
}

void BM_TickSeenByTheTaskList(benchmark::State& bench) {
    tick(bench, [](const TasksStore& tasks, std::size_t& rendered) {
        return tasks.observe(&TaskListSlice::select,
                             [&](const TaskListSlice& shown) { rendered += shown.shownTasks().size(); });
    });
}
BENCHMARK(BM_TickSeenByTheTaskList);

// The baseline: a view that selects nothing and renders nothing.
void BM_TickSeenByAnEmptyView(benchmark::State& bench) {
    tick(bench, [](const TasksStore& tasks, std::size_t& rendered) {
        return tasks.observe([](const TasksFeature::State&) { return 0; }, [&](const int&) { ++rendered; });
    });
}
BENCHMARK(BM_TickSeenByAnEmptyView);

// For scale: a view that selects the filtered rows themselves, copying the list each time.
void BM_TickSeenByAListCopyingView(benchmark::State& bench) {
    tick(bench, [](const TasksStore& tasks, std::size_t& rendered) {
        return tasks.observe(
            [](const TasksFeature::State& state) {
                std::vector<TavlenTask> shown;
                for (const auto& task : state.tasks.get()) {
                    if (shows(state.taskFilter, task)) shown.push_back(task);
                }
                return shown;
            },
            [&](const std::vector<TavlenTask>& shown) { rendered += shown.size(); });
    });
}
BENCHMARK(BM_TickSeenByAListCopyingView);

}  // namespace

int main(int argc, char** argv) {
    return tavlen::bench::runWithRatios(argc, argv,
                                        {{"BM_TickSeenByTheTaskList", "BM_TickSeenByAnEmptyView", 1.5},
                                         {"BM_TickSeenByAListCopyingView", "BM_TickSeenByAnEmptyView"}});
}
