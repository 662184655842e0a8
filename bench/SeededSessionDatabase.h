#pragma once

// The session database the benchmarks read: a temporary folder of its own, filled with
// sessions at even spacing in one transaction (the filling is not measured), and removed
// with it. The ids are fixed numbers, so that every run reads the same rows.

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/SessionRecord.h"
#include "storage/AppDatabase.h"
#include "storage/SessionRecordRow.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tavlen::bench {

class SeededSessionDatabase {
public:
    // Session i starts at `firstStart + i * spacing`; every third is a pomodoro, the others
    // free-form; every tenth carries `activitiesEveryTenth` commits a minute apart.
    struct Spread {
        int count = 0;
        Date firstStart{};
        double spacing = 0;                            // seconds from one start to the next
        std::function<double(int index)> minutes;      // the length of session `index`
        std::function<std::uint64_t(int index)> task;  // its task's number; 0 for none
        int activitiesEveryTenth = 0;
    };

    explicit SeededSessionDatabase(Spread spread) {
        char pattern[] = "/tmp/tavlen-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        database_ = AppDatabase::open(folder_);
        fill(spread);
    }
    ~SeededSessionDatabase() {
        database_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SeededSessionDatabase(const SeededSessionDatabase&) = delete;
    SeededSessionDatabase& operator=(const SeededSessionDatabase&) = delete;

    AppDatabase& database() const { return *database_; }

private:
    // Apart from the sessions' ids (1 up), so that no two ids of a run are alike.
    static constexpr std::uint64_t firstTaskId = 1'000'000'000;
    static constexpr std::uint64_t firstActivityId = 2'000'000'000;

    void fill(const Spread& spread) {
        SQLite::Database connection(database_->path(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(connection);
        SQLite::Statement insert(connection, std::string("INSERT INTO session_record (") + SessionRecordRow::columns +
                                                 ") VALUES (?, ?, ?, ?, ?, ?, ?)");
        const int perTenth = spread.activitiesEveryTenth;
        for (int i = 0; i < spread.count; ++i) {
            const Date start = spread.firstStart + i * spread.spacing;
            const auto task = spread.task(i);
            SessionRecord record{
                .id = Uuid::fromInt(static_cast<std::uint64_t>(i) + 1),
                .taskID = task == 0 ? std::nullopt : std::optional(Uuid::fromInt(firstTaskId + task)),
                .taskTitle = "Task " + std::to_string(task),
                .startTime = start,
                .endTime = start + spread.minutes(i) * 60.0,
                .sessionType = i % 3 == 0 ? SessionType::pomodoro(25, BreakType::shortBreak) : SessionType::freeForm(),
                .activities = {}};
            if (i % 10 == 0) {
                for (int a = 0; a < perTenth; ++a) {
                    const auto number = static_cast<std::uint64_t>(i) * perTenth + a;
                    record.activities.push_back(WorkActivity{.id = Uuid::fromInt(firstActivityId + number),
                                                             .title = "Commit " + std::to_string(a),
                                                             .detail = "src/feature/File.cpp changed",
                                                             .timestamp = start + 60.0 * a,
                                                             .sourceIdentifier = "git:" + std::to_string(number)});
                }
            }
            SessionRecordRow::fromRecord(record).bind(insert);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    }

    std::filesystem::path folder_;
    std::shared_ptr<AppDatabase> database_;
};

}  // namespace tavlen::bench
