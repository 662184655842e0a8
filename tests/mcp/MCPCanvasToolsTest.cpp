// The canvas tools of the MCP server on real temporary vaults.
#include "FoundNotePath.h"
#include "MCPToolResultPrinting.h"
#include "clients/VaultTestSupport.h"
#include "mcp/tools/MCPExecuteCreateCanvas.h"
#include "mcp/tools/MCPExecuteEditCanvas.h"
#include "mcp/tools/MCPExecuteReadCanvas.h"
#include "mcp/vault/MCPFindCanvas.h"
#include "support/TempDir.h"
#include "support/TestText.h"
#include "support/TestUuid.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <regex>

namespace tavlen::testing {
namespace {

namespace fs = std::filesystem;
using Object = JSONValue::Object;
using Array = JSONValue::Array;
using nlohmann::json;

// Coordinates at the ends of the 64-bit range; the tools clamp anything beyond them to these
// values, and a value already at an end is kept as it is.
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();

// Each test gets its own temporary root with a "vault" folder inside it, and every tool call runs
// against that folder's path.
class MCPCanvasTools : public ::testing::Test {
protected:
    // The vault folder must exist before any tool runs, even in tests that write no file into it.
    MCPCanvasTools() { fs::create_directories(vault); }

    // Only the result's text is returned. Where a test must also know that the result is a
    // failure, it calls the tool directly and compares it with MCPToolResult::failure.
    std::string create(const Object& args) const {
        return MCPExecuteCreateCanvas(args, vault.string(), makeUuid).text();
    }
    std::string read(const Object& args) const { return MCPExecuteReadCanvas(args, vault.string()).text(); }
    std::string edit(const Object& args) const { return MCPExecuteEditCanvas(args, vault.string(), makeUuid).text(); }
    // Writes a file under the vault and returns its full path, which setModified needs.
    fs::path canvas(const std::string& relative, const std::string& content) const {
        return root.write("vault/" + relative, content);
    }
    std::string text(const std::string& relative) const { return root.read("vault/" + relative); }
    // Throws if the file is not JSON, so it is used only on files that hold valid JSON.
    json document(const std::string& relative) const { return json::parse(text(relative)); }
    using Positions = std::vector<std::pair<std::int64_t, std::int64_t>>;
    // A node without a numeric x or y counts as 0 here. A fractional stored value such as 2.5
    // comes back truncated to 2.
    Positions positions(const std::string& relative) const {
        Positions found;
        const auto file = document(relative);
        for (const auto& node : file["nodes"])
            found.emplace_back(node.value("x", std::int64_t{0}), node.value("y", std::int64_t{0}));
        return found;
    }

    // Must stay declared before vault, because members are built in declaration order and vault's
    // initializer uses root.
    TempDir root;
    fs::path vault = root / "vault";
    std::function<Uuid()> makeUuid = testUuids();
};

// Nodes are laid out by their index in the input array, counting elements that are not objects: x
// = (index % 3) * 450 and y = (index / 3) * 250. The string at index 0 is dropped, so the first
// "hello" lands at (450, 0) and the second at (0, 250). Index 4's 12.7 and -12.7 truncate toward
// zero. The 1e30 values clamp to the int64 ends. Any type other than exactly "text", such as
// "group" or "Text", puts its content under "file".
TEST_F(MCPCanvasTools, CreateWritesSortedNodesLaidOutThreeToARow) {
    const Object entry{{"type", "text"}, {"content", "hello"}};
    EXPECT_EQ(
        create({{"folder_path", "Boards"},
                {"file_name", "plan"},
                {"nodes", Array{"not an object", entry, Object{{"type", "file"}, {"content", "a.md"}}, entry,
                                Object{{"content", "at"}, {"x", 12.7}, {"y", -12.7}, {"width", "wide"}, {"height", 50}},
                                Object{{"type", "group"}, {"content", "g"}, {"x", 1e30}, {"y", -1e30}},
                                Object{{"type", "Text"}, {"x", int64Max}, {"y", int64Min}}}}}),
        "キャンバスを作成しました: Boards/plan.canvas (6ノード)");

    const auto written = text("Boards/plan.canvas");
    const auto file = json::parse(written);
    ASSERT_EQ(file["nodes"].size(), 6u);
    // The ids come from makeUuid and are not predicted, so the test only checks their shape: eight
    // lowercase hex characters.
    const std::regex identifier("[0-9a-f]{8}");
    std::vector<std::string> ids;
    for (const auto& node : file["nodes"]) {
        ids.push_back(node["id"]);
        EXPECT_TRUE(std::regex_match(ids.back(), identifier)) << ids.back();
    }
    // The expected document is built around the ids just read back, so the comparison covers every
    // other member.
    const auto expected = json::parse(R"({"edges": [], "nodes": [
        {"height": 200, "id": ")" + ids[0] +
                                      R"(", "text": "hello", "type": "text", "width": 400, "x": 450, "y": 0},
        {"file": "a.md", "height": 200, "id": ")" +
                                      ids[1] + R"(", "type": "file", "width": 400, "x": 900, "y": 0},
        {"height": 200, "id": ")" + ids[2] +
                                      R"(", "text": "hello", "type": "text", "width": 400, "x": 0, "y": 250},
        {"height": 50, "id": ")" + ids[3] +
                                      R"(", "text": "at", "type": "text", "width": 400, "x": 12, "y": -12},
        {"file": "g", "height": 200, "id": ")" +
                                      ids[4] + R"(", "type": "group", "width": 400,
         "x": 9223372036854775807, "y": -9223372036854775808},
        {"file": "", "height": 200, "id": ")" +
                                      ids[5] + R"(", "type": "Text", "width": 400,
         "x": 9223372036854775807, "y": -9223372036854775808}]})");
    EXPECT_EQ(file, expected);
    // One member per line, keys sorted: the file is the sorted JSON indented.
    EXPECT_EQ(written, expected.dump(2));
}

