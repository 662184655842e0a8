#include "storage/SessionRecordRow.h"

#include "base/DateFormat.h"
#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "base/Utf8.h"
#include "model/JsonError.h"
#include "model/JsonText.h"

namespace tavlen {
namespace {

constexpr std::string_view freeFormText = "\"freeForm\"";

std::string textOf(const SQLite::Column& column) {
    if (column.isNull()) return {};
    std::string text = column.getString();
    if (!Utf8::isValid(text)) text = Utf8::makeValid(text);
    return text;
}

// A date column: NULL gives an absent date; anything but a date text gives none.
std::optional<std::optional<Date>> dateOf(const SQLite::Column& column) {
    if (column.isNull()) return std::optional<Date>();
    if (!column.isText()) return std::nullopt;
    const auto date = DateFormat::parseDatabaseText(column.getString());
    if (!date) return std::nullopt;
    return std::optional<Date>(*date);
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
    const auto startTime = dateOf(statement.getColumn(3));
    const auto endTime = dateOf(statement.getColumn(4));
    if (!startTime || !*startTime || !endTime) return std::nullopt;
    const SQLite::Column taskID = statement.getColumn(1);
    return SessionRecordRow{.id = textOf(statement.getColumn(0)),
                            .taskID = taskID.isNull() ? std::nullopt : std::optional(textOf(taskID)),
                            .taskTitle = textOf(statement.getColumn(2)),
                            .startTime = **startTime,
                            .endTime = *endTime,
                            .sessionType = textOf(statement.getColumn(5)),
                            .activities = decodeActivities(textOf(statement.getColumn(6)))};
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
