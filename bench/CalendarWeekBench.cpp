// Loading and laying out the calendar's week for a heavy user: 2,000 short sessions in one
// week (about 290 a day, some with activities), against the same getRecords call alone.
// The load is what the week load does (query, then file each session under its start
// day); the layout is what the timeline computes for the blocks before painting (each
// day's frames with their overlap columns, and for each block its colour, hover text and
// accessible description). The day headers, seven whatever the week holds, are left out.
// The ratio is what the calendar adds to the query.

#include "base/LocalCalendar.h"
#include "features/calendar/CalendarFeature.h"
#include "features/calendar/CalendarWeek.h"
#include "storage/AppDatabase.h"
#include "ui/calendar/DayWallTimes.h"
#include "ui/calendar/SessionBlockLayout.h"

#include "BenchRatios.h"
#include "SeededSessionDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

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

void BM_GetRecordsWeek(benchmark::State& state) {
    auto& f = fixture();
    std::size_t count = 0;
    for (auto _ : state) {
        const auto records = f.database.getRecords(DateRange{f.week.start, f.week.end});
        count = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["rows"] = static_cast<double>(count);
}

void BM_LoadAndLayOutWeek(benchmark::State& state) {
    auto& f = fixture();
    const std::string dayText = "6/11(水)";
    std::size_t blocks = 0;
    for (auto _ : state) {
        const auto byDay =
            CalendarFeature::groupByStartDay(f.database.getRecords(DateRange{f.week.start, f.week.end}), f.calendar);
        const auto days = f.week.days(f.calendar);
        blocks = 0;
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
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}

BENCHMARK(BM_GetRecordsWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndLayOutWeek)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tavlen::bench::runWithRatios(argc, argv, {{"BM_LoadAndLayOutWeek", "BM_GetRecordsWeek", 1.2}});
}
