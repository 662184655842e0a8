#pragma once

#include "storage/DatabaseMigrator.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>

namespace tavlen {

// The one-time import of the session files of earlier versions into `session_record`.
class LegacySessionImport {
public:
    static constexpr const char* workSessionsFile = "work_sessions.json";
    static constexpr const char* pomodoroSessionsFile = "pomodoro_sessions.json";
    static constexpr const char* migratedSuffix = ".migrated";

    // Inserts the sessions of the work-session file, then those of the pomodoro file, both
    // in `folder`. A file that is missing, unreadable or not decodable as a whole is left
    // alone. A session the database refuses (an identifier already present) is skipped
    // with a line on standard error, so that one bad record cannot stop every start-up.
    // Other database errors are thrown. Returns the moves of the imported files to their
    // ".migrated" names, to be made only once the inserts have committed; a move never
    // replaces an existing file and its failure is ignored.
    static DatabaseMigrator::AfterCommit importInto(SQLite::Database& database, const std::filesystem::path& folder);
};

}  // namespace tavlen
