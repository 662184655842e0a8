/*
 * Builds one canvas edge from a JSON element a client sent. It reads the members through
 * ToolArguments and gives the edge a fresh identifier.
 */
#include "mcp/vault/MCPCanvasEdgeEntry.h"

#include "protocol/ToolArguments.h"
#include "vault/CanvasDocument.h"

namespace tavlen {

std::optional<CanvasEdge> MCPCanvasEdgeEntry::edge(const JSONValue& element, const std::function<Uuid()>& makeUuid) {
    const auto* object = element.asObject();
    if (!object) return std::nullopt;
    const ToolArguments entry(*object);
    auto fromNode = entry.optionalString("from_node");
    auto toNode = entry.optionalString("to_node");
    // Both ends are required, while the sides and the label stay optional and are left absent when
    // they are not texts.
    if (!fromNode || !toNode) return std::nullopt;
    CanvasEdge edge;
    // makeUuid is called only after the element is accepted, so a rejected element takes no
    // identifier.
    edge.id = CanvasDocument::identifierOf(makeUuid());
    edge.fromNode = std::move(*fromNode);
    edge.toNode = std::move(*toNode);
    edge.fromSide = entry.optionalString("from_side");
    edge.toSide = entry.optionalString("to_side");
    edge.label = entry.optionalString("label");
    return edge;
}

}  // namespace tavlen
