/*
 * Converts a canvas connection to its JSON object and back. Writing emits keys in field order,
 * because the ordered Json keeps insertion order. Reading checks each key's JSON type through
 * JsonFields.
 */
#include "model/CanvasEdge.h"

#include "model/JsonFields.h"

namespace tavlen {

Json CanvasEdge::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["fromNode"] = fromNode;
    // An absent side adds no key, so an edge read back from its own JSON compares equal to the
    // original.
    JsonFields::writeOptional(json, "fromSide", fromSide);
    json["toNode"] = toNode;
    JsonFields::writeOptional(json, "toSide", toSide);
    JsonFields::writeOptional(json, "color", color);
    JsonFields::writeOptional(json, "label", label);
    return json;
}

CanvasEdge CanvasEdge::fromJson(const Json& json) {
    // A non-object throws JsonError naming "edge" before any key is read.
    const Json& object = JsonFields::object(json, "edge");
    CanvasEdge edge;
    edge.id = JsonFields::required<std::string>(object, "id");
    edge.fromNode = JsonFields::required<std::string>(object, "fromNode");
    edge.fromSide = JsonFields::optional<std::string>(object, "fromSide");
    edge.toNode = JsonFields::required<std::string>(object, "toNode");
    edge.toSide = JsonFields::optional<std::string>(object, "toSide");
    edge.color = JsonFields::optional<std::string>(object, "color");
    edge.label = JsonFields::optional<std::string>(object, "label");
    return edge;
}

}  // namespace tavlen
