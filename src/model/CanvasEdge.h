#pragma once

#include "model/Json.h"

#include <optional>
#include <string>

namespace tavlen {

// A connection between two cards of a canvas. The sides are "top", "bottom", "left" or
// "right"; readers do not check them.
struct CanvasEdge {
    std::string id;
    std::string fromNode;
    std::optional<std::string> fromSide;
    std::string toNode;
    std::optional<std::string> toSide;
    std::optional<std::string> color;
    std::optional<std::string> label;

    bool operator==(const CanvasEdge&) const = default;

    // Absent optional keys are left out.
    Json toJson() const;
    // Throws JsonError as FullCanvasNode::fromJson.
    static CanvasEdge fromJson(const Json& json);
};

}  // namespace tavlen
