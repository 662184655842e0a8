/*
 * Builds a card from a JSON object: "id" and "type" are required strings and "text" an optional
 * one, all read through JsonFields.
 */
#include "clients/CanvasNode.h"

#include "model/JsonFields.h"

namespace tavlen {

CanvasNode CanvasNode::fromJson(const Json& json) {
    const Json& object = JsonFields::object(json, "node");
    return CanvasNode{JsonFields::required<std::string>(object, "id"),
                      JsonFields::required<std::string>(object, "type"),
                      JsonFields::optional<std::string>(object, "text")};
}

}  // namespace tavlen
