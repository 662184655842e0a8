/*
 * Sets up a throwaway home for the server on top of a ScopedXdgHome. The constructor creates the
 * data, config and vault folders. The task and session helpers turn model values into their JSON
 * files and back through two static byte-level file helpers. Each read parses the whole file at
 * once, so a missing or malformed file makes Json::parse throw inside the test. makeTask and
 * berlin build fixtures: a task with a chosen id, and an instant from a Berlin wall time.
 */
#include "McpHome.h"

#include "base/LocalCalendar.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavlen::testing {

// Only these three folders are made here; the "tavlen" subfolders appear when writeFile creates a
// file's parent.
McpHome::McpHome() {
    std::filesystem::create_directories(xdg_.dataHome());
    std::filesystem::create_directories(xdg_.configHome());
    std::filesystem::create_directories(vault());
}

std::string McpHome::readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes exactly as stored, with no line-ending translation; a file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void McpHome::writeFile(const std::filesystem::path& path, const std::string& content) {
    // Creating the parent lets a test write tavlen/session_records.json before that folder exists;
    // trunc replaces any earlier content.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void McpHome::writeTasks(const std::vector<TavlenTask>& tasks) const {
    Json array = Json::array();
    for (const auto& task : tasks) array.push_back(task.toJson());
    // dump() without an indent writes compact text on one line.
    writeFile(tasksFile(), array.dump());
}

std::vector<TavlenTask> McpHome::readTasks() const {
    std::vector<TavlenTask> tasks;
    // The file must hold a JSON array; TavlenTask::fromJson reads each element, and its first
    // failure ends the read.
    for (const auto& element : Json::parse(readFile(tasksFile()))) tasks.push_back(TavlenTask::fromJson(element));
    return tasks;
}

void McpHome::writeSessions(const std::vector<SessionRecord>& records) const {
    Json array = Json::array();
    for (const auto& record : records) array.push_back(record.toJson());
    writeFile(sessionsFile(), array.dump());
}

std::vector<SessionRecord> McpHome::readSessions() const {
    std::vector<SessionRecord> records;
    for (const auto& element : Json::parse(readFile(sessionsFile())))
        records.push_back(SessionRecord::fromJson(element));
    return records;
}

void McpHome::writeNote(const std::string& relative, const std::string& content) const {
    writeFile(vault() / relative, content);
}

TavlenTask makeTask(const std::string& idText, const std::string& title, TaskStatus status, double progress) {
    TavlenTask task;
    // Dereferencing the parse result assumes idText is a valid UUID; every other field keeps
    // TavlenTask's defaults.
    task.id = *Uuid::parse(idText);
    task.title = title;
    task.status = status;
    task.progress = progress;
    return task;
}

Date berlin(int year, unsigned month, unsigned day, int hour, int minute, double second) {
    // The calendar is looked up once per process and shared by every later call.
    static const auto calendar = *LocalCalendar::named("Europe/Berlin");
    const auto date = calendar.date(year, month, day, hour, minute, second);
    // When the calendar yields no instant for the wall time, the call throws instead of returning
    // a guessed date.
    if (!date) throw std::invalid_argument("no such wall time");
    return *date;
}

}  // namespace tavlen::testing
