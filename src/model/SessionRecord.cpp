/*
 * Works out a session's length and focus minutes, and writes the record to JSON and reads it back.
 * durationMinutes counts from the start to the end, or to the caller's `now` while the session
 * runs. focusMinutes takes a pomodoro's stored count before the clock. toJson and fromJson use the
 * same keys, and hand the session type and the activity list to their own readers and writers.
 */
#include "model/SessionRecord.h"

#include "model/JsonFields.h"
#include "model/Saturating.h"

#include <algorithm>

namespace tavlen {

std::int64_t SessionRecord::durationMinutes(Date now) const {
    const Date end = endTime.value_or(now);
    // Dividing by 60 turns the seconds between the two dates into minutes. For example, 150
    // seconds give 2.5, which is cut to 2.
    const double minutes = (end - startTime) / 60.0;
    // A session 30 seconds old gives 0.5, cut to 0, and counts as 1. An end before the start also
    // counts as 1.
    return std::max<std::int64_t>(1, saturatingTruncate(minutes));
}

std::int64_t SessionRecord::focusMinutes(Date now) const {
    if (const auto* pomodoro = sessionType.asPomodoro()) return pomodoro->focusMinutes;
    return durationMinutes(now);
}

Json SessionRecord::toJson() const {
    Json json = Json::object();
    json["id"] = id.toString();
    JsonFields::writeOptional(json, "taskID", taskID);
    json["taskTitle"] = taskTitle;
    json["startTime"] = JsonFields::write(startTime, "startTime");
    JsonFields::writeOptional(json, "endTime", endTime);
    json["sessionType"] = sessionType.toJson();
    json["activities"] = WorkActivity::listToJson(activities);
    return json;
}

SessionRecord SessionRecord::fromJson(const Json& json) {
    JsonFields::object(json, "session record");
    SessionRecord record;
    record.id = JsonFields::required<Uuid>(json, "id");
    record.taskID = JsonFields::optional<Uuid>(json, "taskID");
    record.taskTitle = JsonFields::required<std::string>(json, "taskTitle");
    record.startTime = JsonFields::required<Date>(json, "startTime");
    record.endTime = JsonFields::optional<Date>(json, "endTime");
    const Json& sessionType = JsonFields::member(json, "sessionType");
    // A null member is refused here as missing, so SessionType::fromJson never receives it.
    if (sessionType.is_null()) throw JsonError("key \"sessionType\" is missing");
    record.sessionType = SessionType::fromJson(sessionType);
    const Json& activities = JsonFields::member(json, "activities");
    // The activity list is required even when empty, so an absent list cannot pass as no
    // activities.
    if (activities.is_null()) throw JsonError("key \"activities\" is missing");
    record.activities = WorkActivity::listFromJson(activities);
    return record;
}

}  // namespace tavlen
