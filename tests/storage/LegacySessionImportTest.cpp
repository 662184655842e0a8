/*
 * Tests the one-time import of the legacy work and pomodoro session JSON files that happens when
 * the database is opened. Each test writes the files into the fixture folder and opens the
 * database. It then checks the stored rows, the read-back records and whether each file was
 * renamed with a ".migrated" suffix. The cases cover a full import, files that fail to decode,
 * empty files, an existing ".migrated" file, a row the database refuses, and a failure that rolls
 * the whole import back. The last case shows the files are moved only after the import commits.
 */
#include "SessionDatabaseFixture.h"

#include "storage/DatabaseMigrator.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace tavlen::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class LegacySessionImportTest : public SessionDatabaseFixture {
protected:
    bool exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
};

// Exercises the conversions the import applies: lowercase identifiers, an unknown "ignored" key,
// and a session with neither taskID nor endTime. Numeric times are seconds after 2001-01-01, so 10
// is written as 00:00:10 and 70.5 as 00:01:10.500.
constexpr const char* twoWorkSessions = R"([
  {"id":"aaaaaaaa-0000-0000-0000-000000000001","taskID":"bbbbbbbb-0000-0000-0000-000000000001",
   "taskTitle":"Write","startTime":10,"endTime":70.5,"ignored":1,
   "activities":[{"id":"cccccccc-0000-0000-0000-000000000001","title":"Commit","detail":"a/b",
                  "timestamp":20,"sourceIdentifier":"git:1"}]},
  {"id":"AAAAAAAA-0000-0000-0000-000000000002","taskTitle":"Free","startTime":100,"activities":[]}
])";

// Has no id of its own in the stored row and no end time; both are derived on import.
constexpr const char* onePomodoro = R"([{"id":"dddddddd-0000-0000-0000-000000000001",
  "taskID":"bbbbbbbb-0000-0000-0000-000000000002","taskTitle":"Focus","startTime":1000,
  "focusMinutes":25,"breakType":"long"}])";

// Rows appear in insert order, so the work sessions come before the pomodoro.
TEST_F(LegacySessionImportTest, importsBothFilesInOrderAndMovesThemAside) {
    folder.write("work_sessions.json", twoWorkSessions);
    folder.write("pomodoro_sessions.json", onePomodoro);
    database();
    // The pomodoro gets the fixture's first generated identifier, 1000 (3E8 in hex). Its start of
    // 1000 seconds is 00:16:40, and adding 25 minutes gives 00:41:40. The stored detail carries an
    // escaped slash.
    EXPECT_THAT(dumpRows(),
                ElementsAre("'AAAAAAAA-0000-0000-0000-000000000001','BBBBBBBB-0000-0000-0000-000000000001','Write',"
                            "'2001-01-01 00:00:10.000','2001-01-01 00:01:10.500','\"freeForm\"',"
                            "'[{\"id\":\"CCCCCCCC-0000-0000-0000-000000000001\",\"title\":\"Commit\","
                            "\"detail\":\"a\\/b\",\"timestamp\":20.0,\"sourceIdentifier\":\"git:1\"}]'",
                            "'AAAAAAAA-0000-0000-0000-000000000002',NULL,'Free','2001-01-01 00:01:40.000',NULL,"
                            "'\"freeForm\"','[]'",
                            // A new identifier; the end is the start plus the focus minutes.
                            "'00000000-0000-0000-0000-0000000003E8','BBBBBBBB-0000-0000-0000-000000000002',"
                            "'Focus','2001-01-01 00:16:40.000','2001-01-01 00:41:40.000',"
                            "'{\"pomodoro\":{\"focusMinutes\":25,\"breakType\":\"long\"}}','[]'"));
    EXPECT_FALSE(exists("work_sessions.json"));
    EXPECT_FALSE(exists("pomodoro_sessions.json"));
    // The renamed files keep the exact original bytes.
    EXPECT_EQ(folder.read("work_sessions.json.migrated"), twoWorkSessions);
    EXPECT_EQ(folder.read("pomodoro_sessions.json.migrated"), onePomodoro);

    // getRecords returns the latest start first, so the order is the reverse of dumpRows: the
    // pomodoro at 1000 comes first and the first work session at 10 comes last.
    const auto records = database().getRecords(std::nullopt);
    ASSERT_EQ(records.size(), 3u);
    // The escaped slash in the stored activity decodes back to a plain one.
    EXPECT_EQ(records[2].activities.at(0).detail, "a/b");
    EXPECT_EQ(records[0].sessionType, SessionType::pomodoro(25, BreakType::longBreak));
}

