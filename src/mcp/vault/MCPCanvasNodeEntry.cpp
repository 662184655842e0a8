#include "mcp/vault/MCPCanvasNodeEntry.h"

#include "mcp/vault/MCPCanvasFile.h"
#include "mcp/tools/MCPToolArguments.h"
#include "model/Saturating.h"

namespace tavlen {
namespace {

// A whole number as sent, or a fractional one cut toward zero; both within 64 bits.
std::optional<std::int64_t> integral(const MCPToolArguments& entry, const std::string& key) {
    if (const auto whole = entry.wholeNumber(key)) return whole;
    if (const auto number = entry.number(key)) return saturatingTruncate(*number);
    return std::nullopt;
}

}  // namespace

std::optional<FullCanvasNode> MCPCanvasNodeEntry::node(const MCPJSONValue& element, std::int64_t defaultX,
                                                       std::int64_t defaultY, const std::function<Uuid()>& makeUuid) {
    const auto* object = element.asObject();
    if (!object) return std::nullopt;
    const MCPToolArguments entry(*object);
    FullCanvasNode node;
    node.id = MCPCanvasFile::identifierOf(makeUuid());
    node.type = entry.text("type").value_or("text");
    auto content = entry.text("content").value_or("");
    if (node.type == "text") {
        node.text = std::move(content);
    } else {
        node.file = std::move(content);
    }
    node.x = integral(entry, "x").value_or(defaultX);
    node.y = integral(entry, "y").value_or(defaultY);
    node.width = integral(entry, "width").value_or(defaultWidth);
    node.height = integral(entry, "height").value_or(defaultHeight);
    return node;
}

}  // namespace tavlen
