/*
 * Applies registered schema migrations in registration order, once per database file, and keeps
 * the applied identifiers in schema_migrations. registerMigration fills two index-aligned lists
 * that migrate walks. Each migration's bookkeeping row is written in the same transaction as the
 * migration itself.
 */
#include "storage/DatabaseMigrator.h"

namespace tavlen {

void DatabaseMigrator::registerMigration(std::string identifier, Migration migration) {
    // identifiers_ and migrations_ stay the same length, one index per migration.
    identifiers_.push_back(std::move(identifier));
    migrations_.push_back(std::move(migration));
}

void DatabaseMigrator::migrate(SQLite::Database& database) const {
    database.exec("CREATE TABLE IF NOT EXISTS schema_migrations (identifier TEXT NOT NULL PRIMARY KEY)");
    for (std::size_t index = 0; index < migrations_.size(); ++index) {
        AfterCommit afterCommit;
        {
            // Checked inside the write transaction, so that two processes opening a new
            // file at once cannot both apply a migration.
            SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
            SQLite::Statement applied(database, "SELECT 1 FROM schema_migrations WHERE identifier = ?");
            applied.bind(1, identifiers_[index]);
            // Already applied: continue leaves the block, the transaction's destructor rolls back
            // the check, and afterCommit stays empty.
            if (applied.executeStep()) continue;
            afterCommit = migrations_[index](database);
            SQLite::Statement record(database, "INSERT INTO schema_migrations (identifier) VALUES (?)");
            record.bind(1, identifiers_[index]);
            record.exec();
            transaction.commit();
        }
        // Runs only after the commit; if it throws, the migration stays recorded and the later
        // migrations do not run.
        if (afterCommit) afterCommit();
    }
}

std::vector<std::string> DatabaseMigrator::appliedIdentifiers(SQLite::Database& database) {
    std::vector<std::string> identifiers;
    if (!database.tableExists("schema_migrations")) return identifiers;
    SQLite::Statement query(database, "SELECT identifier FROM schema_migrations ORDER BY rowid");
    while (query.executeStep()) identifiers.push_back(query.getColumn(0).getString());
    return identifiers;
}

}  // namespace tavlen
