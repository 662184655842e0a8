/*
 * Checks the static helpers of CanvasDocument. They place unpositioned cards on a grid, take a
 * short identifier from a UUID, put a card's content into a node's text or file field by its type,
 * let explicit numbers win over defaults, and write sorted JSON indented by two. Each case feeds a
 * Card, a grid position, the fixed UUID and an OtherTypes choice to node(), and compares the node
 * it builds. newFile and serialized turn nodes or parsed JSON into the text of a file.
 */
#include "vault/CanvasDocument.h"

#include <gtest/gtest.h>

namespace tavlen {
namespace {

using OtherTypes = CanvasDocument::OtherTypes;
using Card = CanvasDocument::Card;

constexpr auto none = std::nullopt;
// A fixed UUID makes every node id predictable: identifierOf gives its first eight hex digits in
// lower case, "abcdef01".
const Uuid uuid = *Uuid::parse("ABCDEF01-2345-6789-ABCD-EF0123456789");

TEST(CanvasDocument, CardsWithoutAPositionFillRowsOfThree) {
    const struct {
        std::size_t index;
        std::int64_t x;
        std::int64_t y;
    } cases[] = {{0, 0, 0}, {1, 450, 0}, {2, 900, 0}, {3, 0, 250}, {7, 450, 500}};
    for (const auto& c : cases) {
        const auto position = CanvasDocument::gridPosition(c.index);
        EXPECT_EQ(position.x, c.x) << c.index;
        EXPECT_EQ(position.y, c.y) << c.index;
    }
    EXPECT_EQ(CanvasDocument::identifierOf(uuid), "abcdef01");
}

TEST(CanvasDocument, ContentGoesToTextOrFileByType) {
    const struct {
        std::optional<std::string> type;
        OtherTypes otherTypes;
        std::optional<std::string> text;
        std::optional<std::string> file;
    } cases[] = {
        {std::nullopt, OtherTypes::noContent, "c", std::nullopt},
        {"text", OtherTypes::contentAsFile, "c", std::nullopt},
        {"file", OtherTypes::noContent, std::nullopt, "c"},
        {"file", OtherTypes::contentAsFile, std::nullopt, "c"},
        {"group", OtherTypes::noContent, std::nullopt, std::nullopt},
        {"group", OtherTypes::contentAsFile, std::nullopt, "c"},
        {"Text", OtherTypes::noContent, std::nullopt, std::nullopt},  // types are exact
        {"Text", OtherTypes::contentAsFile, std::nullopt, "c"},
    };
    // Only the exact types "text" and "file" choose a field; any other type, including "Text",
    // puts its content in file under contentAsFile and drops it under noContent.
    for (const auto& c : cases) {
        const auto node = CanvasDocument::node(Card{c.type, "c", none, none, none, none}, {1, 2}, uuid, c.otherTypes);
        // A card without a type becomes a text node.
        EXPECT_EQ(node.type, c.type.value_or("text"));
        EXPECT_EQ(node.text, c.text) << node.type;
        EXPECT_EQ(node.file, c.file) << node.type;
    }
    // A card without content gets an empty one.
    EXPECT_EQ(CanvasDocument::node(Card{}, {}, uuid, OtherTypes::noContent).text, "");
}

TEST(CanvasDocument, AskedNumbersWinOverTheDefaults) {
    // All four numbers are given, so the grid position {1, 2} is not used at all.
    const auto placed = CanvasDocument::node(Card{"text", "a", 5, -7, 30, 40}, {1, 2}, uuid, OtherTypes::noContent);
    EXPECT_EQ(placed, (FullCanvasNode{"abcdef01", "text", 5, -7, 30, 40, "a", none, none, none}));
    // y comes from the card (9); x comes from the grid position (450); width and height fall back
    // to 400 and 200.
    const auto laidOut = CanvasDocument::node(Card{"file", "a.md", none, 9, none, none}, {450, 250}, uuid,
                                              OtherTypes::noContent);
    EXPECT_EQ(laidOut, (FullCanvasNode{"abcdef01", "file", 450, 9, 400, 200, none, "a.md", none, none}));
}

TEST(CanvasDocument, FilesAreSortedJsonIndentedByTwo) {
    const auto node = CanvasDocument::node(Card{"text", "こんにちは", none, none, none, none}, {}, uuid, OtherTypes::noContent);
    EXPECT_EQ(CanvasDocument::newFile({node}),
              "{\n  \"edges\": [],\n  \"nodes\": [\n    {\n      \"height\": 200,\n      \"id\": \"abcdef01\",\n"
              "      \"text\": \"こんにちは\",\n      \"type\": \"text\",\n      \"width\": 400,\n      \"x\": 0,\n"
              "      \"y\": 0\n    }\n  ]\n}");
    // Even with no nodes, both arrays are written, edges first.
    EXPECT_EQ(CanvasDocument::newFile({}), "{\n  \"edges\": [],\n  \"nodes\": []\n}");
    // Members the tools do not know are kept, in sorted place.
    EXPECT_EQ(CanvasDocument::serialized(nlohmann::json::parse(R"({"z": 1, "nodes": [], "a": {"y": 2, "b": 3}})")),
              "{\n  \"a\": {\n    \"b\": 3,\n    \"y\": 2\n  },\n  \"nodes\": [],\n  \"z\": 1\n}");
}

}  // namespace
}  // namespace tavlen
