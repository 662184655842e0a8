/*
 * Writes a task to a JSON object through forEachField, and reads one back field by field. Required
 * keys and unknown enum texts throw JsonError; optional keys may be absent.
 */
#include "model/TavlenTask.h"

#include "model/JsonFields.h"

namespace tavlen {

Json TavlenTask::toJson() const {
    Json json = Json::object();
    // Key order follows forEachField, the same list that encodeTaskCollection streams to text.
    forEachField([&](std::string_view key, const auto& value) { JsonFields::put(json, key, value); });
    return json;
}

TavlenTask TavlenTask::fromJson(const Json& json) {
    JsonFields::object(json, "task");
    TavlenTask task;
    task.id = JsonFields::required<Uuid>(json, "id");
    task.title = JsonFields::required<std::string>(json, "title");
    const auto typeText = JsonFields::required<std::string>(json, "type");
    // Type and status are read as text first, so an unknown value can be quoted in the error.
    const auto type = parseTaskType(typeText);
    if (!type) throw JsonError("\"type\": unknown task type \"" + typeText + "\"");
    task.type = *type;
    const auto statusText = JsonFields::required<std::string>(json, "status");
    const auto status = parseTaskStatus(statusText);
    if (!status) throw JsonError("\"status\": unknown task status \"" + statusText + "\"");
    task.status = *status;
    // Progress is taken as stored, with no range check; values outside 0 to 1 pass.
    task.progress = JsonFields::required<double>(json, "progress");
    task.notes = JsonFields::required<std::string>(json, "notes");
    task.nextActionDate = JsonFields::optional<Date>(json, "nextActionDate");
    task.completionCriteria = JsonFields::required<std::string>(json, "completionCriteria");
    task.obsidianPath = JsonFields::optional<std::string>(json, "obsidianPath");
    task.obsidianLastKnownContent = JsonFields::optional<std::string>(json, "obsidianLastKnownContent");
    // The custom focus duration is read as a whole number.
    task.customFocusDurationMin = JsonFields::optional<std::int64_t>(json, "customFocusDurationMin");
    task.completedAt = JsonFields::optional<Date>(json, "completedAt");
    return task;
}

}  // namespace tavlen
