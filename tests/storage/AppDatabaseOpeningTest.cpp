/*
 * Tests opening the app database. A new file gets the exact schema, WAL journaling and both
 * migrations, and a second opening runs no migration and keeps the rows. Failures to open are
 * thrown. A failing migration keeps the migrations committed before it. The file can also be read
 * by the sqlite3 shell while the program holds it open.
 */
#include "SessionDatabaseFixture.h"

#include "base/Process.h"
#include "storage/DatabaseMigrator.h"

#include <gmock/gmock.h>

#include <fstream>

namespace tavlen::testing {
namespace {

using ::testing::ElementsAre;

class AppDatabaseOpeningTest : public SessionDatabaseFixture {};

TEST_F(AppDatabaseOpeningTest, freshFileHasTheExactSchemaAndBothMigrations) {
    database();
    auto connection = raw();
    // Reads the schema statements in creation order, leaving out SQLite's internal objects, so the
    // exact statement text can be compared.
    SQLite::Statement schema(connection,
                             "SELECT type, name, tbl_name, sql FROM sqlite_master "
                             "WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
    std::vector<std::string> entries;
    while (schema.executeStep()) {
        entries.push_back(schema.getColumn(0).getString() + " " + schema.getColumn(1).getString() + " on " +
                          schema.getColumn(2).getString() + ": " + schema.getColumn(3).getString());
    }
    EXPECT_THAT(entries,
                ElementsAre("table schema_migrations on schema_migrations: CREATE TABLE schema_migrations "
                            "(identifier TEXT NOT NULL PRIMARY KEY)",
                            "table session_record on session_record: CREATE TABLE \"session_record\" ("
                            "\"id\" TEXT PRIMARY KEY, \"taskID\" TEXT, \"taskTitle\" TEXT NOT NULL, "
                            "\"startTime\" DATETIME NOT NULL, \"endTime\" DATETIME, \"sessionType\" TEXT NOT NULL, "
                            "\"activities\" TEXT NOT NULL DEFAULT '[]')",
                            "index session_record_startTime on session_record: CREATE INDEX "
                            "\"session_record_startTime\" ON \"session_record\"(\"startTime\")",
                            "index session_record_taskID on session_record: CREATE INDEX "
                            "\"session_record_taskID\" ON \"session_record\"(\"taskID\")"));

    // What SQLite makes of it: column order, types, constraints, the ordinary indexes.
    SQLite::Statement columns(connection, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('session_record')");
    std::vector<std::string> described;
    while (columns.executeStep()) {
        described.push_back(columns.getColumn(0).getString() + " " + columns.getColumn(1).getString() + " " +
                            columns.getColumn(2).getString() + " " +
                            (columns.getColumn(3).isNull() ? "-" : columns.getColumn(3).getString()) + " " +
                            columns.getColumn(4).getString());
    }
    // Each entry is the name, the declared type, the not-null flag, the default (or -) and the
    // primary-key position; only activities has a default.
    EXPECT_THAT(described, ElementsAre("id TEXT 0 - 1", "taskID TEXT 0 - 0", "taskTitle TEXT 1 - 0",
                                       "startTime DATETIME 1 - 0", "endTime DATETIME 0 - 0",
                                       "sessionType TEXT 1 - 0", "activities TEXT 1 '[]' 0"));
    // Origin 'c' keeps the indexes made by CREATE INDEX and leaves out the automatic one for the
    // TEXT primary key. The suffix 00 means neither unique nor partial.
    SQLite::Statement indexes(connection,
                              "SELECT name, \"unique\", partial FROM pragma_index_list('session_record') "
                              "WHERE origin = 'c' ORDER BY name");
    std::vector<std::string> indexList;
    while (indexes.executeStep()) {
        indexList.push_back(indexes.getColumn(0).getString() + " " + indexes.getColumn(1).getString() +
                            indexes.getColumn(2).getString());
    }
    EXPECT_THAT(indexList, ElementsAre("session_record_startTime 00", "session_record_taskID 00"));

    EXPECT_EQ(connection.execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(connection.execAndGet("SELECT count(*) FROM session_record").getInt(), 0);
    // The applied identifiers match what makeMigrator registers, in the same order.
    EXPECT_THAT(DatabaseMigrator::appliedIdentifiers(connection), ElementsAre("v1_create_tables", "v2_migrate_json"));
    EXPECT_THAT(AppDatabase::makeMigrator(folder.path()).identifiers(),
                ElementsAre("v1_create_tables", "v2_migrate_json"));
}

TEST_F(AppDatabaseOpeningTest, secondOpeningRunsNoMigrationAndKeepsTheRows) {
    openDatabase()->startRecord(freeForm(1, Date(100), Date(200)));
    const auto before = dumpRows();
    // A legacy file that appears later is not looked at again.
    folder.write("work_sessions.json", "[]");
    // Reopening neither imports the legacy file written after the first opening nor removes it.
    auto reopened = openDatabase();
    EXPECT_EQ(dumpRows(), before);
    EXPECT_TRUE(std::filesystem::exists(folder / "work_sessions.json"));
    auto connection = raw();
    EXPECT_THAT(DatabaseMigrator::appliedIdentifiers(connection), ElementsAre("v1_create_tables", "v2_migrate_json"));
    EXPECT_EQ(reopened->getRecords(std::nullopt).size(), 1u);
}

TEST_F(AppDatabaseOpeningTest, failuresToOpenAreThrown) {
    const auto blocker = folder.write("blocker", "a file where the folder should be");
    // A file standing where the folder should be makes open throw.
    EXPECT_ANY_THROW(AppDatabase::open(blocker / "tavlen"));
    folder.write("garbage/tavlen.sqlite", std::string(4096, 'x'));
    // 4096 'x' bytes are no SQLite database, so opening that folder throws.
    EXPECT_ANY_THROW(AppDatabase::open(folder / "garbage"));
    // The file that is no database is left as it was.
    EXPECT_EQ(folder.read("garbage/tavlen.sqlite"), std::string(4096, 'x'));
}

TEST_F(AppDatabaseOpeningTest, aFailingMigrationLeavesNothingAndRunsNoAfterCommitWork) {
    SQLite::Database connection(folder / "m.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    bool firstCommitted = false;
    bool secondCommitted = false;
    DatabaseMigrator migrator;
    // Each migration returns work to be run after its commit.
    migrator.registerMigration("one", [&](SQLite::Database& db) {
        db.exec("CREATE TABLE a (x)");
        return DatabaseMigrator::AfterCommit([&] { firstCommitted = true; });
    });
    migrator.registerMigration("two", [&](SQLite::Database& db) -> DatabaseMigrator::AfterCommit {
        db.exec("CREATE TABLE b (x)");
        db.exec("INSERT INTO no_such_table VALUES (1)");
        return [&] { secondCommitted = true; };
    });
    // migrate stops at the failing second migration. The first has committed and run its
    // after-commit work, while the second's table b is undone and the second is not recorded.
    EXPECT_THROW(migrator.migrate(connection), SQLite::Exception);
    EXPECT_TRUE(firstCommitted);
    EXPECT_FALSE(secondCommitted);
    EXPECT_TRUE(connection.tableExists("a"));
    EXPECT_FALSE(connection.tableExists("b"));
    EXPECT_THAT(DatabaseMigrator::appliedIdentifiers(connection), ElementsAre("one"));
}

TEST_F(AppDatabaseOpeningTest, theFileOpensInTheSqliteShellWhileTheProgramHoldsIt) {
    database().startRecord(pomodoro(1, Date(0), 25, std::nullopt));
    ProcessOptions options;
    // Runs the system sqlite3 shell on the file while the database object stays open, with a
    // 30-second limit.
    options.executable = "/usr/bin/sqlite3";
    options.arguments = {(folder / AppDatabase::fileName).string(),
                         "SELECT id, sessionType, startTime FROM session_record"};
    options.timeLimit = std::chrono::seconds(30);
    const auto result = runProcess(options);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    // Columns are printed separated by |. Date(0) appears as the first instant of 2001, and the
    // session type as JSON with 25 focus minutes and a short break.
    EXPECT_EQ(result.standardOutput,
              "00000000-0000-0000-0000-000000000001|{\"pomodoro\":{\"focusMinutes\":25,\"breakType\":\"short\"}}"
              "|2001-01-01 00:00:00.000\n");
}

}  // namespace
}  // namespace tavlen::testing
