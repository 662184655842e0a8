#include "mcp/vault/MCPCanvasEdgeEntry.h"

#include "mcp/types/MCPToolArguments.h"
#include "vault/CanvasDocument.h"

namespace tavlen {

std::optional<CanvasEdge> MCPCanvasEdgeEntry::edge(const JSONValue& element, const std::function<Uuid()>& makeUuid) {
    const auto* object = element.asObject();
    if (!object) return std::nullopt;
    const MCPToolArguments entry(*object);
    auto fromNode = entry.text("from_node");
    auto toNode = entry.text("to_node");
    if (!fromNode || !toNode) return std::nullopt;
    CanvasEdge edge;
    edge.id = CanvasDocument::identifierOf(makeUuid());
    edge.fromNode = std::move(*fromNode);
    edge.toNode = std::move(*toNode);
    edge.fromSide = entry.text("from_side");
    edge.toSide = entry.text("to_side");
    edge.label = entry.text("label");
    return edge;
}

}  // namespace tavlen
