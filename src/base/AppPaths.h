#pragma once

#include <filesystem>

namespace tavlen {

// Where tavlen keeps its files. The data folder stands for the desktop's "Application
// Support" folder: $XDG_DATA_HOME, else ~/.local/share. The task files lie directly in
// it; the "tavlen" folder beside them holds the database, the server's session file and
// the socket. Preferences live in $XDG_CONFIG_HOME/tavlen (else ~/.config/tavlen).
class AppPaths {
public:
    static std::filesystem::path applicationSupport();
    static std::filesystem::path tavlenFolder();
    static std::filesystem::path configFolder();
    static std::filesystem::path preferencesFile();
    // "tasks.json" and "archived_tasks.json" in the data folder; the server shares the first.
    static std::filesystem::path tasksFile();
    static std::filesystem::path archivedTasksFile();
    // "session_records.json" in the "tavlen" folder: the server's own record of work sessions.
    static std::filesystem::path sessionRecordsFile();
    // Held by the running application ("tavlen.lock" in the "tavlen" folder).
    static std::filesystem::path instanceLockFile();

    // Creates `folder` and its missing parents; the last level gets `mode`. False on failure.
    static bool createFolder(const std::filesystem::path& folder, std::filesystem::perms mode);
};

}  // namespace tavlen