// In every case at least one file fails to decode. Nothing is imported and neither file is
// renamed. The migration is still recorded as applied, so the import is not retried at the next
// open.
TEST_F(LegacySessionImportTest, filesThatDoNotDecodeAreLeftAloneForGood) {
    struct Case {
        const char* name;
        std::string work;
        std::string pomodoro;
    };
    // The cases are: the work session lacks "activities" and the pomodoro has an unknown
    // breakType; the top level is an object; one bad element in an otherwise good array.
    const Case cases[] = {
        {"invalid JSON", "[{", "not json"},
        {"work session without activities",
         R"([{"id":"aaaaaaaa-0000-0000-0000-000000000001","taskTitle":"x","startTime":1}])",
         R"([{"id":"aaaaaaaa-0000-0000-0000-000000000001","taskID":"aaaaaaaa-0000-0000-0000-000000000001",)"
         R"("taskTitle":"x","startTime":1,"focusMinutes":25,"breakType":"medium"}])"},
        {"not an array", R"({"id":1})", "{}"},
        {"one good, one bad element",
         std::string("[") + R"({"id":"aaaaaaaa-0000-0000-0000-000000000001","taskTitle":"x","startTime":1,)"
             R"("activities":[]},{"id":"nope","taskTitle":"x","startTime":1,"activities":[]}])",
         R"([{"id":"aaaaaaaa-0000-0000-0000-000000000001","taskTitle":"x","startTime":1,"focusMinutes":25,)"
         R"("breakType":"short"}])"},  // pomodoro without taskID
    };
    // Each case uses its own folder so that the migration runs afresh.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TempDir caseFolder;
        caseFolder.write("work_sessions.json", testCase.work);
        caseFolder.write("pomodoro_sessions.json", testCase.pomodoro);
        // Opened directly rather than through the fixture's database(), which is bound to the
        // fixture's own folder.
        auto opened = AppDatabase::open(caseFolder.path());
        EXPECT_TRUE(opened->getRecords(std::nullopt).empty());
        EXPECT_EQ(caseFolder.read("work_sessions.json"), testCase.work);
        EXPECT_EQ(caseFolder.read("pomodoro_sessions.json"), testCase.pomodoro);
        SQLite::Database connection(caseFolder / AppDatabase::fileName);
        // Both migrations are listed as applied, although nothing was imported.
        EXPECT_THAT(DatabaseMigrator::appliedIdentifiers(connection), ElementsAre("v1_create_tables", "v2_migrate_json"));
    }
}

// An empty array is still a complete import, so its file is renamed. The pomodoro file is imported
// but keeps its name, because renaming it would overwrite an existing ".migrated" file.
TEST_F(LegacySessionImportTest, emptyFilesAreMovedAndAnExistingMigratedFileIsNotReplaced) {
    folder.write("work_sessions.json", "[]");
    folder.write("pomodoro_sessions.json", onePomodoro);
    folder.write("pomodoro_sessions.json.migrated", "older");
    database();
    EXPECT_FALSE(exists("work_sessions.json"));
    EXPECT_EQ(folder.read("work_sessions.json.migrated"), "[]");
    // Imported all the same; the file keeps its name and the older one is intact.
    EXPECT_EQ(dumpRows().size(), 1u);
    EXPECT_EQ(folder.read("pomodoro_sessions.json"), onePomodoro);
    EXPECT_EQ(folder.read("pomodoro_sessions.json.migrated"), "older");
    // Recorded, so it is not imported a second time.
    openDatabase();
    EXPECT_EQ(dumpRows().size(), 1u);
}

// Identifiers are uppercased on import, so the second entry collides with the first. That one row
// is refused and reported on standard error in a single line. The entries around it are still
// imported, and the file is still renamed.
TEST_F(LegacySessionImportTest, aRecordTheDatabaseRefusesIsSkippedInsteadOfStoppingEveryStart) {
    folder.write("work_sessions.json", R"([
      {"id":"aaaaaaaa-0000-0000-0000-000000000001","taskTitle":"first","startTime":1,"activities":[]},
      {"id":"AAAAAAAA-0000-0000-0000-000000000001","taskTitle":"again","startTime":2,"activities":[]},
      {"id":"aaaaaaaa-0000-0000-0000-000000000002","taskTitle":"third","startTime":3,"activities":[]}])");
    ::testing::internal::CaptureStderr();
    database();
    const auto messages = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(messages, HasSubstr("AAAAAAAA-0000-0000-0000-000000000001"));
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1);
    const auto records = database().getRecords(std::nullopt);
    ASSERT_EQ(records.size(), 2u);
    // Latest start first: "third" started at 3 and "first" at 1.
    EXPECT_EQ(records[0].taskTitle, "third");
    EXPECT_EQ(records[1].taskTitle, "first");
    EXPECT_TRUE(exists("work_sessions.json.migrated"));
}

// Opens once so the tables exist, then makes the import run again and fail partway through.
TEST_F(LegacySessionImportTest, filesAreMovedOnlyOnceTheImportHasCommitted) {
    // A database on which migration 2 is still due, and whose pomodoro inserts fail with
    // an error other than a refused record, after the work sessions went in.
    openDatabase();
    {
        auto connection = raw();
        // Removing the applied-migration row makes migration 2 run at the next open.
        connection.exec("DELETE FROM schema_migrations WHERE identifier = 'v2_migrate_json'");
        // json('{') raises an SQL error on malformed JSON, so every pomodoro insert fails. The
        // work rows are inserted before that happens.
        connection.exec("CREATE TRIGGER failPomodoro BEFORE INSERT ON session_record "
                        "WHEN NEW.sessionType LIKE '%pomodoro%' BEGIN SELECT json('{'); END");
    }
    folder.write("work_sessions.json", twoWorkSessions);
    folder.write("pomodoro_sessions.json", onePomodoro);
    // The error propagates out of open.
    EXPECT_THROW(openDatabase(), SQLite::Exception);
    // Rolled back as a whole, and the work sessions are still in their file.
    EXPECT_THAT(dumpRows(), IsEmpty());
    EXPECT_EQ(folder.read("work_sessions.json"), twoWorkSessions);
    EXPECT_FALSE(exists("work_sessions.json.migrated"));
    {
        auto connection = raw();
        // The failed run did not record migration 2.
        EXPECT_THAT(DatabaseMigrator::appliedIdentifiers(connection), ElementsAre("v1_create_tables"));
        connection.exec("DROP TRIGGER failPomodoro");
    }
    // With the trigger gone, the same files import fully and both are renamed.
    openDatabase();
    EXPECT_EQ(dumpRows().size(), 3u);
    EXPECT_TRUE(exists("work_sessions.json.migrated"));
    EXPECT_TRUE(exists("pomodoro_sessions.json.migrated"));
}

}  // namespace
}  // namespace tavlen::testing
