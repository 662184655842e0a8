#pragma once

#include "clients/CanvasNode.h"
#include "model/Json.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// A canvas file as text extraction reads it: its cards, nothing else.
struct CanvasData {
    std::vector<CanvasNode> nodes;  // none when "nodes" is missing or null

    bool operator==(const CanvasData&) const = default;

    // Throws JsonError when the value is no object, "nodes" is no array or a card is malformed.
    static CanvasData fromJson(const Json& json);
};

// The texts of the canvas's text cards in card order, joined by a blank line; "" when it has
// none or `canvasText` is not a readable canvas. Never throws.
std::string extractCanvasTextFromContent(std::string_view canvasText);

}  // namespace tavlen
