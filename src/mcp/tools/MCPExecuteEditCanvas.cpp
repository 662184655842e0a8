/*
 * Edits an existing canvas. It finds the file by name, parses its JSON, and refuses the edit when
 * the document is no object or its "nodes" or "edges" is no list of objects. The changes are then
 * applied in a fixed order: node removals, which also drop the edges touching those nodes, then
 * node additions, edge removals and edge additions. Each step that changes something adds a phrase
 * to "changes". The whole document is written back only when that list is not empty.
 */
#include "mcp/tools/MCPExecuteEditCanvas.h"

#include "mcp/vault/MCPCanvasEdgeEntry.h"
#include "mcp/vault/MCPCanvasFile.h"
#include "mcp/vault/MCPCanvasNodeEntry.h"
#include "mcp/vault/MCPFindCanvas.h"
#include "mcp/vault/MCPVault.h"
#include "model/Saturating.h"
#include "protocol/ToolArguments.h"
#include "vault/CanvasDocument.h"

#include <algorithm>
#include <set>

namespace tavlen {
namespace {
using CanvasJson = MCPCanvasFile::Json;

// Elements that are not strings are skipped, and repeated identifiers count once.
std::set<std::string> identifiers(const JSONValue::Array& array) {
    std::set<std::string> texts;
    for (const auto& element : array) {
        if (const auto* text = element.asString()) texts.insert(*text);
    }
    return texts;
}

// A member that is missing or is not text reads as an empty string.
std::string member(const CanvasJson& object, const char* name) {
    return MCPCanvasFile::text(object, name).value_or("");
}

// Removes the elements `drop` picks, keeping the order of the rest; the number removed.
template <class Drop>
std::size_t removeWhere(std::vector<CanvasJson>& list, Drop drop) {
    // The erase-remove idiom keeps the order of the elements that stay; the difference in size is
    // what the step reports.
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), drop), list.end());
    return before - list.size();
}

// "nodes" or "edges" present but not a list of objects: editing would drop what is there.
bool holdsUnknownList(const CanvasJson& document, const char* name) {
    return document.contains(name) && !MCPCanvasFile::objects(document, name);
}

std::string joined(const std::vector<std::string>& texts) {
    std::string text;
    for (const auto& piece : texts) text += (text.empty() ? "" : ", ") + piece;
    return text;
}

}  // namespace

