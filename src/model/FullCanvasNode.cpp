/*
 * Converts a canvas card to its JSON object and back. It writes the six required keys, then
 * whichever of text, file, color and label are present.
 */
#include "model/FullCanvasNode.h"

#include "model/JsonFields.h"

namespace tavlen {

Json FullCanvasNode::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["type"] = type;
    json["x"] = x;
    json["y"] = y;
    json["width"] = width;
    json["height"] = height;
    JsonFields::writeOptional(json, "text", text);
    JsonFields::writeOptional(json, "file", file);
    JsonFields::writeOptional(json, "color", color);
    JsonFields::writeOptional(json, "label", label);
    return json;
}

FullCanvasNode FullCanvasNode::fromJson(const Json& json) {
    const Json& object = JsonFields::object(json, "node");
    FullCanvasNode node;
    node.id = JsonFields::required<std::string>(object, "id");
    node.type = JsonFields::required<std::string>(object, "type");
    // Coordinates and sizes are read as 64-bit integers; a float with no fraction such as 25.0 is
    // accepted, while 25.5 throws.
    node.x = JsonFields::required<std::int64_t>(object, "x");
    node.y = JsonFields::required<std::int64_t>(object, "y");
    node.width = JsonFields::required<std::int64_t>(object, "width");
    node.height = JsonFields::required<std::int64_t>(object, "height");
    node.text = JsonFields::optional<std::string>(object, "text");
    // Nothing checks that "file" is set only for file cards or "text" only for text cards.
    node.file = JsonFields::optional<std::string>(object, "file");
    node.color = JsonFields::optional<std::string>(object, "color");
    node.label = JsonFields::optional<std::string>(object, "label");
    return node;
}

}  // namespace tavlen
