#include "storage/SessionRecordRow.h"

#include "base/DateFormat.h"
#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "base/Utf8.h"
#include "model/JsonError.h"
#include "model/JsonText.h"

#include <sqlite3.h>

namespace tavlen {
namespace {

constexpr std::string_view freeFormText = "\"freeForm\"";

// A column's text in place, valid until the cursor moves; NULL gives the empty text.
// Read the same way through SQLiteCpp and through the C API.
std::string_view textView(const SQLite::Column& column) {
    const char* text = column.getText();  // before getBytes, which measures what it made
    return std::string_view(text, static_cast<std::size_t>(column.getBytes()));
}
std::string_view textView(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Text that is not UTF-8 is mended with U+FFFD.
std::string validText(std::string_view text) {
    if (!Utf8::isValid(text)) return Utf8::makeValid(text);
    return std::string(text);
}

// A date column of the given SQLite type: NULL gives an absent date; anything but a date
// text gives none.
std::optional<std::optional<Date>> dateOf(int type, std::string_view text) {
    if (type == SQLITE_NULL) return std::optional<Date>();
    if (type != SQLITE_TEXT) return std::nullopt;
    const auto date = DateFormat::parseDatabaseText(text);
    if (!date) return std::nullopt;
    return std::optional<Date>(*date);
}
// The type first: reading the text may convert the value.
std::optional<std::optional<Date>> dateOf(const SQLite::Column& column) {
    const int type = column.getType();
    return dateOf(type, textView(column));
}
std::optional<std::optional<Date>> dateOf(sqlite3_stmt* statement, int column) {
    const int type = sqlite3_column_type(statement, column);
    return dateOf(type, textView(statement, column));
}

}  // namespace

SessionRecordRow SessionRecordRow::fromRecord(const SessionRecord& record) {
    return SessionRecordRow{.id = record.id.toString(),
                            .taskID = record.taskID ? std::optional(record.taskID->toString()) : std::nullopt,
                            .taskTitle = record.taskTitle,
                            .startTime = record.startTime,
                            .endTime = record.endTime,
                            .sessionType = sessionTypeText(record.sessionType),
                            .activities = record.activities};
}

std::optional<SessionRecordRow> SessionRecordRow::fromStatement(SQLite::Statement& statement) {
    Date startTime;
    std::optional<Date> endTime;
    if (!readTimes(statement, 3, startTime, endTime)) return std::nullopt;
    const SQLite::Column taskID = statement.getColumn(1);
    return SessionRecordRow{.id = validText(textView(statement.getColumn(0))),
                            .taskID = taskID.isNull() ? std::nullopt : std::optional(validText(textView(taskID))),
                            .taskTitle = validText(textView(statement.getColumn(2))),
                            .startTime = startTime,
                            .endTime = endTime,
                            .sessionType = validText(textView(statement.getColumn(5))),
                            .activities = decodeActivities(validText(textView(statement.getColumn(6))))};
}

bool SessionRecordRow::readTimes(SQLite::Statement& statement, int column, Date& startTime,
                                 std::optional<Date>& endTime) {
    const auto start = dateOf(statement.getColumn(column));
    const auto end = dateOf(statement.getColumn(column + 1));
    if (!start || !*start || !end) return false;
    startTime = **start;
    endTime = *end;
    return true;
}

bool SessionRecordRow::readSummaryFields(sqlite3_stmt* statement, SessionRecord& record) {
    const auto startTime = dateOf(statement, 2);
    const auto endTime = dateOf(statement, 3);
    if (!startTime || !*startTime || !endTime) return false;
    record.startTime = **startTime;
    record.endTime = *endTime;
    // NULL reads as the empty text, which is no UUID; text that is not UTF-8 is none either.
    record.taskID = Uuid::parse(textView(statement, 0));
    const std::string_view title = textView(statement, 1);
    if (Utf8::isValid(title)) {
        record.taskTitle.assign(title);
    } else {
        record.taskTitle = Utf8::makeValid(title);
    }
    const std::string_view typeText = textView(statement, 4);
    record.sessionType =
        Utf8::isValid(typeText) ? decodeSessionType(typeText) : decodeSessionType(Utf8::makeValid(typeText));
    return true;
}

void SessionRecordRow::bind(SQLite::Statement& statement) const {
    statement.bind(1, id);
    if (taskID) {
        statement.bind(2, *taskID);
    } else {
        statement.bind(2);
    }
    statement.bind(3, taskTitle);
    statement.bind(4, DateFormat::databaseText(startTime));
    if (endTime) {
        statement.bind(5, DateFormat::databaseText(*endTime));
    } else {
        statement.bind(5);
    }
    statement.bind(6, sessionType);
    statement.bind(7, activitiesText(activities));
}

SessionRecord SessionRecordRow::toRecord() const {
    const auto parsedID = Uuid::parse(id);
    return SessionRecord{.id = parsedID ? *parsedID : dependency<UuidKey>()(),
                         .taskID = taskID ? Uuid::parse(*taskID) : std::nullopt,
                         .taskTitle = taskTitle,
                         .startTime = startTime,
                         .endTime = endTime,
                         .sessionType = decodeSessionType(sessionType),
                         .activities = activities};
}

std::string SessionRecordRow::sessionTypeText(const SessionType& type) {
    if (type.isFreeForm()) return std::string(freeFormText);
    return JsonText::compact(type.toJson());
}

SessionType SessionRecordRow::decodeSessionType(std::string_view text) {
    // The free-form text this program writes is a JSON string, no session type: it takes
    // the fallback below, which this shortcut spares the parse.
    if (text == freeFormText) return SessionType::freeForm();
    // Rows repeat a few texts (25 minutes, short break): the last one decoded on this
    // thread is kept. The empty text it starts with decodes to free-form as well.
    thread_local std::string lastText;
    thread_local SessionType lastType;
    if (text == lastText) return lastType;
    SessionType type;
    try {
        type = SessionType::fromJson(JsonText::parse(text));
    } catch (const JsonError&) {
        type = text.find("pomodoro") != std::string_view::npos ? SessionType::pomodoro(25, BreakType::shortBreak)
                                                                : SessionType::freeForm();
    }
    lastText.assign(text);
    lastType = type;
    return type;
}

std::string SessionRecordRow::activitiesText(const std::vector<WorkActivity>& activities) {
    if (activities.empty()) return "[]";
    return JsonText::compact(WorkActivity::listToJson(activities));
}

std::vector<WorkActivity> SessionRecordRow::decodeActivities(std::string_view text) {
    if (text == "[]") return {};
    try {
        return WorkActivity::listFromJson(JsonText::parse(text));
    } catch (const JsonError&) {
        return {};
    }
}

}  // namespace tavlen
