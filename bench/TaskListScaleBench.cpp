// The tray application with a long task list, in two parts of one run.
//
// Start: the Release tavlen, started under an X server and a session bus of the bench's
// own with 0, 1,000, 3,000 and 10,000 tasks in its task file, beside a minimal tray
// application of Qt Widgets (bench/apps/MinimalTrayApp.cpp). For each: the time from the
// start to the first paint of the popup and of the Tasks tab (opened right after the
// popup), and the resident memory once the tab is painted, as ratios to tavlen with no
// task (goal with 10,000 tasks: 1.5x the memory, 2x the time) and to the minimal app.
// Without a tray host the popup is an ordinary window shown at start.
//
// Changes: one change to one task, seen by the task list's view (offscreen, in this
// process) with 10 and with 10,000 tasks: a completed tick, a progress drag, and a task
// added and removed by another writer of the task file. Goal: 10,000 tasks at most 2x 10.
//
//   bench_TaskListScaleBench [--start-repetitions=N] [--start-counts=0,1000,...]
//                            [--benchmark_* flags for the changes]
// --start-repetitions=0 leaves the start out; a --benchmark_filter that matches nothing
// leaves the changes out.
#include "BenchRatios.h"
#include "ResidentMemory.h"
#include "base/ChildProcess.h"
#include "base/Dependencies.h"
#include "base/MainThread.h"
#include "base/StandardDependencies.h"
#include "base/Store.h"
#include "features/app/AppFeature.h"
#include "model/TaskCollection.h"
#include "ui/QtExecutor.h"
#include "ui/Theme.h"
#include "ui/tasks/TaskListView.h"
#include "ui/tasks/TaskProgressSlider.h"
#include "ui/tasks/TaskRowView.h"
#include "ui/tasks/TasksView.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tavlen;
using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A list as a user may keep it: short and long titles, notes on every other task, a
// third completed (hidden by the default filter), a fifth not-to-do.
TaskCollection tasksOf(std::size_t count, std::uint64_t firstId = 1) {
    std::vector<TavlenTask> tasks;
    tasks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        TavlenTask task;
        task.id = Uuid::fromInt(firstId + i);
        task.title = i % 7 == 3 ? "Task " + std::to_string(i) +
                                      ": go through the notes of the weekly meeting and write down what is still open"
                                : "Task " + std::to_string(i) + " 週報";
        task.type = i % 5 == 4 ? TaskType::notTodo : TaskType::todo;
        task.status = i % 3 == 2 ? TaskStatus::completed : TaskStatus::inProgress;
        task.progress = task.status == TaskStatus::completed ? 1 : static_cast<double>(i % 10) / 10;
        if (i % 2 == 0) task.notes = "First line of the notes of task " + std::to_string(i) + "\nsecond line";
        tasks.push_back(std::move(task));
    }
    return *TaskCollection::fromElements(std::move(tasks));
}

// ---------------------------------------------------------------------------------------
// Start

struct StartFigures {
    double popupMs = 0;
    double tasksMs = 0;  // 0 for an application without a Tasks tab
    double rssMiB = 0;
};

// A line of the child's standard output, waiting at most until `deadline`.
std::optional<std::string> readLine(int fd, Steady::time_point deadline) {
    std::string line;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) return std::nullopt;
        if (c == '\n') return line;
        line.push_back(c);
    }
}

