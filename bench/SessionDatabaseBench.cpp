// getRecords for one week and getDailySummaries for one year on 100,000 sessions, each
// against the same SQL stepped through the SQLite C API, which reads the columns and
// decodes nothing: the ratio is the cost of turning rows into records and summaries. And
// the opening of that up-to-date database, against a bare connection in the same mode.
// The summaries read only the columns they need; the raw query of all columns shows what
// that spares. getRecords for the year is the cost of whole records for comparison.

#include "base/LocalCalendar.h"
#include "storage/AppDatabase.h"
#include "storage/SessionOverlap.h"
#include "storage/SessionRecordRow.h"

#include "BenchRatios.h"
#include "SeededSessionDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace tavlen;

constexpr int sessionCount = 100000;

struct Fixture {
    bench::SeededSessionDatabase sessions{spread()};
    AppDatabase& database = sessions.database();
    DateRange week;
    DateRange year;

    // Three years of sessions, one every ~16 minutes, 25 minutes long.
    static bench::SeededSessionDatabase::Spread spread() {
        return {.count = sessionCount,
                .firstStart = *LocalCalendar::current().date(2021, 1, 1),
                .spacing = 3 * 365 * 86400.0 / sessionCount,
                .minutes = [](int) { return 25.0; },
                .task = [random = std::mt19937_64(42)](int) mutable { return random() % 20; },
                .activitiesEveryTenth = 2};
    }

    Fixture() {
        const auto calendar = LocalCalendar::current();
        const Date weekStart = calendar.startOfWeek(*calendar.date(2022, 6, 15));
        week = DateRange{weekStart, calendar.addingDays(weekStart, 7) - 0.001};
        const Date yearStart = *calendar.date(2022, 1, 1);
        year = DateRange{yearStart, *calendar.date(2023, 1, 1) - 0.001};
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// The range query of the database for `columns`, stepped with the C API; every column read.
// `flags` add to SQLITE_OPEN_READONLY.
void rawRangeQuery(benchmark::State& state, const DateRange& range, const char* columns, int flags = 0) {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(fixture().database.path().c_str(), &connection, SQLITE_OPEN_READONLY | flags, nullptr) !=
        SQLITE_OK) {
        state.SkipWithError("cannot open");
        return;
    }
    const std::string sql = std::string("SELECT ") + columns + " FROM session_record WHERE " +
                            SessionOverlap::condition(SessionOverlap::Upper::included) + " ORDER BY startTime DESC";
    // The database's parameters for the range, found once: what they cost is the database's.
    const auto parameters = [&] {
        SQLite::Database reader(fixture().database.path(), SQLite::OPEN_READONLY);
        SQLite::Transaction transaction(reader, SQLite::TransactionBehavior::DEFERRED);
        return SessionOverlap().parameters(reader, range);
    }();
    std::size_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr);
        for (int position = 1; const auto& text : parameters) {
            sqlite3_bind_text(statement, position++, text.c_str(), -1, SQLITE_TRANSIENT);
        }
        std::size_t bytes = 0;
        rows = 0;
        const int columnCount = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < columnCount; ++column) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
            }
            ++rows;
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_close(connection);
}

void BM_GetRecordsWeek(benchmark::State& state) {
    auto& f = fixture();
    std::size_t count = 0;
    for (auto _ : state) {
        const auto records = f.database.getRecords(f.week);
        count = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["rows"] = static_cast<double>(count);
}

void BM_RawRangeQueryWeek(benchmark::State& state) {
    rawRangeQuery(state, fixture().week, SessionRecordRow::columns);
}

void BM_GetDailySummariesYear(benchmark::State& state) {
    auto& f = fixture();
    std::size_t days = 0;
    for (auto _ : state) {
        const auto summaries = f.database.getDailySummaries(f.year);
        days = summaries.size();
        benchmark::DoNotOptimize(days);
    }
    state.counters["days"] = static_cast<double>(days);
}

void BM_RawRangeQueryYear(benchmark::State& state) {
    rawRangeQuery(state, fixture().year, SessionRecordRow::columns);
}

void BM_RawSummaryQueryYear(benchmark::State& state) {
    rawRangeQuery(state, fixture().year, SessionRecordRow::summaryColumns);
}

// The database's own connection leaves out SQLite's lock around each call; the same here
// shows how much of the ratio that accounts for.
void BM_RawSummaryQueryYearWithoutMutex(benchmark::State& state) {
    rawRangeQuery(state, fixture().year, SessionRecordRow::summaryColumns, SQLITE_OPEN_NOMUTEX);
}

void BM_GetRecordsYear(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        const auto records = f.database.getRecords(f.year);
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_GetRecordsYear)->Unit(benchmark::kMillisecond);

// What the desktop program's start spends on the database: opening the file that an
// earlier start made and migrated, which runs no migration.
void BM_OpenUpToDate(benchmark::State& state) {
    const auto folder = fixture().database.path().parent_path();
    for (auto _ : state) benchmark::DoNotOptimize(AppDatabase::open(folder));
}

// The least any opening does: the connection and its write-ahead log.
void BM_RawOpenWithLog(benchmark::State& state) {
    const auto path = fixture().database.path();
    for (auto _ : state) {
        sqlite3* connection = nullptr;
        sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(connection, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_close(connection);
    }
}
BENCHMARK(BM_OpenUpToDate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawOpenWithLog)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_GetRecordsWeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawRangeQueryWeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetDailySummariesYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRangeQueryYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSummaryQueryYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSummaryQueryYearWithoutMutex)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The days of the ranges and summaries are Berlin's.
    setenv("TZ", "Europe/Berlin", 1);
    return tavlen::bench::runWithRatios(argc, argv,
                                        {{"BM_GetDailySummariesYear", "BM_RawSummaryQueryYear", 1.3},
                                         {"BM_GetDailySummariesYear", "BM_RawSummaryQueryYearWithoutMutex"},
                                         {"BM_GetDailySummariesYear", "BM_RawRangeQueryYear"},
                                         {"BM_GetRecordsWeek", "BM_RawRangeQueryWeek"},
                                         {"BM_GetRecordsYear", "BM_RawRangeQueryYear"},
                                         {"BM_OpenUpToDate", "BM_RawOpenWithLog"}});
}
