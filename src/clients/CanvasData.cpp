/*
 * Parses a canvas document into its cards and joins the texts of its text cards. `fromJson` builds
 * each card through `CanvasNode::fromJson`, and `extractCanvasTextFromContent` parses the text,
 * calls `fromJson` and turns any exception into "".
 */
#include "clients/CanvasData.h"

#include "model/JsonFields.h"
#include "model/JsonText.h"

namespace tavlen {

CanvasData CanvasData::fromJson(const Json& json) {
    const Json& object = JsonFields::object(json, "canvas");
    CanvasData canvas;
    const Json& nodes = JsonFields::member(object, "nodes");
    if (nodes.is_null()) return canvas;
    if (!nodes.is_array()) throw JsonError("\"nodes\": expected an array, found " + std::string(nodes.type_name()));
    canvas.nodes.reserve(nodes.size());
    for (const auto& node : nodes) canvas.nodes.push_back(CanvasNode::fromJson(node));
    return canvas;
}

std::string extractCanvasTextFromContent(std::string_view canvasText) {
    CanvasData canvas;
    try {
        canvas = CanvasData::fromJson(JsonText::parse(canvasText));
    } catch (const std::exception&) {
        return "";
    }
    std::string joined;
    bool first = true;
    for (const auto& node : canvas.nodes) {
        // Skipped cards add no separator: text cards "a", "" and "b" join as "a\n\nb", not with
        // two blank lines.
        if (node.type != "text" || !node.text || node.text->empty()) continue;
        if (!first) joined += "\n\n";
        joined += *node.text;
        first = false;
    }
    return joined;
}

}  // namespace tavlen
