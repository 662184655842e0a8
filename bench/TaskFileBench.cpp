// Reading and writing a 10,000-task "tasks.json" the way the application does (the shared
// value's file coding into records, and a change written through the shared value),
// against parsing and dumping the same bytes with nlohmann/json alone. Both sides read and
// write the same file on disk, so the ratio is the cost of the records and the shared value.
// The encoding alone (no file) is set against nlohmann/json dumping the same document and
// against the former encoding through the records' JSON values.

#include "BenchRatios.h"
#include "base/AtomicFile.h"
#include "base/SharedFile.h"
#include "model/JsonText.h"
#include "model/TaskCollection.h"
#include "storage/TaskFiles.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using namespace tavlen;

constexpr int taskCount = 10000;

// A temporary folder with one tasks.json, written once through the application's encoder and
// removed with the folder when the fixture is destroyed.
struct Fixture {
    std::filesystem::path folder;
    std::filesystem::path file;

    Fixture() {
        char pattern[] = "/tmp/tavlen-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        file = folder / "tasks.json";
        TaskCollection tasks;
        for (int i = 0; i < taskCount; ++i) {
            TavlenTask task;
            task.id = Uuid::random();
            // The title mixes ASCII with multi-byte UTF-8, so reading and writing have to carry
            // non-ASCII text.
            task.title = "Task " + std::to_string(i) + " — 設計レビュー";
            task.type = i % 3 == 0 ? TaskType::notTodo : TaskType::todo;
            task.status = i % 2 == 0 ? TaskStatus::inProgress : TaskStatus::notStarted;
            task.progress = (i % 100) / 100.0;
            task.notes = "Notes of task " + std::to_string(i) + "\n- first point\n- second point";
            task.completionCriteria = "done when reviewed";
            // The optional fields are set on only some tasks: every fourth has a path and every
            // fifth a focus length, so task 20 has both and task 1 has neither.
            if (i % 4 == 0) task.obsidianPath = "Projects/task-" + std::to_string(i) + ".md";
            if (i % 5 == 0) task.customFocusDurationMin = 40;
            tasks.append(std::move(task));
        }
        AtomicFile::write(file, encodeTaskCollection(tasks));
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Built on the first call and shared by every benchmark in the run.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_ReadThroughTheTaskFileCoding(benchmark::State& state) {
    for (auto _ : state) {
        // The file is read inside the loop on both read benchmarks, so the ratio leaves out the
        // disk read, which both sides share.
        const auto tasks = decodeTaskCollection(*AtomicFile::read(fixture().file));
        benchmark::DoNotOptimize(tasks.size());
    }
}
BENCHMARK(BM_ReadThroughTheTaskFileCoding)->Unit(benchmark::kMillisecond);

void BM_ReadWithNlohmannJsonAlone(benchmark::State& state) {
    for (auto _ : state) {
        const auto json = nlohmann::json::parse(*AtomicFile::read(fixture().file));
        benchmark::DoNotOptimize(json.size());
    }
}
BENCHMARK(BM_ReadWithNlohmannJsonAlone)->Unit(benchmark::kMillisecond);

void BM_WriteThroughTheSharedValue(benchmark::State& state) {
    auto tasks = TaskFiles::bind(fixture().file);
    // Every iteration changes the first task's progress, which goes 0.01, 0.02 and on to 0.99,
    // then 0 at round 100, so two iterations in a row never set the same value.
    const auto first = tasks.get()[0].id;
    int round = 0;
    for (auto _ : state) {
        tasks.withLock([&](TaskCollection& collection) {
            collection.mutate(first, [&](TavlenTask& task) { task.progress = (++round % 100) / 100.0; });
        });
        // The flush is made in every iteration, since the nlohmann/json side writes the file in
        // every iteration.
        flushSharedFiles();
    }
}
BENCHMARK(BM_WriteThroughTheSharedValue)->Unit(benchmark::kMillisecond);

void BM_WriteWithNlohmannJsonAlone(benchmark::State& state) {
    // The parse happens once, before the loop, so each iteration times only the edit, the dump and
    // the atomic write.
    auto json = nlohmann::json::parse(*AtomicFile::read(fixture().file));
    int round = 0;
    for (auto _ : state) {
        // The same change as the shared value makes: the first task's progress.
        json[0]["progress"] = (++round % 100) / 100.0;
        AtomicFile::write(fixture().file, json.dump());
    }
}
BENCHMARK(BM_WriteWithNlohmannJsonAlone)->Unit(benchmark::kMillisecond);

void BM_EncodeTheTaskFile(benchmark::State& state) {
    // The tasks are decoded before the loop, so only the encoding is timed.
    const auto tasks = decodeTaskCollection(*AtomicFile::read(fixture().file));
    for (auto _ : state) {
        const auto text = encodeTaskCollection(tasks);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_EncodeTheTaskFile)->Unit(benchmark::kMillisecond);

void BM_EncodeThroughJsonValues(benchmark::State& state) {
    const auto tasks = decodeTaskCollection(*AtomicFile::read(fixture().file));
    for (auto _ : state) {
        // The earlier way of encoding: records first turned into JSON values, then written out as
        // compact text.
        const auto text = JsonText::compact(taskCollectionToJson(tasks));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_EncodeThroughJsonValues)->Unit(benchmark::kMillisecond);

void BM_DumpWithNlohmannJsonAlone(benchmark::State& state) {
    // The document is parsed from the same file, so the dump writes the same tasks that the
    // encoders do.
    const auto json = nlohmann::json::parse(*AtomicFile::read(fixture().file));
    for (auto _ : state) {
        const auto text = json.dump();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_DumpWithNlohmannJsonAlone)->Unit(benchmark::kMillisecond);

}  // namespace

// Each pair names an application benchmark and then the nlohmann/json baseline it is set against.
int main(int argc, char** argv) {
    return tavlen::bench::runWithRatios(argc, argv,
                                        {{"BM_WriteThroughTheSharedValue", "BM_WriteWithNlohmannJsonAlone", 1.5},
                                         {"BM_EncodeTheTaskFile", "BM_DumpWithNlohmannJsonAlone"},
                                         {"BM_EncodeThroughJsonValues", "BM_DumpWithNlohmannJsonAlone"},
                                         {"BM_ReadThroughTheTaskFileCoding", "BM_ReadWithNlohmannJsonAlone"}});
}