// The ".canvas" suffix is matched case-sensitively, so "up.CANVAS" gets a second suffix.
TEST_F(MCPCanvasTools, CreateNamesTheFileAndNeverReplacesOne) {
    const struct {
        std::string fileName;
        std::string path;
    } cases[] = {
        {"plan", "plan.canvas"}, {"two.canvas", "two.canvas"}, {"up.CANVAS", "up.CANVAS.canvas"}};
    for (const auto& [fileName, path] : cases) {
        EXPECT_EQ(create({{"folder_path", ""}, {"file_name", fileName}, {"nodes", Array{}}}),
                  "キャンバスを作成しました: " + path + " (0ノード)");
        EXPECT_EQ(document(path), json::parse(R"({"edges": [], "nodes": []})"));
    }
    // An existing file with the same name is refused and left untouched.
    canvas("plan.canvas", "mine");
    EXPECT_EQ(create({{"folder_path", ""}, {"file_name", "plan"}, {"nodes", Array{Object{}}}}),
              "ファイル 'plan.canvas' は既に存在します。");
    EXPECT_EQ(text("plan.canvas"), "mine");

    EXPECT_EQ(create({{"file_name", "x"}, {"nodes", Array{}}}), "error: folder_path is required");
    EXPECT_EQ(create({{"folder_path", ""}, {"nodes", Array{}}}), "error: file_name is required");
    // An empty name would make a hidden canvas that no listing or finder shows: refused, nothing written.
    for (const auto* name : {"", ".canvas"}) {
        // Called directly so the check covers the result being a failure, not only its text.
        EXPECT_EQ(MCPExecuteCreateCanvas({{"folder_path", ""}, {"file_name", name}, {"nodes", Array{}}}, vault.string(),
                                         makeUuid),
                  MCPToolResult::failure("error: file_name is required"))
            << name;
    }
    EXPECT_FALSE(fs::exists(vault / ".canvas"));
    // "nodes" given as an object is treated the same as a missing list.
    EXPECT_EQ(create({{"folder_path", ""}, {"file_name", "x"}, {"nodes", Object{}}}), "error: nodes is required");
    // An empty vault path fails before any argument is used.
    EXPECT_EQ(MCPExecuteCreateCanvas({{"folder_path", ""}, {"file_name", "x"}, {"nodes", Array{}}}, "", makeUuid),
              MCPToolResult::failure("Obsidian Vaultが設定されていません。"));
}