MCPToolResult MCPExecuteEditCanvas(const JSONValue::Object& args, const std::string& vaultPath,
                                   const std::function<Uuid()>& makeUuid) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const ToolArguments arguments(args);
    const auto name = arguments.optionalNonEmptyString("canvas_name");
    if (!name) return MCPToolResult::missingArgument("canvas_name");
    const std::string notFound = "キャンバス '" + *name + "' が見つかりませんでした。";
    const auto found = mcpFindCanvas(vaultPath, *name);
    // A lookup that succeeds but has no file is answered the same way as one that finds nothing.
    if (!found || !found->file) return MCPToolResult::failure(notFound);
    const auto& file = found->file;

    CanvasJson document;
    try {
        document = MCPCanvasFile::parse(MCPVault::read(*file));
    } catch (const std::exception& failure) {
        return MCPToolResult::failure(std::string("キャンバス編集に失敗: ") + failure.what());
    }
    const std::string unparsable = "キャンバスファイルの解析に失敗しました。";
    if (!document.is_object() || holdsUnknownList(document, "nodes") || holdsUnknownList(document, "edges")) {
        return MCPToolResult::failure(unparsable);
    }
    // A canvas with no "nodes" or "edges" key starts from an empty list, and the write below then
    // adds that key.
    auto nodes = MCPCanvasFile::objects(document, "nodes").value_or(std::vector<CanvasJson>{});
    auto edges = MCPCanvasFile::objects(document, "edges").value_or(std::vector<CanvasJson>{});
    std::vector<std::string> changes;

    if (const auto* removeNodeIDs = arguments.optionalArray("remove_node_ids")) {
        const auto removed = identifiers(*removeNodeIDs);
        const auto count =
            removeWhere(nodes, [&](const CanvasJson& node) { return removed.contains(member(node, "id")); });
        // Edges touching a removed node go with it, but they are not counted in the change text.
        removeWhere(edges, [&](const CanvasJson& edge) {
            return removed.contains(member(edge, "fromNode")) || removed.contains(member(edge, "toNode"));
        });
        // Identifiers that match no node record no change, so a call that holds only such
        // identifiers ends in the "no changes" failure.
        if (count > 0) changes.push_back(std::to_string(count) + "ノード削除");
    }

    try {
        if (const auto* addNodes = arguments.optionalArray("add_nodes")) {
            // New cards go to the right of the rightmost card, three to a row.
            std::int64_t baseX = 0;
            for (std::size_t index = 0; index < nodes.size(); ++index) {
                const auto x = MCPCanvasFile::wholeNumber(nodes[index], "x").value_or(0);
                baseX = index == 0 ? x : std::max(baseX, x);
            }
            for (std::size_t index = 0; index < addNodes->size(); ++index) {
                const auto grid = CanvasDocument::gridPosition(index);
                // The default x is baseX plus columnStep plus the grid offset. saturatingAdd keeps
                // a very large existing x from overflowing the sum.
                const auto defaultX = saturatingAdd(baseX, CanvasDocument::columnStep + grid.x);
                const auto node = MCPCanvasNodeEntry::node((*addNodes)[index], defaultX, grid.y, makeUuid);
                if (!node) continue;
                nodes.push_back(CanvasJson(node->toJson()));
                // baseX grows with each node added, including one placed at an explicit x, so
                // later default positions start to the right of it.
                baseX = std::max(baseX, node->x);
            }
            if (!addNodes->empty()) changes.push_back(std::to_string(addNodes->size()) + "ノード追加");
        }

        if (const auto* removeEdgeIDs = arguments.optionalArray("remove_edge_ids")) {
            const auto removed = identifiers(*removeEdgeIDs);
            const auto count =
                removeWhere(edges, [&](const CanvasJson& edge) { return removed.contains(member(edge, "id")); });
            if (count > 0) changes.push_back(std::to_string(count) + "エッジ削除");
        }

        if (const auto* addEdges = arguments.optionalArray("add_edges")) {
            for (const auto& element : *addEdges) {
                // Elements that MCPCanvasEdgeEntry does not accept are left out without a message.
                if (const auto edge = MCPCanvasEdgeEntry::edge(element, makeUuid))
                    edges.push_back(CanvasJson(edge->toJson()));
            }
            if (!addEdges->empty()) changes.push_back(std::to_string(addEdges->size()) + "エッジ追加");
        }

        // Returning here leaves the file unwritten; node removals that matched nothing and empty
        // lists both end up here.
        if (changes.empty()) {
            return MCPToolResult::failure(
                "変更が指定されていません。add_nodes, remove_node_ids, add_edges, remove_edge_ids "
                "のいずれかを指定してください。");
        }
        // Only "nodes" and "edges" are replaced; every other member of the parsed document is
        // written back as it was read.
        document["nodes"] = nodes;
        document["edges"] = edges;
        // The whole file is rewritten from the serialised document; any exception is reported with
        // the same prefix used for read failures.
        MCPVault(vaultPath).replace(*file, CanvasDocument::serialized(document));
    } catch (const std::exception& failure) {
        return MCPToolResult::failure(std::string("キャンバス編集に失敗: ") + failure.what());
    }
    // The totals are counted after all four steps, so they include the edges removed along with
    // deleted nodes.
    return MCPToolResult::answer("キャンバス更新: " + found->relative + " (" + joined(changes) + ")\n現在: " +
                                 std::to_string(nodes.size()) + "ノード, " + std::to_string(edges.size()) + "エッジ");
}

}  // namespace tavlen