// An X server and a session bus that no one else uses, for the applications measured.
class BenchDesktop {
public:
    BenchDesktop() {
        ProcessOptions x;
        x.executable = "/usr/bin/Xvfb";
        x.arguments = {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
        x.discardStandardError = true;
        server_ = ChildProcess::start(x);
        const auto display = readLine(server_->stdoutFd(), Steady::now() + std::chrono::seconds(30));
        if (!display || display->empty()) throw std::runtime_error("Xvfb did not tell its display");
        display_ = ":" + *display;

        ProcessOptions bus;
        bus.executable = "/usr/bin/dbus-daemon";
        bus.arguments = {"--session", "--nofork", "--nopidfile", "--print-address=1"};
        bus.discardStandardError = true;
        bus_ = ChildProcess::start(bus);
        const auto address = readLine(bus_->stdoutFd(), Steady::now() + std::chrono::seconds(30));
        if (!address || address->empty()) throw std::runtime_error("dbus-daemon did not tell its address");
        busAddress_ = *address;
    }

    ~BenchDesktop() {
        bus_->stopGroup(std::chrono::milliseconds(2000));
        server_->stopGroup(std::chrono::milliseconds(2000));
    }

    // Starts `executable` with a home of its own holding `tasks` (none: no task file) and
    // measures it; stops it afterwards.
    StartFigures measure(const fs::path& executable, std::optional<std::size_t> tasks, bool hasTasksTab) const {
        char pattern[] = "/tmp/tavlen-scale-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
        const fs::path home = pattern;
        fs::create_directories(home / "data");
        fs::create_directories(home / "config");
        fs::create_directories(home / "runtime");
        fs::permissions(home / "runtime", fs::perms::owner_all);
        if (tasks) std::ofstream(home / "data" / "tasks.json") << encodeTaskCollection(tasksOf(*tasks));

        ProcessOptions options;
        options.executable = executable;
        options.environment = {{"DISPLAY", display_},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
                               {"HOME", home.string()},
                               {"XDG_DATA_HOME", (home / "data").string()},
                               {"XDG_CONFIG_HOME", (home / "config").string()},
                               {"XDG_RUNTIME_DIR", (home / "runtime").string()},
                               {"NO_AT_BRIDGE", "1"},
                               {"TAVLEN_BENCH_REPORT_PAINTS", "1"}};
        options.discardStandardError = true;
        options.stopGrace = std::chrono::milliseconds(10000);
        const auto started = Steady::now();
        auto app = ChildProcess::start(options);
        const auto deadline = started + std::chrono::minutes(3);
        const auto msSinceStart = [&] {
            return std::chrono::duration<double, std::milli>(Steady::now() - started).count();
        };
        StartFigures figures;
        const std::string last = hasTasksTab ? "painted tasks" : "painted popup";
        while (auto line = readLine(app->stdoutFd(), deadline)) {
            if (*line == "painted popup") figures.popupMs = msSinceStart();
            if (*line == "painted tasks") figures.tasksMs = msSinceStart();
            if (*line == last) break;
        }
        if ((hasTasksTab ? figures.tasksMs : figures.popupMs) == 0) {
            throw std::runtime_error(executable.string() + " did not paint in time");
        }
        // What the first minute holds, once the work the paint set off has settled.
        ::usleep(1500 * 1000);
        figures.rssMiB = bench::residentMiB(app->pid());
        app->stopGroup(std::chrono::milliseconds(10000));
        std::error_code ignored;
        fs::remove_all(home, ignored);
        return figures;
    }

private:
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> bus_;
    std::string display_;
    std::string busAddress_;
};

void measureStart(int repetitions, const std::vector<std::size_t>& counts) {
    BenchDesktop desktop;
    StartFigures minimal;
    std::map<std::size_t, StartFigures> tavlen;
    const auto keepBest = [](StartFigures& best, const StartFigures& run, bool first) {
        if (first) {
            best = run;
            return;
        }
        best.popupMs = std::min(best.popupMs, run.popupMs);
        best.tasksMs = std::min(best.tasksMs, run.tasksMs);
        best.rssMiB = std::min(best.rssMiB, run.rssMiB);
    };
    // Interleaved, so that a busy moment of the machine falls on all of them alike.
    for (int r = 0; r < repetitions; ++r) {
        keepBest(minimal, desktop.measure(MINIMAL_TRAY_APP, std::nullopt, false), r == 0);
        for (const auto count : counts) keepBest(tavlen[count], desktop.measure(TAVLEN_EXECUTABLE, count, true), r == 0);
        std::fprintf(stderr, "start: repetition %d of %d done\n", r + 1, repetitions);
    }

    std::printf("\nStart to first paint, fastest of %d; resident memory once the Tasks tab is painted\n", repetitions);
    std::printf("%-22s %9s %10s %10s %12s %12s %12s %12s\n", "", "rss MiB", "popup ms", "tasks ms", "rss/0 tasks",
                "tasks/0", "rss/minimal", "tasks/minimal");
    std::printf("%-22s %9.1f %10.0f %10s\n", "minimal Qt tray app", minimal.rssMiB, minimal.popupMs, "-");
    const auto empty = tavlen.find(0);
    for (const auto& [count, f] : tavlen) {
        const std::string label = "tavlen, " + std::to_string(count) + " tasks";
        std::printf("%-22s %9.1f %10.0f %10.0f", label.c_str(), f.rssMiB, f.popupMs, f.tasksMs);
        if (empty != tavlen.end()) {
            std::printf(" %11.2fx %11.2fx", f.rssMiB / empty->second.rssMiB, f.tasksMs / empty->second.tasksMs);
        } else {
            std::printf(" %12s %12s", "-", "-");
        }
        std::printf(" %11.2fx %11.2fx\n", f.rssMiB / minimal.rssMiB, f.tasksMs / minimal.popupMs);
    }
    const auto most = tavlen.find(10000);
    if (empty != tavlen.end() && most != tavlen.end()) {
        const double memory = most->second.rssMiB / empty->second.rssMiB;
        const double time = most->second.tasksMs / empty->second.tasksMs;
        std::printf("ratio memory 10,000 tasks / 0 tasks: x%.2f (goal x1.50: %s)\n", memory,
                    memory <= 1.5 ? "met" : "NOT met");
        std::printf("ratio start to the Tasks tab 10,000 tasks / 0 tasks: x%.2f (goal x2.00: %s)\n", time,
                    time <= 2 ? "met" : "NOT met");
    }
    std::printf("\n");
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------
// Changes

// The task list's view over a store of `count` tasks, shown as in the popup, listing
// every task so that a tick keeps its row.
class ShownList {
public:
    explicit ShownList(std::size_t count) {
        DependencyValues values(DependencyValues::Context::test);
        values.set<UuidKey>(UuidKey::incrementing());
        {
            const DependencyScope scope(values);
            AppFeature::State state;
            state.tasks.tasks.set(tasksOf(count));
            state.tasks.taskFilter = TaskFilter::all;
            store_ = std::make_unique<Store<AppFeature>>(std::move(state), AppFeature(),
                                                         StoreOptions{nullptr, std::move(values), nullptr});
        }
        view_ = std::make_unique<TasksView>(store_->scope<TasksFeature::State, TasksFeature::Action>(
            [](const AppFeature::State& s) -> const TasksFeature::State& { return s.tasks; },
            [](TasksFeature::Action action) { return AppFeature::Action{AppFeature::Tasks{std::move(action)}}; }));
        view_->resize(400, 560);
        view_->show();
        settle();
    }

    // Lets the store's notices reach the view and the view paint.
    static void settle() { QCoreApplication::processEvents(); }

    // The row of the first task, at the top of the list.
    TaskRowView& firstRow() const {
        auto* row = view_->row(Uuid::fromInt(1));
        if (!row) throw std::runtime_error("no row in view");
        return *row;
    }
    const Shared<TaskCollection>& tasks() const { return store_->state().tasks.tasks; }
    std::size_t listed() const {
        return view_->list()->listed(TaskType::todo).size() + view_->list()->listed(TaskType::notTodo).size();
    }

private:
    std::unique_ptr<Store<AppFeature>> store_;
    std::unique_ptr<TasksView> view_;
};

void BM_CompletedTick(benchmark::State& bench, std::size_t count) {
    ShownList list(count);
    for (auto _ : bench) {
        list.firstRow().completionButton()->click();
        ShownList::settle();
    }
    bench.counters["listed"] = static_cast<double>(list.listed());
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void BM_ProgressDrag(benchmark::State& bench, std::size_t count) {
    ShownList list(count);
    bool far = false;
    for (auto _ : bench) {
        TaskProgressSlider* slider = list.firstRow().progressSlider();
        const int y = slider->height() / 2;
        far = !far;
        sendMouse(slider, QEvent::MouseButtonPress, QPoint(slider->width() / 5, y));
        sendMouse(slider, QEvent::MouseMove, QPoint(slider->width() * (far ? 3 : 2) / 5, y));
        sendMouse(slider, QEvent::MouseButtonRelease, QPoint(slider->width() * (far ? 3 : 2) / 5, y));
        ShownList::settle();
    }
    bench.counters["listed"] = static_cast<double>(list.listed());
}

// Another process appends a task to the file and then removes it again: the view is
// told of a new list each time, as by the file's watch.
void BM_TaskAddedElsewhere(benchmark::State& bench, std::size_t count) {
    ShownList list(count);
    const TaskCollection without = list.tasks().get();
    TaskCollection with = without;
    with.append(tasksOf(1, 1'000'000).elements().front());
    // The other writer's own holder of the list.
    Shared<TaskCollection> elsewhere = list.tasks();
    bool added = false;
    for (auto _ : bench) {
        added = !added;
        elsewhere.set(added ? with : without);
        ShownList::settle();
    }
    bench.counters["listed"] = static_cast<double>(list.listed());
}

void registerChanges() {
    for (const std::size_t count : {std::size_t{10}, std::size_t{10000}}) {
        const std::string suffix = "/" + std::to_string(count);
        benchmark::RegisterBenchmark(("BM_CompletedTick" + suffix).c_str(), BM_CompletedTick, count)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_ProgressDrag" + suffix).c_str(), BM_ProgressDrag, count)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_TaskAddedElsewhere" + suffix).c_str(), BM_TaskAddedElsewhere, count)
            ->Unit(benchmark::kMicrosecond);
    }
}

// Takes `--name=value` out of the arguments.
std::optional<std::string> takeFlag(int& argc, char** argv, const std::string& name) {
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind(prefix, 0) != 0) continue;
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        return argument.substr(prefix.size());
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = std::stoi(takeFlag(argc, argv, "start-repetitions").value_or("3"));
    std::vector<std::size_t> counts;
    std::string list = takeFlag(argc, argv, "start-counts").value_or("0,1000,3000,10000");
    for (std::size_t at = 0; at < list.size();) {
        const auto comma = std::min(list.find(',', at), list.size());
        counts.push_back(std::stoul(list.substr(at, comma - at)));
        at = comma + 1;
    }
    if (repetitions > 0) {
        // Caught, so that the X server, the bus and the applications are stopped on the way out.
        try {
            measureStart(repetitions, counts);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "start: %s\n", error.what());
            return 1;
        }
    }

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Theme::applyDark(app);
    MainThread::install(std::make_shared<QtExecutor>(&app));
    registerChanges();
    return bench::runWithRatios(argc, argv,
                                {{"BM_CompletedTick/10000", "BM_CompletedTick/10", 2},
                                 {"BM_ProgressDrag/10000", "BM_ProgressDrag/10", 2},
                                 {"BM_TaskAddedElsewhere/10000", "BM_TaskAddedElsewhere/10", 2}});
}
