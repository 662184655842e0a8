#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <string>
#include <vector>

namespace tavlen {

// Named schema migrations, each applied once per database file. The identifiers of the
// applied ones are kept in the table `schema_migrations` of the same file.
class DatabaseMigrator {
public:
    // Work to do once the migration's transaction has committed (file moves that must not
    // happen when the migration is rolled back); may be empty.
    using AfterCommit = std::function<void()>;
    using Migration = std::function<AfterCommit(SQLite::Database&)>;

    static constexpr const char* bookkeepingTable = "schema_migrations";

    void registerMigration(std::string identifier, Migration migration);
    const std::vector<std::string>& identifiers() const { return identifiers_; }

    // Runs, in registration order, every migration not yet recorded, each in its own write
    // transaction that also records it. A migration that throws is rolled back with its
    // record, and the error is passed on; those applied before it stay applied.
    void migrate(SQLite::Database& database) const;

    // The identifiers recorded in `database`, in the order they were applied.
    static std::vector<std::string> appliedIdentifiers(SQLite::Database& database);

private:
    std::vector<std::string> identifiers_;
    std::vector<Migration> migrations_;
};

}  // namespace tavlen
