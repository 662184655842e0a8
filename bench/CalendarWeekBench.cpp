// Loading and laying out the calendar's week for a heavy user: 2,000 short sessions in one
// week (about 290 a day, some with activities), against the same getRecords call alone.
// The load is what the week load does (query, then file each session under its start
// day); the layout is what the timeline computes for the blocks before painting (each
// day's frames with their overlap columns, and for each block its colour, hover text and
// accessible description). The day headers, seven whatever the week holds, are left out.
// The ratio is what the calendar adds to the query.
//
// The two are timed in turns within each iteration, the order swapped every other one,
// so that both meet the same machine: on a busy one the speed of a core changes from one
// second to the next, and the two timed as benchmarks of their own, one after the other,
// gave ratios from x0.7 to x1.8 for the same code. The ratio divides the sums of all
// iterations of all repetitions.

#include "base/LocalCalendar.h"
#include "features/calendar/CalendarFeature.h"
#include "features/calendar/CalendarWeek.h"
#include "storage/AppDatabase.h"
#include "ui/calendar/DayWallTimes.h"
#include "ui/calendar/SessionBlockLayout.h"

#include "SeededSessionDatabase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tavlen;

constexpr int sessionCount = 2000;

struct Fixture {
    LocalCalendar calendar = LocalCalendar::named("Europe/Berlin").value();
    Date now = *calendar.date(2025, 6, 15, 22);
    CalendarWeek week = *CalendarWeek::containing(now, 0, calendar);
    // Back to back through the week's days and nights, 5 minutes each, a few meeting.
    bench::SeededSessionDatabase sessions{{.count = sessionCount,
                                           .firstStart = week.start,
                                           .spacing = (week.end - week.start) / sessionCount,
                                           .minutes = [](int i) { return i % 7 == 0 ? 9.0 : 5.0; },
                                           .task = [](int i) { return static_cast<std::uint64_t>(i % 12); },
                                           .activitiesEveryTenth = 4}};
    AppDatabase& database = sessions.database();
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

std::size_t queryWeek(const Fixture& f) {
    const auto records = f.database.getRecords(DateRange{f.week.start, f.week.end});
    benchmark::DoNotOptimize(records.data());
    return records.size();
}

// What the calendar does with the week; gives the number of blocks laid out.
std::size_t loadAndLayOutWeek(const Fixture& f) {
    const std::string dayText = "6/11(水)";
    const auto byDay =
        CalendarFeature::groupByStartDay(f.database.getRecords(DateRange{f.week.start, f.week.end}), f.calendar);
    const auto days = f.week.days(f.calendar);
    std::size_t blocks = 0;
    for (int d = 0; d < static_cast<int>(days.size()); ++d) {
        const auto found = byDay.find(days[d]);
        if (found == byDay.end()) continue;
        const DayWallTimes wallTimes(days[d], f.calendar);
        benchmark::DoNotOptimize(SessionBlockLayout::framesForDay(found->second, d, f.now, wallTimes));
        for (const auto& record : found->second) {
            benchmark::DoNotOptimize(SessionBlockLayout::colorForRecord(record));
            benchmark::DoNotOptimize(SessionBlockLayout::tooltipForRecord(record, f.now));
            benchmark::DoNotOptimize(SessionBlockLayout::whenText(record, dayText, wallTimes));
            benchmark::DoNotOptimize(SessionBlockLayout::showsActivityLine(record, f.now));
            ++blocks;
        }
    }
    return blocks;
}

template <typename Body>
double secondsTaken(Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WeekInTurns(benchmark::State& state) {
    const auto& f = fixture();
    double query = 0;
    double calendar = 0;
    std::size_t rows = 0;
    std::size_t blocks = 0;
    bool queryFirst = true;
    for (auto _ : state) {
        const auto timeQuery = [&] { query += secondsTaken([&] { rows = queryWeek(f); }); };
        const auto timeCalendar = [&] { calendar += secondsTaken([&] { blocks = loadAndLayOutWeek(f); }); };
        if (queryFirst) {
            timeQuery();
            timeCalendar();
        } else {
            timeCalendar();
            timeQuery();
        }
        queryFirst = !queryFirst;
    }
    using benchmark::Counter;
    state.counters["getRecords_ms"] = Counter(query * 1e3, Counter::kAvgIterations);
    state.counters["calendar_ms"] = Counter(calendar * 1e3, Counter::kAvgIterations);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["blocks"] = static_cast<double>(blocks);
}

BENCHMARK(BM_WeekInTurns)->Unit(benchmark::kMillisecond);

// After the runs, the calendar's time over the query's, in the form of the other
// benchmarks' ratios.
class InTurnsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const auto iterations = static_cast<double>(run.iterations);
            query_ += run.counters.at("getRecords_ms").value * iterations;
            calendar_ += run.counters.at("calendar_ms").value * iterations;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (query_ <= 0) return;
        const double ratio = calendar_ / query_;
        std::printf("ratio week load and layout / getRecords, in turns: x%.2f (goal x%.2f: %s)\n", ratio, goal,
                    ratio <= goal ? "met" : "NOT met");
        std::fflush(stdout);
    }

private:
    static constexpr double goal = 1.2;
    double query_ = 0;
    double calendar_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    InTurnsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
