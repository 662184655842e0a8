// Loading and laying out the calendar's week for a heavy user: 2,000 short sessions in one
// week (about 290 a day, some with activities), against the same getRecords call alone.
// The load is what the week load does (query, then file each session under its start
// day); the layout is what the timeline computes for each block before painting (frame
// with its overlap columns, colour, hover text). The ratio is what the calendar adds to
// the query.

#include "base/LocalCalendar.h"
#include "features/calendar/CalendarFeature.h"
#include "features/calendar/CalendarWeek.h"
#include "storage/AppDatabase.h"
#include "ui/calendar/SessionBlockLayout.h"

#include "BenchRatios.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace tavlen;

constexpr int sessionCount = 2000;

struct Fixture {
    std::filesystem::path folder;
    std::shared_ptr<AppDatabase> database;
    LocalCalendar calendar = LocalCalendar::named("Europe/Berlin").value();
    CalendarWeek week{};
    Date now{};

    Fixture() {
        char pattern[] = "/tmp/tavlen-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        database = AppDatabase::open(folder);
        now = *calendar.date(2025, 6, 15, 22);
        week = *CalendarWeek::containing(now, 0, calendar);
        // Back to back through the week's days and nights, 5 minutes each, a few meeting.
        const double spacing = (week.end - week.start) / sessionCount;
        for (int i = 0; i < sessionCount; ++i) {
            const Date start = week.start + i * spacing;
            const auto task = i % 12;
            SessionRecord record{
                .id = Uuid::fromInt(static_cast<std::uint64_t>(i) + 1),
                .taskID = task == 0 ? std::nullopt : std::optional(Uuid::fromInt(1000 + task)),
                .taskTitle = "Task " + std::to_string(task),
                .startTime = start,
                .endTime = start + (i % 7 == 0 ? 9 : 5) * 60.0,
                .sessionType = i % 3 == 0 ? SessionType::pomodoro(25, BreakType::shortBreak) : SessionType::freeForm(),
                .activities = {}};
            if (i % 10 == 0) {
                for (int a = 0; a < 4; ++a) {
                    record.activities.push_back(WorkActivity{.id = Uuid::fromInt(100000 + i * 4 + a),
                                                             .title = "Commit " + std::to_string(a),
                                                             .detail = "src/feature/File.cpp changed",
                                                             .timestamp = start + 60.0 * a,
                                                             .sourceIdentifier = "git:" + std::to_string(i * 4 + a)});
                }
            }
            database->startRecord(record);
        }
    }
    ~Fixture() {
        database.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_GetRecordsWeek(benchmark::State& state) {
    auto& f = fixture();
    std::size_t count = 0;
    for (auto _ : state) {
        const auto records = f.database->getRecords(DateRange{f.week.start, f.week.end});
        count = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["rows"] = static_cast<double>(count);
}

void BM_LoadAndLayOutWeek(benchmark::State& state) {
    auto& f = fixture();
    std::size_t blocks = 0;
    for (auto _ : state) {
        const auto records = f.database->getRecords(DateRange{f.week.start, f.week.end});
        const auto byDay = CalendarFeature::groupByStartDay(records, f.calendar);
        const auto days = f.week.days(f.calendar);
        blocks = 0;
        for (int d = 0; d < static_cast<int>(days.size()); ++d) {
            const auto found = byDay.find(days[d]);
            if (found == byDay.end()) continue;
            for (const auto& record : found->second) {
                benchmark::DoNotOptimize(
                    SessionBlockLayout::frameForRecord(record, d, found->second, f.now, f.calendar));
                benchmark::DoNotOptimize(SessionBlockLayout::colorForRecord(record));
                benchmark::DoNotOptimize(SessionBlockLayout::tooltipForRecord(record, f.now));
                benchmark::DoNotOptimize(SessionBlockLayout::showsActivityLine(record, f.now, f.calendar));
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
