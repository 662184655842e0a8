/*
 * Test fixture that opens the session database in a fresh temporary folder. It injects the current
 * time, the user's calendar and an identifier generator, and sets the process time zone to
 * Europe/Berlin for the duration of each test. The injected closures read the now and userCalendar
 * fields at call time, so a test can change either field between calls. database() caches one
 * opened database, while openDatabase() opens a new one each time. raw() gives a separate SQL
 * connection that dumpRows and column use to inspect the stored text directly. Static builders
 * make records and activities with identifiers from small integers.
 */
#pragma once

#include "base/Dependencies.h"
#include "base/LocalCalendar.h"
#include "base/StandardDependencies.h"
#include "storage/AppDatabase.h"
#include "support/SessionRecordPrinting.h"
#include "support/TempDir.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// Readable failure messages.
inline void PrintTo(const Uuid& id, std::ostream* out) { *out << id.toString(); }

}  // namespace tavlen

namespace tavlen::testing {

// A database in a fresh folder, Berlin as the user's zone and calendar, a settable clock
// and calendar, and identifiers counting up from 1000.
class SessionDatabaseFixture : public ::testing::Test {
protected:
    // The previous TZ value is kept so the destructor can restore it, or unset TZ if it was not
    // set before.
    SessionDatabaseFixture() {
        const char* tz = std::getenv("TZ");
        previousTZ_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "Europe/Berlin", 1);
        // Held in a shared_ptr, so every copy of the generator closure advances one counter. The
        // first generated id is 1000, then 1001, and so on.
        auto next = std::make_shared<std::uint64_t>(1000);
        // Captures this, so assignments to now and userCalendar inside a test are seen by later
        // reads.
        values_.set<NowKey>([this] { return now; });
        values_.set<CalendarKey>([this] { return userCalendar; });
        values_.set<UuidKey>([next] { return Uuid::fromInt((*next)++); });
        // Emplaced only after all three values are set, so the scope starts out complete.
        scope_.emplace(values_);
    }

    ~SessionDatabaseFixture() override {
        // The scope ends before TZ is restored, which reverses the order the constructor set them
        // up.
        scope_.reset();
        if (previousTZ_) {
            setenv("TZ", previousTZ_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }

    std::shared_ptr<AppDatabase> openDatabase() { return AppDatabase::open(folder.path()); }
    // Opens lazily on first use and then returns the same instance. Tests that need a fresh open
    // call openDatabase directly.
    AppDatabase& database() {
        if (!database_) database_ = openDatabase();
        return *database_;
    }

    // A second connection on the file, for looking at what lies in it.
    SQLite::Database raw() const {
        return SQLite::Database(folder.path() / AppDatabase::fileName, SQLite::OPEN_READWRITE);
    }
    // Every row, each column quoted as SQL would write it, in row order.
    std::vector<std::string> dumpRows() const {
        auto connection = raw();
        SQLite::Statement query(connection,
                                "SELECT quote(id)||','||quote(taskID)||','||quote(taskTitle)||','||quote(startTime)"
                                "||','||quote(endTime)||','||quote(sessionType)||','||quote(activities) "
                                "FROM session_record ORDER BY rowid");
        std::vector<std::string> rows;
        while (query.executeStep()) rows.push_back(query.getColumn(0).getString());
        return rows;
    }
    // Returns the marker "<no row>" when no row has the id, and "<null>" when the column value is
    // NULL. Otherwise it returns the column's text.
    std::string column(const Uuid& id, const std::string& name) const {
        auto connection = raw();
        SQLite::Statement query(connection, "SELECT " + name + " FROM session_record WHERE id = ?");
        query.bind(1, id.toString());
        if (!query.executeStep()) return "<no row>";
        return query.getColumn(0).isNull() ? "<null>" : query.getColumn(0).getString();
    }

    // Dereferences the optional result without a check, so the zone name and the date must be
    // valid.
    static Date berlin(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, double second = 0) {
        return *LocalCalendar::named("Europe/Berlin")->date(year, month, day, hour, minute, second);
    }

    static SessionRecord freeForm(std::uint64_t id, Date start, std::optional<Date> end,
                                  std::optional<Uuid> task = std::nullopt, std::string title = "Work") {
        return SessionRecord{.id = Uuid::fromInt(id),
                             .taskID = task,
                             .taskTitle = std::move(title),
                             .startTime = start,
                             .endTime = end,
                             .sessionType = SessionType::freeForm(),
                             .activities = {}};
    }
    static SessionRecord pomodoro(std::uint64_t id, Date start, std::int64_t minutes, std::optional<Uuid> task,
                                  std::string title = "Focus", BreakType breakType = BreakType::shortBreak) {
        // The end is the start plus the focus length, for example 50 minutes adds 3000 seconds.
        auto record = freeForm(id, start, start + static_cast<double>(minutes) * 60, task, std::move(title));
        record.sessionType = SessionType::pomodoro(minutes, breakType);
        return record;
    }
    // The detail is always "detail", so activities built with the same arguments compare equal.
    static WorkActivity activity(std::uint64_t id, Date timestamp, std::string source, std::string title = "Commit") {
        return WorkActivity{.id = Uuid::fromInt(id),
                            .title = std::move(title),
                            .detail = "detail",
                            .timestamp = timestamp,
                            .sourceIdentifier = std::move(source)};
    }
    static std::vector<Uuid> idsOf(const std::vector<SessionRecord>& records) {
        std::vector<Uuid> ids;
        for (const auto& record : records) ids.push_back(record.id);
        return ids;
    }

    TempDir folder;
    // The clock starts at the reference date.
    Date now{0};
    // The user's calendar, as the database and the tools read it.
    LocalCalendar userCalendar = *LocalCalendar::named("Europe/Berlin");

private:
    std::optional<std::string> previousTZ_;
    DependencyValues values_{DependencyValues::Context::test};
    std::optional<DependencyScope> scope_;
    std::shared_ptr<AppDatabase> database_;
};

}  // namespace tavlen::testing