// A name is first tried as a path relative to the vault. If no file is there, it is matched by
// file name against every canvas, and the most recently modified one wins. Name matching is
// case-sensitive and skips hidden folders, but an explicit path may still reach into one.
TEST_F(MCPCanvasTools, FindCanvasByPathThenNewestAtAFolderBoundaryThenByFileName) {
    // The choice of the newest file depends on these modification times, so the test first checks
    // that they were set.
    EXPECT_TRUE(setModified(canvas("A/board.canvas", "{}"), Date::fromUnix(1'000'000)));
    EXPECT_TRUE(setModified(canvas("B/board.canvas", "{}"), Date::fromUnix(2'000'000)));
    canvas(".hidden/secret.canvas", "{}");
    canvas("Board.canvas", "{}");
    canvas("dir.canvas/x.md", "");
    const struct {
        std::string name;
        std::optional<std::string> found;
    } cases[] = {
        {"board", "B/board.canvas"},
        {"board.canvas", "B/board.canvas"},
        {"A/board", "A/board.canvas"},
        {"Z/board", "B/board.canvas"},  // a path that does not exist falls back to its file name
        {"Board", "Board.canvas"},
        {"secret", std::nullopt},
        {".hidden/secret", ".hidden/secret.canvas"},
        {"dir", std::nullopt},  // folders are not canvases
        {"../vault/board", std::nullopt},
    };
    for (const auto& [name, found] : cases) EXPECT_EQ(relativeOf(mcpFindCanvas(vault.string(), name)), found) << name;
    // A root-level board.canvas now matches "board" as a path, so it wins over the newer
    // B/board.canvas.
    canvas("board.canvas", "{}");
    EXPECT_EQ(relativeOf(mcpFindCanvas(vault.string(), "board")), "board.canvas");
}

// One directory symlink and one file symlink both lead out of the vault. Reads and edits through
// either link report "not found", and creation through either is refused with the path it would
// have written.
TEST_F(MCPCanvasTools, CanvasToolsTouchNothingOutsideTheVault) {
    const auto outside = root / "outside";
    root.write("outside/board.canvas", R"({"nodes": [], "edges": []})");
    fs::create_directory_symlink(outside, vault / "out");
    fs::create_symlink(outside / "board.canvas", vault / "leak.canvas");
    for (const auto* name : {"../outside/board", "out/board", "leak", "board"}) {
        EXPECT_EQ(read({{"canvas_name", name}}), "キャンバス '" + std::string(name) + "' が見つかりませんでした。")
            << name;
        EXPECT_EQ(edit({{"canvas_name", name}, {"add_nodes", Array{Object{}}}}),
                  "キャンバス '" + std::string(name) + "' が見つかりませんでした。");
    }
    for (const auto* folder : {"../outside", "out", "out/new"}) {
        EXPECT_EQ(create({{"folder_path", folder}, {"file_name", "new"}, {"nodes", Array{}}}),
                  "キャンバス作成に失敗: the path \"" + std::string(folder) + "/new.canvas\" leads outside the vault");
    }
    // Nothing outside the vault changed, and no file or folder was made there.
    EXPECT_EQ(root.read("outside/board.canvas"), R"({"nodes": [], "edges": []})");
    EXPECT_FALSE(fs::exists(outside / "new.canvas"));
    EXPECT_FALSE(fs::exists(outside / "new"));
}

