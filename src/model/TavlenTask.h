#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/Json.h"
#include "model/TaskStatus.h"
#include "model/TaskType.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavlen {

// A task of the task list. Made by giving the seven fields without a default; the
// optional fields start absent. The record neither clamps nor checks its values.
struct TavlenTask {
    Uuid id;
    std::string title;
    TaskType type = TaskType::todo;
    TaskStatus status = TaskStatus::notStarted;
    double progress = 0;  // fraction done, 0 to 1 as the task list keeps it
    std::string notes;
    std::optional<Date> nextActionDate = std::nullopt;
    std::string completionCriteria;
    std::optional<std::string> obsidianPath = std::nullopt;              // relative to the vault folder
    std::optional<std::string> obsidianLastKnownContent = std::nullopt;  // base of the next merge into the note
    std::optional<std::int64_t> customFocusDurationMin = std::nullopt;
    std::optional<Date> completedAt = std::nullopt;

    bool operator==(const TavlenTask&) const = default;

    // Calls visit(key, value) for each field in the order of the JSON object, the value
    // being a Uuid, std::string, std::string_view, double, Date, std::int64_t or an
    // optional of one of them; every writer of the task's JSON goes through this list.
    template <class Visit>
    void forEachField(Visit&& visit) const {
        visit("id", id);
        visit("title", title);
        visit("type", toText(type));
        visit("status", toText(status));
        visit("progress", progress);
        visit("notes", notes);
        visit("nextActionDate", nextActionDate);
        visit("completionCriteria", completionCriteria);
        visit("obsidianPath", obsidianPath);
        visit("obsidianLastKnownContent", obsidianLastKnownContent);
        visit("customFocusDurationMin", customFocusDurationMin);
        visit("completedAt", completedAt);
    }

    // The JSON object of the task; absent optional fields are left out, never null.
    // Throws JsonError for a number JSON cannot hold (a NaN progress).
    Json toJson() const;
    // Throws JsonError when a required key is missing or null, a value has the wrong
    // JSON type, the id is no UUID, or type or status holds an unknown text. Unknown
    // keys are ignored; null optional keys read as absent.
    static TavlenTask fromJson(const Json& json);
};

}  // namespace tavlen
