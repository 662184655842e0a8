/*
 * Converts work activities and lists of them to and from JSON, and gives the key used to tell one
 * activity's source apart from another's. Each activity needs all five keys both ways. A list
 * reads as a whole or not at all.
 */
#include "model/WorkActivity.h"

#include "base/UnicodeText.h"
#include "base/Utf8.h"
#include "model/JsonFields.h"

namespace tavlen {

std::string WorkActivity::sourceKey() const {
    // Bytes that are not UTF-8 stay as they are: made valid, two different ones could meet.
    return Utf8::isValid(sourceIdentifier) ? UnicodeText::nfc(sourceIdentifier) : sourceIdentifier;
}

Json WorkActivity::toJson() const {
    Json json = Json::object();
    json["id"] = id.toString();
    json["title"] = title;
    json["detail"] = detail;
    // Only the timestamp goes through a checked writer, so it alone can make this throw.
    json["timestamp"] = JsonFields::write(timestamp, "timestamp");
    json["sourceIdentifier"] = sourceIdentifier;
    return json;
}

WorkActivity WorkActivity::fromJson(const Json& json) {
    JsonFields::object(json, "activity");
    WorkActivity activity;
    activity.id = JsonFields::required<Uuid>(json, "id");
    activity.title = JsonFields::required<std::string>(json, "title");
    activity.detail = JsonFields::required<std::string>(json, "detail");
    activity.timestamp = JsonFields::required<Date>(json, "timestamp");
    activity.sourceIdentifier = JsonFields::required<std::string>(json, "sourceIdentifier");
    return activity;
}

Json WorkActivity::listToJson(const std::vector<WorkActivity>& activities) {
    Json array = Json::array();
    for (const auto& activity : activities) array.push_back(activity.toJson());
    return array;
}

std::vector<WorkActivity> WorkActivity::listFromJson(const Json& json) {
    // The message names the JSON type that was found instead of an array.
    if (!json.is_array()) throw JsonError(std::string("activities: expected an array, found ") + json.type_name());
    std::vector<WorkActivity> activities;
    activities.reserve(json.size());
    // The first element that fails stops the read, and the partly filled list is dropped. Unlike
    // the task reader, no index is added to the message.
    for (const auto& element : json) activities.push_back(fromJson(element));
    return activities;
}

}  // namespace tavlen