// Traced in the output below. A node or edge without an id shows "unknown" in brackets, and a node
// without a type shows type "unknown". Text is cut after 100 characters, with "..." added. A y of
// 2.5 reads as 0 while 1.0 reads as 1. A string width reads as 0, and an oversized height clamps
// to the int64 maximum. A color or side that is not text is left out, as is an empty label. A
// missing edge end shows "?". Unknown top-level members are ignored.
TEST_F(MCPCanvasTools, ReadListsNodesAndEdges) {
    canvas("b.canvas", R"({"nodes": [
        {"id": "n1", "type": "text", "text": "line one\nline two", "x": 10, "y": -20, "width": 400, "height": 200,
         "color": "4"},
        {"id": "n2", "type": "file", "file": "Plan.md", "x": 1.0, "y": 2.5, "width": "9", "height": 99999999999999999999},
        {"type": "text", "text": ")" +
                           characters(100) + R"("},
        {"id": "n4", "text": ")" +
                           characters(101) + R"(", "color": "red"},
        {"id": "n5", "type": "group", "color": 3}],
      "edges": [
        {"id": "e1", "fromNode": "n1", "fromSide": "right", "toNode": "n2", "toSide": "left", "label": "uses"},
        {"fromNode": "n1", "label": ""},
        {"id": "e3", "toNode": "n4", "fromSide": 1}],
      "extra": true})");
    EXPECT_EQ(read({{"canvas_name", "b"}}),
              "キャンバス: b.canvas\n"
              "ノード数: 5, エッジ数: 3\n\n"
              "## ノード\n"
              "- [n1] text @ (10,-20) 400x200\n  text: line one\nline two color=4\n"
              "- [n2] file @ (1,0) 0x9223372036854775807\n  file: Plan.md\n"
              "- [unknown] text @ (0,0) 0x0\n  text: " +
                  characters(100) +
                  "\n"
                  "- [n4] unknown @ (0,0) 0x0\n  text: " +
                  characters(100) +
                  "... color=red\n"
                  "- [n5] group @ (0,0) 0x0\n"
                  "\n## エッジ\n"
                  "- [e1] n1(right) → n2(left) label: uses\n"
                  "- [unknown] n1() → ?()\n"
                  "- [e3] ?() → n4()\n");

    // When there are no edges, the edge section heading is left out.
    canvas("plain.canvas",
           R"({"nodes": [{"id": "a", "type": "text", "text": "t", "x": 0, "y": 0, "width": 1, "height": 1}]})");
    EXPECT_EQ(read({{"canvas_name", "plain.canvas"}}),
              "キャンバス: plain.canvas\nノード数: 1, エッジ数: 0\n\n## ノード\n- [a] text @ (0,0) 1x1\n  text: t\n");
    // A nodes list with any element that is not an object is read as empty, not in part. An edges
    // value that is not a list reads as no edges.
    canvas("odd.canvas", R"({"nodes": [{"id": "a"}, 5], "edges": "none"})");
    EXPECT_EQ(read({{"canvas_name", "odd"}}), "キャンバス: odd.canvas\nノード数: 0, エッジ数: 0\n\n## ノード\n");
}

