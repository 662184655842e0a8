/*
 * Writes a session type as a JSON object with one key that names its case, and reads it back after
 * checking that exactly one case key is present.
 */
#include "model/SessionType.h"

#include "model/JsonFields.h"

namespace tavlen {

Json SessionType::toJson() const {
    Json json = Json::object();
    if (const auto* pomodoro = asPomodoro()) {
        Json value = Json::object();
        value["focusMinutes"] = pomodoro->focusMinutes;
        value["breakType"] = toText(pomodoro->breakType);
        json["pomodoro"] = std::move(value);
    } else {
        json["freeForm"] = Json::object();
    }
    return json;
}

SessionType SessionType::fromJson(const Json& json) {
    JsonFields::object(json, "sessionType");
    const bool hasPomodoro = json.contains("pomodoro");
    const bool hasFreeForm = json.contains("freeForm");
    // Equal flags mean neither key is present or both are, and both cases are refused.
    if (hasPomodoro == hasFreeForm) throw JsonError("Invalid number of keys found, expected one.");
    if (hasFreeForm) {
        // The free-form value must still be an object, though nothing inside it is read.
        JsonFields::object(json["freeForm"], "freeForm");
        return freeForm();
    }
    const Json& value = JsonFields::object(json["pomodoro"], "pomodoro");
    const auto focusMinutes = JsonFields::required<std::int64_t>(value, "focusMinutes");
    const auto breakText = JsonFields::required<std::string>(value, "breakType");
    const auto breakType = parseBreakType(breakText);
    // The unknown break text is quoted in the error, so a bad file shows what it held.
    if (!breakType) throw JsonError("\"breakType\": unknown break type \"" + breakText + "\"");
    return pomodoro(focusMinutes, *breakType);
}

}  // namespace tavlen
