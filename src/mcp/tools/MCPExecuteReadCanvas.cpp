/*
 * Reads a canvas found by name, parses its JSON and prints its cards and connections. Each node
 * line shows the id, type, position and size, plus any text, file and color. Each edge line shows
 * its end nodes with their sides and any label. Missing fields get placeholders, so incomplete
 * entries still print.
 */
#include "mcp/tools/MCPExecuteReadCanvas.h"

#include "mcp/tools/MCPText.h"
#include "mcp/vault/MCPCanvasFile.h"
#include "mcp/vault/MCPFindCanvas.h"
#include "mcp/vault/MCPVault.h"
#include "protocol/ToolArguments.h"

namespace tavlen {
namespace {
constexpr std::size_t textShown = 100;

// A missing or non-whole number prints as 0.
std::string number(const MCPCanvasFile::Json& object, const char* member) {
    return std::to_string(MCPCanvasFile::wholeNumber(object, member).value_or(0));
}

std::string nodeLines(const MCPCanvasFile::Json& node) {
    std::string lines = "- [" + MCPCanvasFile::text(node, "id").value_or("unknown") + "] " +
                        MCPCanvasFile::text(node, "type").value_or("unknown") + " @ (" + number(node, "x") + "," +
                        number(node, "y") + ") " + number(node, "width") + "x" + number(node, "height");
    // Card text is shortened to textShown before printing.
    if (const auto text = MCPCanvasFile::text(node, "text"))
        lines += "\n  text: " + MCPText::shortened(*text, textShown);
    if (const auto file = MCPCanvasFile::text(node, "file")) lines += "\n  file: " + *file;
    // The color goes on the end of the last line printed, which is the file or text line when
    // either exists.
    if (const auto color = MCPCanvasFile::text(node, "color")) lines += " color=" + *color;
    return lines + "\n";
}

std::string edgeLine(const MCPCanvasFile::Json& edge) {
    std::string line = "- [" + MCPCanvasFile::text(edge, "id").value_or("unknown") + "] " +
                       MCPCanvasFile::text(edge, "fromNode").value_or("?") + "(" +
                       MCPCanvasFile::text(edge, "fromSide").value_or("") + ") → " +
                       MCPCanvasFile::text(edge, "toNode").value_or("?") + "(" +
                       MCPCanvasFile::text(edge, "toSide").value_or("") + ")";
    const auto label = MCPCanvasFile::text(edge, "label");
    // An empty label is left out, the same as a missing one.
    if (label && !label->empty()) line += " label: " + *label;
    return line + "\n";
}

}  // namespace

MCPToolResult MCPExecuteReadCanvas(const JSONValue::Object& args, const std::string& vaultPath) {
    if (vaultPath.empty()) return MCPToolResult::failure(MCPVault::notConfigured);
    const auto name = ToolArguments(args).optionalNonEmptyString("canvas_name");
    if (!name) return MCPToolResult::missingArgument("canvas_name");
    const std::string notFound = "キャンバス '" + *name + "' が見つかりませんでした。";
    const auto found = mcpFindCanvas(vaultPath, *name);
    if (!found || !found->file) return MCPToolResult::failure(notFound);
    const auto& file = found->file;

    MCPCanvasFile::Json document;
    try {
        // Reading and parsing share one try, so a read error and malformed JSON both give this
        // failure.
        document = MCPCanvasFile::parse(MCPVault::read(*file));
    } catch (const std::exception& failure) {
        return MCPToolResult::failure(std::string("キャンバス読み取りに失敗: ") + failure.what());
    }
    // Valid JSON that is not an object, such as an array, is rejected here.
    if (!document.is_object()) return MCPToolResult::failure("キャンバスファイルの解析に失敗しました。");
    // A missing nodes or edges array counts as empty.
    const auto nodes = MCPCanvasFile::objects(document, "nodes").value_or(std::vector<MCPCanvasFile::Json>{});
    const auto edges = MCPCanvasFile::objects(document, "edges").value_or(std::vector<MCPCanvasFile::Json>{});

    std::string text = "キャンバス: " + found->relative + "\n";
    text += "ノード数: " + std::to_string(nodes.size()) + ", エッジ数: " + std::to_string(edges.size()) + "\n\n";
    text += "## ノード\n";
    for (const auto& node : nodes) text += nodeLines(node);
    // The node section always prints, even with no nodes; the edge section prints only when there
    // are edges.
    if (!edges.empty()) {
        text += "\n## エッジ\n";
        for (const auto& edge : edges) text += edgeLine(edge);
    }
    // Unlike the listing tools, this text is returned without trimming.
    return MCPToolResult::answer(text);
}

}  // namespace tavlen
