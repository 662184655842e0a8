/*
 * Converts one legacy work session to and from JSON: toJson writes each field and leaves out an
 * absent taskID or endTime through JsonFields::writeOptional, and fromJson reads the fields back,
 * requiring all but those two.
 */
#include "storage/LegacyWorkSession.h"

#include "model/JsonFields.h"

namespace tavlen {

Json LegacyWorkSession::toJson() const {
    Json json = Json::object();
    json["id"] = id.toString();
    JsonFields::writeOptional(json, "taskID", taskID);
    json["taskTitle"] = taskTitle;
    json["startTime"] = JsonFields::write(startTime, "startTime");
    JsonFields::writeOptional(json, "endTime", endTime);
    json["activities"] = WorkActivity::listToJson(activities);
    return json;
}

LegacyWorkSession LegacyWorkSession::fromJson(const Json& json) {
    JsonFields::object(json, "work session");
    LegacyWorkSession session;
    session.id = JsonFields::required<Uuid>(json, "id");
    session.taskID = JsonFields::optional<Uuid>(json, "taskID");
    session.taskTitle = JsonFields::required<std::string>(json, "taskTitle");
    session.startTime = JsonFields::required<Date>(json, "startTime");
    session.endTime = JsonFields::optional<Date>(json, "endTime");
    const Json& activities = JsonFields::member(json, "activities");
    // A null member is refused as a missing key, so the activities are required like id and
    // startTime, unlike taskID and endTime.
    if (activities.is_null()) throw JsonError("key \"activities\" is missing");
    session.activities = WorkActivity::listFromJson(activities);
    return session;
}

}  // namespace tavlen
