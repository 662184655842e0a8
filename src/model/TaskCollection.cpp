/*
 * Turns a task collection into JSON values or compact text, and reads it back. Reading runs from
 * JsonText::parse through taskCollectionFromJson, then TavlenTask::fromJson for each element, and
 * finally builds the identified array. Writing text skips the JSON values: each task's
 * forEachField goes straight into a CompactJsonWriter. As a result, the text and
 * TavlenTask::toJson share one field list and one key order.
 */
#include "model/TaskCollection.h"

#include "model/CompactJsonWriter.h"
#include "model/JsonError.h"
#include "model/JsonText.h"

#include <vector>

namespace tavlen {

Json taskCollectionToJson(const TaskCollection& tasks) {
    Json array = Json::array();
    for (const auto& task : tasks) array.push_back(task.toJson());
    return array;
}

TaskCollection taskCollectionFromJson(const Json& json) {
    // The message names the JSON type that was found, such as "object".
    if (!json.is_array()) throw JsonError(std::string("tasks: expected an array, found ") + json.type_name());
    std::vector<TavlenTask> tasks;
    tasks.reserve(json.size());
    for (std::size_t index = 0; index < json.size(); ++index) {
        try {
            tasks.push_back(TavlenTask::fromJson(json[index]));
        } catch (const JsonError& error) {
            // The element's index is put in front of the error, so a missing title in the third
            // element reads "task 2: …".
            throw JsonError("task " + std::to_string(index) + ": " + error.what());
        }
    }
    auto collection = TaskCollection::fromElements(std::move(tasks));
    // fromElements gives no collection when two identifiers repeat, and the whole read fails.
    if (!collection) throw JsonError("tasks: two tasks share one id");
    return std::move(*collection);
}

std::string encodeTaskCollection(const TaskCollection& tasks) {
    // Written straight to text: building the JSON values first costs twice the dump.
    std::string text;
    CompactJsonWriter writer(text);
    writer.beginArray();
    for (const auto& task : tasks) {
        writer.beginObject();
        // The generic lambda receives each field's own type, so the writer picks how to write
        // strings, numbers, dates and optionals.
        task.forEachField([&](std::string_view key, const auto& value) { writer.member(key, value); });
        writer.endObject();
    }
    writer.endArray();
    return text;
}

TaskCollection decodeTaskCollection(std::string_view text) { return taskCollectionFromJson(JsonText::parse(text)); }

}  // namespace tavlen
