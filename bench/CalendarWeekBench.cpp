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
//
// history: the same week's query after three years of sessions (100,000, one every ~16
// minutes) and after one month of them, timed in turns the same way: the week costs what
// it holds, whatever came before it. Each database is read once before the timing, which
// leaves out what a first query does once (`first_history_ms` shows it).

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
#include <map>
#include <string>
#include <utility>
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

constexpr int historyCount = 100000;

// The week at the end of a history of sessions 25 minutes long, one every ~16 minutes.
struct HistoryFixture {
    static constexpr double spacing = 3 * 365 * 86400.0 / historyCount;
    static constexpr int monthCount = static_cast<int>(30 * 86400.0 / spacing);

    LocalCalendar calendar = LocalCalendar::named("Europe/Berlin").value();
    CalendarWeek week = *CalendarWeek::containing(*calendar.date(2025, 6, 15, 22), 0, calendar);
    DateRange range{week.start, week.end};
    bench::SeededSessionDatabase years{sessionsBefore(week.end, historyCount)};
    bench::SeededSessionDatabase month{sessionsBefore(week.end, monthCount)};
    double firstHistoryQuery = secondsTaken([&] { years.database().getRecords(range); });

    HistoryFixture() { month.database().getRecords(range); }

    // The last of them start at the same instants in both databases.
    static bench::SeededSessionDatabase::Spread sessionsBefore(Date end, int count) {
        return {.count = count,
                .firstStart = end - count * spacing,
                .spacing = spacing,
                .minutes = [](int) { return 25.0; },
                .task = [](int i) { return static_cast<std::uint64_t>(i % 20); },
                .activitiesEveryTenth = 2};
    }
};

HistoryFixture& historyFixture() {
    static HistoryFixture instance;
    return instance;
}

// Times `first` and `second` in each iteration, which of them goes first swapped every
// other one; the seconds each took in all iterations.
template <typename First, typename Second>
std::pair<double, double> timedInTurns(benchmark::State& state, First&& first, Second&& second) {
    double firstSeconds = 0;
    double secondSeconds = 0;
    bool firstFirst = true;
    for (auto _ : state) {
        if (firstFirst) {
            firstSeconds += secondsTaken(first);
            secondSeconds += secondsTaken(second);
        } else {
            secondSeconds += secondsTaken(second);
            firstSeconds += secondsTaken(first);
        }
        firstFirst = !firstFirst;
    }
    return {firstSeconds, secondSeconds};
}

void BM_WeekInTurns(benchmark::State& state) {
    const auto& f = fixture();
    std::size_t rows = 0;
    std::size_t blocks = 0;
    const auto [query, calendar] =
        timedInTurns(state, [&] { rows = queryWeek(f); }, [&] { blocks = loadAndLayOutWeek(f); });
    using benchmark::Counter;
    state.counters["getRecords_ms"] = Counter(query * 1e3, Counter::kAvgIterations);
    state.counters["calendar_ms"] = Counter(calendar * 1e3, Counter::kAvgIterations);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["blocks"] = static_cast<double>(blocks);
}

void BM_HistoryInTurns(benchmark::State& state) {
    const auto& f = historyFixture();
    std::size_t yearsRows = 0;
    std::size_t monthRows = 0;
    const auto [years, month] =
        timedInTurns(state, [&] { yearsRows = f.years.database().getRecords(f.range).size(); },
                     [&] { monthRows = f.month.database().getRecords(f.range).size(); });
    using benchmark::Counter;
    state.counters["history_ms"] = Counter(years * 1e3, Counter::kAvgIterations);
    state.counters["month_ms"] = Counter(month * 1e3, Counter::kAvgIterations);
    state.counters["first_history_ms"] = f.firstHistoryQuery * 1e3;
    state.counters["history_rows"] = static_cast<double>(yearsRows);
    state.counters["month_rows"] = static_cast<double>(monthRows);
}

BENCHMARK(BM_WeekInTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryInTurns)->Unit(benchmark::kMillisecond);

// After the runs, each pair's times summed over all iterations of all repetitions, one
// over the other, in the form of the other benchmarks' ratios.
class InTurnsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            for (const auto& [name, counter] : run.counters) {
                if (name.ends_with("_ms") && !name.starts_with("first_")) {
                    totals_[name] += counter.value * static_cast<double>(run.iterations);
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        print("ratio week load and layout / getRecords, in turns", "calendar_ms", "getRecords_ms", 1.2);
        print("history: ratio week after 100,000 sessions / week after one month, in turns", "history_ms",
              "month_ms", 1.5);
        std::fflush(stdout);
    }

private:
    void print(const char* title, const std::string& measured, const std::string& baseline, double goal) const {
        const auto top = totals_.find(measured);
        const auto bottom = totals_.find(baseline);
        if (top == totals_.end() || bottom == totals_.end() || bottom->second <= 0) return;
        const double ratio = top->second / bottom->second;
        std::printf("%s: x%.2f (goal x%.2f: %s)\n", title, ratio, goal, ratio <= goal ? "met" : "NOT met");
    }

    std::map<std::string, double> totals_;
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
