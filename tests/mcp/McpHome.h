#pragma once

#include "base/Date.h"
#include "model/SessionRecord.h"
#include "model/TavlenTask.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tavlen::testing {

// A temporary home for the server: XDG folders of this process (inherited by the
// children it starts), the task file, the session file and a vault folder.
class McpHome {
public:
    McpHome();

    std::filesystem::path tasksFile() const { return xdg_.dataHome() / "tasks.json"; }
    std::filesystem::path sessionsFile() const { return xdg_.dataHome() / "tavlen" / "session_records.json"; }
    std::filesystem::path preferencesFile() const { return xdg_.configHome() / "tavlen" / "preferences.json"; }
    std::filesystem::path socketFile() const { return xdg_.dataHome() / "tavlen" / "mcp.sock"; }
    std::filesystem::path vault() const { return xdg_.root().path() / "vault"; }
    const TempDir& root() const { return xdg_.root(); }

    void writeTasks(const std::vector<TavlenTask>& tasks) const;
    std::vector<TavlenTask> readTasks() const;
    void writeSessions(const std::vector<SessionRecord>& records) const;
    std::vector<SessionRecord> readSessions() const;
    void writeNote(const std::string& relative, const std::string& content) const;

    static std::string readFile(const std::filesystem::path& path);
    static void writeFile(const std::filesystem::path& path, const std::string& content);

private:
    ScopedXdgHome xdg_;
};

// A task with the id of `idText` and the given status and progress; the rest plain.
TavlenTask makeTask(const std::string& idText, const std::string& title, TaskStatus status = TaskStatus::inProgress,
                    double progress = 0.5);
// An instant of the wall time in Europe/Berlin, the zone the tests give the server.
Date berlin(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, double second = 0);

}  // namespace tavlen::testing
