/*
 * Turns one element a client sent into a canvas card. Its members are read through ToolArguments,
 * numbers are made integral by the local helper, and CanvasDocument::node builds the card with the
 * default position and a fresh identifier.
 */
#include "mcp/vault/MCPCanvasNodeEntry.h"

#include "model/Saturating.h"
#include "protocol/ToolArguments.h"
#include "vault/CanvasDocument.h"

namespace tavlen {
namespace {

// A whole number as sent, or a fractional one cut toward zero; both within 64 bits.
std::optional<std::int64_t> integral(const ToolArguments& entry, const std::string& key) {
    // The integer reading is tried first so that an integer keeps its exact value instead of
    // passing through a double; only a non-integer falls to the double reading.
    if (const auto whole = entry.optionalInt(key)) return whole;
    if (const auto number = entry.optionalDouble(key)) return saturatingTruncate(*number);
    return std::nullopt;
}

}  // namespace

std::optional<FullCanvasNode> MCPCanvasNodeEntry::node(const JSONValue& element, std::int64_t defaultX,
                                                       std::int64_t defaultY, const std::function<Uuid()>& makeUuid) {
    const auto* object = element.asObject();
    if (!object) return std::nullopt;
    const ToolArguments entry(*object);
    const CanvasDocument::Card asked{entry.optionalString("type"), entry.optionalString("content"),
                                     integral(entry, "x"),         integral(entry, "y"),
                                     integral(entry, "width"),     integral(entry, "height")};
    // makeUuid is called for every object element, before CanvasDocument::node decides whether it
    // yields a card.
    return CanvasDocument::node(asked, {defaultX, defaultY}, makeUuid(), CanvasDocument::OtherTypes::contentAsFile);
}

}  // namespace tavlen
