/*
 * Reads and writes a whole canvas as the object's "nodes" and "edges" arrays. Each element is
 * handled by the card or connection record, and parse chains JsonText::parse into fromJson.
 */
#include "model/FullCanvasData.h"

#include "model/JsonFields.h"
#include "model/JsonText.h"

namespace tavlen {
namespace {

// Unlike JsonFields::required, this returns the array element itself. A null value counts as
// missing, so "nodes": null throws the missing-key error.
const Json& requiredArray(const Json& object, const char* key) {
    const Json& found = JsonFields::member(object, key);
    if (found.is_null()) throw JsonError("key \"" + std::string(key) + "\" is missing");
    if (!found.is_array()) {
        throw JsonError("\"" + std::string(key) + "\": expected an array, found " + found.type_name());
    }
    return found;
}

}  // namespace

Json FullCanvasData::toJson() const {
    Json json = Json::object();
    json["nodes"] = Json::array();
    for (const auto& node : nodes) json["nodes"].push_back(node.toJson());
    json["edges"] = Json::array();
    for (const auto& edge : edges) json["edges"].push_back(edge.toJson());
    return json;
}

FullCanvasData FullCanvasData::fromJson(const Json& json) {
    const Json& object = JsonFields::object(json, "canvas");
    FullCanvasData canvas;
    // Elements are read in order and the first malformed one throws, so no partial canvas is
    // returned.
    for (const auto& node : requiredArray(object, "nodes")) canvas.nodes.push_back(FullCanvasNode::fromJson(node));
    for (const auto& edge : requiredArray(object, "edges")) canvas.edges.push_back(CanvasEdge::fromJson(edge));
    return canvas;
}

FullCanvasData FullCanvasData::parse(std::string_view text) { return fromJson(JsonText::parse(text)); }

}  // namespace tavlen
