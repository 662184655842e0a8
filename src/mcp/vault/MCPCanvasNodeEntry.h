#pragma once

#include "base/Uuid.h"
#include "model/FullCanvasNode.h"
#include "protocol/JSONValue.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tavlen {

// An element of the "nodes" and "add_nodes" arguments: the card a client asks for.
class MCPCanvasNodeEntry {
public:
    // A new card (CanvasDocument) with an identifier from `makeUuid`: "type", "content" as
    // its "text" for a text card and its "file" otherwise, numbers cut toward zero and
    // clamped to 64 bits, the given position when none is asked for. None for an element
    // that is no object.
    static std::optional<FullCanvasNode> node(const JSONValue& element, std::int64_t defaultX, std::int64_t defaultY,
                                              const std::function<Uuid()>& makeUuid);
};

}  // namespace tavlen
