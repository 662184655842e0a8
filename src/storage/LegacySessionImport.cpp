/*
 * Imports the session files of earlier versions into session_record as one migration. Each file
 * that decodes as a whole has its entries inserted inside the migration's transaction, and rows
 * refused by a constraint are reported on stderr and skipped. The renames that add migratedSuffix
 * are returned as a callback that DatabaseMigrator runs only after the commit, so a rolled-back
 * import leaves the files where the next start finds them.
 */
#include "storage/LegacySessionImport.h"

#include "base/AtomicFile.h"
#include "base/RenameNoReplace.h"
#include "base/DateFormat.h"
#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "model/JsonError.h"
#include "model/JsonText.h"
#include "model/Saturating.h"
#include "model/SessionType.h"
#include "storage/LegacyPomodoroSession.h"
#include "storage/LegacyWorkSession.h"
#include "storage/SessionRecordRow.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

namespace tavlen {
namespace {

// The elements of a legacy file, or none when it is missing, unreadable or does not decode
// as a whole.
template <class Session>
std::optional<std::vector<Session>> readLegacyFile(const std::filesystem::path& path) {
    try {
        const auto text = AtomicFile::read(path);
        // A missing file gives no text; such a file, and a document that is not an array, import
        // nothing.
        if (!text) return std::nullopt;
        const Json json = JsonText::parse(*text);
        if (!json.is_array()) return std::nullopt;
        std::vector<Session> sessions;
        sessions.reserve(json.size());
        // One element that fails to decode throws, dropping the whole file, which is then neither
        // imported nor renamed.
        for (const auto& element : json) sessions.push_back(Session::fromJson(element));
        return sessions;
    } catch (const JsonError&) {
        return std::nullopt;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// Runs an insert; a row the database refuses by a constraint is reported and skipped.
void insertOrSkip(SQLite::Statement& insert, const std::filesystem::path& file, const std::string& id) {
    try {
        insert.exec();
    } catch (const SQLite::Exception& error) {
        // Extended codes keep the primary code in the low byte: SQLITE_CONSTRAINT_PRIMARYKEY
        // (1555) & 0xff is 19, SQLITE_CONSTRAINT. Any other error ends the migration.
        if ((error.getErrorCode() & 0xff) != SQLITE_CONSTRAINT) throw;
        std::fprintf(stderr, "tavlen: skipped session %s of %s: %s\n", id.c_str(), file.c_str(), error.what());
    }
    insert.tryReset();  // repeats the refused step's code, which was handled above
    // Sets every parameter back to NULL, so the statement is ready for the next session.
    insert.clearBindings();
}

void moveAside(const std::filesystem::path& file) {
    const auto target = file.string() + LegacySessionImport::migratedSuffix;
    // When the ".migrated" file exists, the name stays as it is.
    renameNoReplace(file, target);
}

}  // namespace

DatabaseMigrator::AfterCommit LegacySessionImport::importInto(SQLite::Database& database,
                                                               const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> imported;

    const auto workFile = folder / workSessionsFile;
    // Work sessions keep their identifiers, so one already in the table is refused by the primary
    // key and skipped.
    if (const auto sessions = readLegacyFile<LegacyWorkSession>(workFile)) {
        SQLite::Statement insert(database,
                                 "INSERT INTO session_record (id, taskID, taskTitle, startTime, endTime, "
                                 "sessionType, activities) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const auto& session : *sessions) {
            const auto id = session.id.toString();
            insert.bind(1, id);
            if (session.taskID) {
                insert.bind(2, session.taskID->toString());
            } else {
                insert.bind(2);
            }
            insert.bind(3, session.taskTitle);
            insert.bind(4, DateFormat::databaseText(session.startTime));
            if (session.endTime) {
                insert.bind(5, DateFormat::databaseText(*session.endTime));
            } else {
                insert.bind(5);
            }
            insert.bind(6, SessionRecordRow::sessionTypeText(SessionType::freeForm()));
            std::string activities = "[]";
            try {
                // Activities that fail to encode are stored as an empty list, so the session
                // itself is still imported.
                activities = SessionRecordRow::activitiesText(session.activities);
            } catch (const JsonError&) {
            }
            insert.bind(7, activities);
            insertOrSkip(insert, workFile, id);
        }
        // The file counts as imported even when some of its rows were skipped.
        imported.push_back(workFile);
    }

    const auto pomodoroFile = folder / pomodoroSessionsFile;
    if (const auto sessions = readLegacyFile<LegacyPomodoroSession>(pomodoroFile)) {
        const auto makeID = dependency<UuidKey>();
        SQLite::Statement insert(database,
                                 "INSERT INTO session_record (id, taskID, taskTitle, startTime, endTime, "
                                 "sessionType, activities) VALUES (?, ?, ?, ?, ?, ?, '[]')");
        for (const auto& session : *sessions) {
            // Each pomodoro entry gets a fresh identifier instead of the one in the file.
            const auto id = makeID().toString();
            // Example: 25 focus minutes give 1500 seconds, so the end falls 25 minutes after the
            // start; saturatingMultiply caps a huge count instead of overflowing.
            const double focusSeconds = static_cast<double>(saturatingMultiply(session.focusMinutes, 60));
            insert.bind(1, id);
            insert.bind(2, session.taskID.toString());
            insert.bind(3, session.taskTitle);
            insert.bind(4, DateFormat::databaseText(session.startTime));
            insert.bind(5, DateFormat::databaseText(session.startTime + focusSeconds));
            insert.bind(6, SessionRecordRow::sessionTypeText(
                               SessionType::pomodoro(session.focusMinutes, session.breakType)));
            insertOrSkip(insert, pomodoroFile, id);
        }
        imported.push_back(pomodoroFile);
    }

    // When no file decoded, there is no callback and no file is renamed.
    if (imported.empty()) return {};
    // imported is captured by value because the callback runs after this function has returned.
    return [imported] {
        for (const auto& file : imported) moveAside(file);
    };
}

}  // namespace tavlen