// A file that parses but is not an object gets the fixed parse message. Text that fails to load
// gets the prefixed failure instead: malformed JSON, a byte that is not UTF-8, nesting 100,000
// levels deep, or an embedded NUL before a second document.
TEST_F(MCPCanvasTools, ReadAndEditAnswerFailures) {
    canvas("broken.canvas", "{nodes");
    canvas("list.canvas", "[]");
    canvas("latin.canvas", "{\"nodes\": [{\"text\": \"caf\xE9\"}]}");
    const std::string deep =
        R"({"nodes": [{"x": )" + std::string(100'000, '[') + std::string(100'000, ']') + R"(, "text": "t"}]})";
    canvas("deep.canvas", deep);
    const std::string cut = R"({"nodes": []})" + std::string(1, '\0') + R"({"nodes": [{"text": "after the NUL"}]})";
    canvas("cut.canvas", cut);
    const struct {
        Object args;
        std::string readResult;
        std::string editResult;
    } cases[] = {
        {{}, "error: canvas_name is required", "error: canvas_name is required"},
        {{{"canvas_name", ""}}, "error: canvas_name is required", "error: canvas_name is required"},
        {{{"canvas_name", 1}}, "error: canvas_name is required", "error: canvas_name is required"},
        {{{"canvas_name", "none"}},
         "キャンバス 'none' が見つかりませんでした。",
         "キャンバス 'none' が見つかりませんでした。"},
        {{{"canvas_name", "list"}},
         "キャンバスファイルの解析に失敗しました。",
         "キャンバスファイルの解析に失敗しました。"},
    };
    for (const auto& [args, readResult, editResult] : cases) {
        EXPECT_EQ(read(args), readResult) << JSONValue(args).toJson().dump();
        auto editArgs = args;
        // Adding a node gives the edit a change to make, so the failure must come from the name
        // lookup or the file, not from an empty request.
        editArgs["add_nodes"] = Array{Object{}};
        EXPECT_EQ(edit(editArgs), editResult) << JSONValue(args).toJson().dump();
    }
    for (const auto* name : {"broken", "latin", "deep", "cut"}) {
        EXPECT_TRUE(read({{"canvas_name", name}}).starts_with("キャンバス読み取りに失敗: ")) << name;
        EXPECT_TRUE(
            edit({{"canvas_name", name}, {"add_nodes", Array{Object{}}}}).starts_with("キャンバス編集に失敗: "));
    }
    // Failed reads and edits leave every file byte for byte as it was.
    EXPECT_EQ(text("broken.canvas"), "{nodes");
    EXPECT_EQ(text("list.canvas"), "[]");
    EXPECT_EQ(text("deep.canvas"), deep);
    EXPECT_EQ(text("cut.canvas"), cut);
    EXPECT_EQ(MCPExecuteReadCanvas({{"canvas_name", "b"}}, ""), MCPToolResult::failure("Obsidian Vaultが設定されていません。"));
    EXPECT_EQ(MCPExecuteEditCanvas({{"canvas_name", "b"}}, "", makeUuid),
              MCPToolResult::failure("Obsidian Vaultが設定されていません。"));
}

// With nothing to place after, the base is 0. Each added node goes at base + 450 * (column + 1),
// and the base then moves to the larger of itself and that x. For example: 0+450 = 450, then
// 450+900 = 1350, then 1350+1350 = 2700, then row 1 starts over at column 0, giving 2700+450 =
// 3150 with y 250.
TEST_F(MCPCanvasTools, EditPlacesAddedNodesRightOfTheRightmostNode) {
    canvas("e.canvas", R"({"nodes": [], "edges": []})");
    const Object entry{{"content", "n"}};
    EXPECT_EQ(edit({{"canvas_name", "e"}, {"add_nodes", Array{entry, entry, entry, entry}}}),
              "キャンバス更新: e.canvas (4ノード追加)\n現在: 4ノード, 0エッジ");
    EXPECT_EQ(positions("e.canvas"), (Positions{{450, 0}, {1350, 0}, {2700, 0}, {3150, 250}}));

    // The base is the largest whole x of the nodes left after removals; each node placed moves it.
    canvas("f.canvas", R"({"nodes": [{"id": "a", "x": -900}, {"id": "b", "x": 5000}, {"id": "c", "x": 2.5}]})");
    EXPECT_EQ(edit({{"canvas_name", "f"},
                    {"remove_node_ids", Array{"b"}},
                    {"add_nodes", Array{entry, Object{{"x", 100}}, entry, Object{{"x", int64Max}}, entry}}}),
              "キャンバス更新: f.canvas (1ノード削除, 5ノード追加)\n現在: 7ノード, 0エッジ");
    EXPECT_EQ(positions("f.canvas"),
              (Positions{{-900, 0}, {2, 0}, {450, 0}, {100, 0}, {1800, 0}, {int64Max, 250}, {int64Max, 250}}));

    // A negative base is used as it is, -900+450 = -450, and the added node's y comes from its
    // row, not from a's y of 40.
    canvas("g.canvas", R"({"nodes": [{"id": "a", "x": -900, "y": 40}]})");
    EXPECT_EQ(edit({{"canvas_name", "g"}, {"add_nodes", Array{entry}}}),
              "キャンバス更新: g.canvas (1ノード追加)\n現在: 2ノード, 0エッジ");
    EXPECT_EQ(positions("g.canvas"), (Positions{{-900, 40}, {-450, 0}}));
}

// Removing node b also removes edges ab and bx, but only the explicitly removed edge "keep" is
// counted. The non-string 3 and the unknown "new" remove nothing. All three added elements are
// counted, yet only the edge with both ends is written, and the non-string to_side is dropped from
// it. Edge ends need not name existing nodes.
TEST_F(MCPCanvasTools, EditRemovesAndAddsEdgesKeepingUnknownMembers) {
    canvas("k.canvas", R"({"extra": {"keep": [1, 2]}, "nodes": [
        {"id": "a", "type": "text", "text": "A", "x": 0, "y": 0, "width": 1, "height": 1, "custom": "kept"},
        {"id": "b", "type": "text", "x": 7, "y": 0, "width": 1, "height": 1},
        {"type": "text", "x": 0}],
      "edges": [
        {"id": "ab", "fromNode": "a", "toNode": "b", "styleAttributes": {}},
        {"id": "bx", "fromNode": "b", "toNode": "x"},
        {"id": "keep", "fromNode": "x", "toNode": "y", "color": "1"},
        {"id": "noTo", "fromNode": "x"}]})");
    EXPECT_EQ(
        edit(
            {{"canvas_name", "k"},
             {"remove_node_ids", Array{"b", 3}},
             {"remove_edge_ids", Array{"keep", "new"}},
             {"add_edges",
              Array{Object{{"from_node", "a"}, {"to_node", "zz"}, {"from_side", "top"}, {"to_side", 4}, {"label", "L"}},
                    Object{{"from_node", "a"}}, "junk"}}}),
        "キャンバス更新: k.canvas (1ノード削除, 1エッジ削除, 3エッジ追加)\n現在: 2ノード, 2エッジ");
    auto file = document("k.canvas");
    ASSERT_EQ(file["edges"].size(), 2u);
    const auto added = file["edges"][1];
    EXPECT_EQ(added,
              json({{"id", added["id"]}, {"fromNode", "a"}, {"toNode", "zz"}, {"fromSide", "top"}, {"label", "L"}}));
    // The added edge's id comes from makeUuid, so it is replaced with null before the rest is
    // compared exactly.
    file["edges"][1] = nullptr;
    EXPECT_EQ(file, json::parse(R"({"extra": {"keep": [1, 2]}, "nodes": [
        {"id": "a", "type": "text", "text": "A", "x": 0, "y": 0, "width": 1, "height": 1, "custom": "kept"},
        {"type": "text", "x": 0}],
      "edges": [{"id": "noTo", "fromNode": "x"}, null]})"));

    // An empty identifier names every node without a text "id" and every edge missing an end.
    EXPECT_EQ(edit({{"canvas_name", "k"}, {"remove_node_ids", Array{""}}}),
              "キャンバス更新: k.canvas (1ノード削除)\n現在: 1ノード, 1エッジ");
    EXPECT_EQ(document("k.canvas")["edges"].size(), 1u);
}

