#pragma once

#include "model/CanvasEdge.h"
#include "model/FullCanvasNode.h"
#include "model/Json.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// A whole canvas file: its cards and the connections between them. Keys this record does
// not know are lost when a canvas is read and written back.
struct FullCanvasData {
    std::vector<FullCanvasNode> nodes;
    std::vector<CanvasEdge> edges;

    bool operator==(const FullCanvasData&) const = default;

    Json toJson() const;
    // Throws JsonError when "nodes" or "edges" is missing or not an array, or any card or
    // connection is malformed.
    static FullCanvasData fromJson(const Json& json);
    // Reads a canvas file's text; throws JsonError also for text that is not JSON.
    static FullCanvasData parse(std::string_view text);
};

}  // namespace tavlen
