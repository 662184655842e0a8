/*
 * Builds new canvas cards and files. `gridPosition` gives the fallback place of a card, and `node`
 * fills a FullCanvasNode from a `Card`, taking its id from `identifierOf` and its size from the
 * class defaults. `newFile` wraps the nodes in a FullCanvasData with no edges and writes it
 * through `serialized`.
 */
#include "vault/CanvasDocument.h"

#include "model/FullCanvasData.h"

#include <cctype>

namespace tavlen {

CanvasDocument::Position CanvasDocument::gridPosition(std::size_t index) {
    const auto position = static_cast<std::int64_t>(index);
    // Worked example: index 4 gives column 4 % 3 = 1 and row 4 / 3 = 1, so (450, 250); index 0
    // gives (0, 0).
    return {(position % columns) * columnStep, (position / columns) * rowStep};
}

std::string CanvasDocument::identifierOf(const Uuid& uuid) {
    auto identifier = uuid.toString().substr(0, 8);
    // Passing the byte through unsigned char keeps tolower defined for bytes above 127.
    for (auto& c : identifier) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return identifier;
}

FullCanvasNode CanvasDocument::node(const Card& card, Position fallback, const Uuid& uuid, OtherTypes otherTypes) {
    FullCanvasNode node;
    node.id = identifierOf(uuid);
    node.type = card.type.value_or("text");
    const auto content = card.content.value_or("");
    if (node.type == "text") {
        node.text = content;
    } else if (node.type == "file" || otherTypes == OtherTypes::contentAsFile) {
        node.file = content;
    }
    node.x = card.x.value_or(fallback.x);
    node.y = card.y.value_or(fallback.y);
    node.width = card.width.value_or(defaultWidth);
    node.height = card.height.value_or(defaultHeight);
    return node;
}

std::string CanvasDocument::newFile(const std::vector<FullCanvasNode>& nodes) {
    return serialized(nlohmann::json(FullCanvasData{nodes, {}}.toJson()));
}

std::string CanvasDocument::serialized(const nlohmann::json& document) {
    // Text that is not UTF-8 cannot come from a parsed argument or file; were it there,
    // it is written replaced rather than failing the whole write.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tavlen
