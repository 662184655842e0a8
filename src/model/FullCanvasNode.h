#pragma once

#include "model/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavlen {

// A card of a canvas with every key the note application writes; "type" is "text" or "file"
// for the kinds this program makes, other kinds are carried through unchanged.
struct FullCanvasNode {
    std::string id;
    std::string type;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<std::string> text;
    std::optional<std::string> file;  // relative to the vault folder
    std::optional<std::string> color;
    std::optional<std::string> label;

    bool operator==(const FullCanvasNode&) const = default;

    // Absent optional keys are left out.
    Json toJson() const;
    // Throws JsonError for a missing required key or a value of the wrong JSON type; unknown
    // keys are ignored and null optional keys read as absent.
    static FullCanvasNode fromJson(const Json& json);
};

}  // namespace tavlen