// Removing a node that does not exist removes nothing, not even the edge naming it. An absent edge
// id and empty or non-list additions make no change either, so the file is not rewritten.
TEST_F(MCPCanvasTools, EditWithoutAnEffectiveChangeWritesNothing) {
    const std::string original = R"({"nodes":[{"id":"a"}],"edges":[{"id":"e","fromNode":"gone","toNode":"a"}]})";
    canvas("c.canvas", original);
    const std::string none =
        "変更が指定されていません。add_nodes, remove_node_ids, add_edges, remove_edge_ids "
        "のいずれかを指定してください。";
    for (const Object& args :
         {Object{}, Object{{"remove_node_ids", Array{"gone"}}}, Object{{"remove_edge_ids", Array{"x"}}},
          Object{{"add_nodes", Array{}}, {"add_edges", Object{}}}}) {
        auto call = args;
        call["canvas_name"] = "c";
        EXPECT_EQ(edit(call), none) << JSONValue(args).toJson().dump();
        EXPECT_EQ(text("c.canvas"), original);
    }
    // An element that is no object is counted but adds nothing; the file is still written.
    EXPECT_EQ(edit({{"canvas_name", "c"}, {"add_nodes", Array{"text"}}}),
              "キャンバス更新: c.canvas (1ノード追加)\n現在: 1ノード, 1エッジ");
    // The file is rewritten in the tool's own format even though the node count stays 1.
    EXPECT_NE(text("c.canvas"), original);
}

// Every one of these contents holds a list the edit could not write back whole, so each is refused
// before anything is written.
TEST_F(MCPCanvasTools, EditRefusesListsItCannotKeep) {
    for (const std::string content : {R"({"nodes": {"a": 1}, "edges": []})", R"({"nodes": [], "edges": [1, 2]})",
                                      R"({"nodes": [{"id": "a"}, "b"]})", R"({"nodes": null})"}) {
        canvas("u.canvas", content);
        EXPECT_EQ(edit({{"canvas_name", "u"}, {"add_nodes", Array{Object{}}}}),
                  "キャンバスファイルの解析に失敗しました。")
            << content;
        EXPECT_EQ(text("u.canvas"), content);
    }
    // Missing lists start empty and are written.
    canvas("m.canvas", R"({"title": "t"})");
    // Edge ends are not checked against nodes, and other top-level members such as "title" are
    // kept.
    EXPECT_EQ(edit({{"canvas_name", "m"}, {"add_edges", Array{Object{{"from_node", "a"}, {"to_node", "b"}}}}}),
              "キャンバス更新: m.canvas (1エッジ追加)\n現在: 0ノード, 1エッジ");
    const auto file = document("m.canvas");
    EXPECT_EQ(file["title"], "t");
    EXPECT_EQ(file["nodes"], json::array());
}

}  // namespace
}  // namespace tavlen::testing
