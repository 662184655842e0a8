/*
 * Converts one legacy focus-period entry to and from JSON; toJson writes the six keys that
 * fromJson requires.
 */
#include "storage/LegacyPomodoroSession.h"

#include "model/JsonFields.h"

namespace tavlen {

Json LegacyPomodoroSession::toJson() const {
    Json json = Json::object();
    json["id"] = id.toString();
    json["taskID"] = taskID.toString();
    json["taskTitle"] = taskTitle;
    json["startTime"] = JsonFields::write(startTime, "startTime");
    json["focusMinutes"] = focusMinutes;
    json["breakType"] = toText(breakType);
    return json;
}

LegacyPomodoroSession LegacyPomodoroSession::fromJson(const Json& json) {
    JsonFields::object(json, "pomodoro session");
    LegacyPomodoroSession session;
    session.id = JsonFields::required<Uuid>(json, "id");
    session.taskID = JsonFields::required<Uuid>(json, "taskID");
    session.taskTitle = JsonFields::required<std::string>(json, "taskTitle");
    session.startTime = JsonFields::required<Date>(json, "startTime");
    session.focusMinutes = JsonFields::required<std::int64_t>(json, "focusMinutes");
    const auto breakText = JsonFields::required<std::string>(json, "breakType");
    const auto breakType = parseBreakType(breakText);
    // An unknown break name throws a JsonError that names the value, and readLegacyFile then drops
    // the whole file.
    if (!breakType) throw JsonError("\"breakType\": unknown break type \"" + breakText + "\"");
    session.breakType = *breakType;
    return session;
}

}  // namespace tavlen
