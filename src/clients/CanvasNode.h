#pragma once

#include "model/Json.h"

#include <optional>
#include <string>

namespace tavlen {

// A canvas card as text extraction reads it: every key but these three is ignored.
struct CanvasNode {
    std::string id;
    std::string type;
    std::optional<std::string> text;

    bool operator==(const CanvasNode&) const = default;

    // Throws JsonError when "id" or "type" is missing or a key has the wrong type.
    static CanvasNode fromJson(const Json& json);
};

}  // namespace tavlen
