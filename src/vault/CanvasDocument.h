#pragma once

#include "base/Uuid.h"
#include "model/FullCanvasNode.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// New canvas cards and new canvas files as the assistant's `create_canvas` and the
// server's `create_canvas` and `edit_canvas` build them, by the same rules: identifiers
// from a new UUID, cards without a position in rows of three, the default size, the
// card's content as its "text" or "file", and the file as sorted JSON indented by two.
//
// Where the two sides differ:
// - `OtherTypes`: the assistant writes the content only for "text" and "file" cards, a
//   card of any other type gets neither; the server writes it as the "file" of every
//   card that is not a text card.
// - What a card asks for is read by each side's own argument rules and passed in as a
//   `Card`: the assistant refuses a list with anything but objects and takes no number
//   beyond 2^53; the server skips what is no object (it keeps its place in the rows) and
//   clamps numbers to 64 bits.
// - The server's `edit_canvas` places new cards to the right of the rightmost one: it
//   shifts the positions of `gridPosition` itself.
class CanvasDocument {
public:
    static constexpr std::int64_t columns = 3;
    static constexpr std::int64_t columnStep = 450;
    static constexpr std::int64_t rowStep = 250;
    static constexpr std::int64_t defaultWidth = 400;
    static constexpr std::int64_t defaultHeight = 200;

    enum class OtherTypes { noContent, contentAsFile };

    // A card as asked for; what is missing takes its default.
    struct Card {
        std::optional<std::string> type;  // "text" when none
        std::optional<std::string> content;
        std::optional<std::int64_t> x;
        std::optional<std::int64_t> y;
        std::optional<std::int64_t> width;
        std::optional<std::int64_t> height;
    };
    struct Position {
        std::int64_t x = 0;
        std::int64_t y = 0;
    };

    // Where the `index`-th card without a position goes: rows of three from (0, 0),
    // `columnStep` across and `rowStep` down.
    static Position gridPosition(std::size_t index);

    // The identifier of a new card or edge: the first 8 hexadecimal digits of `uuid`, in
    // lower case. Nothing makes it unique within the canvas.
    static std::string identifierOf(const Uuid& uuid);

    // A new card from `card`, at `fallback` unless it asks for a position.
    static FullCanvasNode node(const Card& card, Position fallback, const Uuid& uuid, OtherTypes otherTypes);

    // The text of a new canvas file holding `nodes` and no edges.
    static std::string newFile(const std::vector<FullCanvasNode>& nodes);

    // A canvas file's text: keys sorted, one member per line, indented by two.
    static std::string serialized(const nlohmann::json& document);
};

}  // namespace tavlen
