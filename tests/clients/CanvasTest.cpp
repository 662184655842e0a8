/*
 * Checks three model pieces from literal JSON and values: pulling the text out of a raw canvas,
 * reading and writing a whole canvas strictly, and the JSON form of a file's info. Each
 * expectation compares exact strings, so a test pins down join separators, dropped keys and
 * escaping as well as values.
 */
#include "clients/CanvasData.h"
#include "model/FullCanvasData.h"
#include "model/JsonError.h"
#include "model/JsonText.h"
#include "model/ObsidianFileInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlen {
namespace {

// Only nodes whose type is exactly "text" and whose text is a string take part, joined by a blank
// line. Empty texts are left out but whitespace-only ones stay: A, "", "  " and B give "A\n\n
// \n\nB", not "A\n\n\n\n  \n\nB". A single malformed part anywhere, even a card without id,
// empties the whole result instead of giving what could be read.
TEST(CanvasTest, TextExtractionJoinsTheTextCardsAndGivesNothingForAMalformedCanvas) {
    struct Case {
        const char* what;
        std::string canvas;
        std::string text;
    };
    const Case cases[] = {
        {"text cards in order",
         R"({"nodes":[{"id":"a","type":"text","text":"A"},{"id":"f","type":"file","file":"x.md","text":"not a card text"},)"
         R"({"id":"e","type":"text","text":""},{"id":"n","type":"text"},{"id":"s","type":"text","text":"  "},)"
         R"({"id":"b","type":"Text","text":"wrong case"},{"id":"c","type":"text","text":"B","extra":[1,2]}]})",
         "A\n\n  \n\nB"},
        {"edges and other keys are ignored", R"({"edges":7,"nodes":[{"id":"a","type":"text","text":"A"}]})", "A"},
        {"no nodes", R"({"edges":[]})", ""},
        {"null nodes", R"({"nodes":null})", ""},
        {"a card without id", R"({"nodes":[{"type":"text","text":"A"},{"id":"b","type":"text","text":"B"}]})", ""},
        {"a text that is no string", R"({"nodes":[{"id":"a","type":"text","text":5}]})", ""},
        {"nodes that are no array", R"({"nodes":{}})", ""},
        {"not an object", R"([1,2])", ""},
        {"not JSON", "{\"nodes\":[", ""},
        {"not UTF-8", std::string("{\"nodes\":[{\"id\":\"a\",\"type\":\"text\",\"text\":\"caf\xE9\"}]}"), ""},
    };
    // The case's description is streamed into the failure message, so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(extractCanvasTextFromContent(c.canvas), c.text) << c.what;
}

// Reading accepts 20.0 for an integer field, takes null for absent and skips unknown keys. Writing
// leaves out absent optionals and those unknown keys, and escapes "/" as "\/".
TEST(CanvasTest, AWholeCanvasReadsStrictlyAndWritesNoNulls) {
    const auto canvas = FullCanvasData::parse(
        R"({"nodes":[{"id":"1","type":"text","x":-10,"y":20.0,"width":250,"height":60,"text":"Plan","color":"4",)"
        R"("label":null,"unknown":true},{"id":"2","type":"file","x":0,"y":0,"width":1,"height":1,"file":"a/b.md"}],)"
        R"("edges":[{"id":"e","fromNode":"1","fromSide":"right","toNode":"2"}]})");
    ASSERT_EQ(canvas.nodes.size(), 2u);
    EXPECT_EQ(canvas.nodes[0].x, -10);
    EXPECT_EQ(canvas.nodes[0].y, 20);
    EXPECT_EQ(canvas.nodes[0].label, std::nullopt);
    EXPECT_EQ(canvas.nodes[1].file, "a/b.md");
    EXPECT_EQ(canvas.edges[0].toSide, std::nullopt);
    EXPECT_EQ(JsonText::compact(canvas.toJson()),
              R"({"nodes":[{"id":"1","type":"text","x":-10,"y":20,"width":250,"height":60,"text":"Plan","color":"4"},)"
              R"({"id":"2","type":"file","x":0,"y":0,"width":1,"height":1,"file":"a\/b.md"}],)"
              R"("edges":[{"id":"e","fromNode":"1","fromSide":"right","toNode":"2"}]})");
    // The written form must read back to an equal value, so nothing that toJson drops may be
    // needed for equality.
    EXPECT_EQ(FullCanvasData::fromJson(canvas.toJson()), canvas);
    // Even an empty canvas writes both arrays, which the first two broken inputs below show
    // reading requires.
    EXPECT_EQ(JsonText::compact(FullCanvasData().toJson()), R"({"nodes":[],"edges":[]})");

    // Each input breaks one rule: a missing nodes or edges array, a string or fractional
    // coordinate, a node without type, an edge without toNode, a label that is no string, or text
    // that is no JSON.
    for (const std::string broken : {
             R"({"nodes":[]})",
             R"({"edges":[]})",
             R"({"nodes":[{"id":"1","type":"text","x":"0","y":0,"width":1,"height":1}],"edges":[]})",
             R"({"nodes":[{"id":"1","type":"text","x":0.5,"y":0,"width":1,"height":1}],"edges":[]})",
             R"({"nodes":[{"id":"1","x":0,"y":0,"width":1,"height":1}],"edges":[]})",
             R"({"nodes":[],"edges":[{"id":"e","fromNode":"1"}]})",
             R"({"nodes":[],"edges":[{"id":"e","fromNode":"1","toNode":"2","label":3}]})",
             "not json",
         }) {
        EXPECT_THROW(FullCanvasData::parse(broken), JsonError) << broken;
    }
}

// The file type is written as its extension. An absent content is left out of the JSON, while an
// empty content survives the round trip as "", so the two stay distinct.
TEST(CanvasTest, AFileInfoWritesItsTypeAsTheExtensionAndLeavesOutMissingContent) {
    // The date is written as the plain number 1000.5, fraction kept.
    ObsidianFileInfo info{"Daily/today.canvas", ObsidianFileInfo::FileType::canvas, Date(1000.5), std::nullopt};
    EXPECT_EQ(JsonText::compact(info.toJson()),
              R"({"relativePath":"Daily\/today.canvas","fileType":"canvas","modificationDate":1000.5})");
    EXPECT_EQ(ObsidianFileInfo::fromJson(info.toJson()), info);
    info.content = "";
    EXPECT_EQ(ObsidianFileInfo::fromJson(info.toJson()), info);
    // fileTypeFromRaw accepts only the exact lower-case extension, not another case or the type's
    // name.
    EXPECT_EQ(ObsidianFileInfo::fileTypeFromRaw("md"), ObsidianFileInfo::FileType::markdown);
    EXPECT_EQ(ObsidianFileInfo::fileTypeFromRaw("MD"), std::nullopt);
    EXPECT_EQ(ObsidianFileInfo::fileTypeFromRaw("markdown"), std::nullopt);
}

}  // namespace
}  // namespace tavlen
