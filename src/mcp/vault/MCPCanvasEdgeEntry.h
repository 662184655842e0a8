#pragma once

#include "base/Uuid.h"
#include "model/CanvasEdge.h"
#include "protocol/JSONValue.h"

#include <functional>
#include <optional>

namespace tavlen {

// An element of the "add_edges" argument: the connection a client asks for.
class MCPCanvasEdgeEntry {
public:
    // A new edge with an identifier from `makeUuid` from "from_node" and "to_node", with
    // "from_side", "to_side" and "label" when they are texts. None unless the element is an
    // object with both node texts; the nodes are not looked up.
    static std::optional<CanvasEdge> edge(const JSONValue& element, const std::function<Uuid()>& makeUuid);
};

}  // namespace tavlen
