#pragma once

#include "base/IdentifiedArray.h"
#include "model/Json.h"
#include "model/TavlenTask.h"

#include <string>
#include <string_view>

namespace tavlen {

// The tasks of a task file, in file order, at most one per identifier.
using TaskCollection = IdentifiedArray<TavlenTask>;

// The JSON array of the tasks in collection order. Throws JsonError as TavlenTask::toJson.
Json taskCollectionToJson(const TaskCollection& tasks);
// The collection of a JSON array of tasks. All or nothing: throws JsonError when the value
// is no array, any task fails to read, or two tasks share an identifier.
TaskCollection taskCollectionFromJson(const Json& json);

// The file form: the bytes of JsonText::compact(taskCollectionToJson(tasks)), written
// without building the JSON values. Throws JsonError as TavlenTask::toJson.
std::string encodeTaskCollection(const TaskCollection& tasks);
// Reads any JSON form of the array (compact, or indented with sorted keys); throws
// JsonError as taskCollectionFromJson, and for text that is not JSON.
TaskCollection decodeTaskCollection(std::string_view text);

}  // namespace tavlen
