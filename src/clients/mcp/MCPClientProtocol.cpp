/*
 * Builds the lines the client sends to an MCP server and reads the server's JSON answers into
 * capabilities, message text and tool definitions. Request lines are pieced together as text,
 * while sampling parameters go through nlohmann's encoder. Answers arrive as JSONValue trees,
 * which the helpers in the unnamed namespace walk, treating a member of the wrong kind as absent.
 * A message answer with neither result nor error throws, as does sampling text that is not UTF-8;
 * other odd shapes give defaults or nothing.
 */
#include "clients/mcp/MCPClientProtocol.h"

#include "clients/mcp/MCPError.h"

#include <nlohmann/json.hpp>

namespace tavlen {
namespace {

// A string member's text, or none when the member is missing or of another kind, so each caller
// can apply its own default.
std::optional<std::string> textOf(const JSONValue* value) {
    if (const auto* text = value ? value->asString() : nullptr) return *text;
    return std::nullopt;
}

// The text elements of an array, in order; none when `value` is no array.
std::optional<std::vector<std::string>> textsOf(const JSONValue* value) {
    // Elements that are not strings are dropped: ["a",2,"b"] gives a and b, and an array of only
    // numbers gives an empty list.
    const auto* array = value ? value->asArray() : nullptr;
    if (!array) return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& element : *array)
        if (const auto* text = element.asString()) texts.push_back(*text);
    return texts;
}

// Of a property the client keeps its type, description and values only.
ToolParameter::PropertySchema propertyFrom(const JSONValue& value) {
    return ToolParameter::PropertySchema(textOf(value.member("type")).value_or("string"),
                                         textOf(value.member("description")), textsOf(value.member("enum")));
}

// The type defaults to "object". A property that is not an object is skipped, and properties or
// required stay unset when nothing usable is left, so {"properties":{"x":1},"required":[3]} gives
// a bare object schema.
ToolParameter schemaFrom(const JSONValue& value) {
    ToolParameter schema;
    schema.type = textOf(value.member("type")).value_or("object");
    if (const auto* properties = value.member("properties"); properties && properties->asObject()) {
        ToolParameter::Properties kept;
        for (const auto& [name, property] : *properties->asObject())
            if (property.asObject()) kept.emplace(name, propertyFrom(property));
        if (!kept.empty()) schema.properties = std::move(kept);
    }
    if (auto required = textsOf(value.member("required")); required && !required->empty())
        schema.required = std::move(required);
    return schema;
}

// A tool without a text name is dropped. The name serves as both id and name, and an inputSchema
// that is not an object is ignored.
std::optional<MCPToolDefinition> toolFrom(const JSONValue& value) {
    const auto name = textOf(value.member("name"));
    if (!name) return std::nullopt;
    MCPToolDefinition tool;
    tool.id = *name;
    tool.name = *name;
    tool.description = textOf(value.member("description"));
    if (const auto* schema = value.member("inputSchema"); schema && schema->asObject())
        tool.inputSchema = schemaFrom(*schema);
    return tool;
}

}  // namespace

// Pieces the line together by hand: id 7, tools/list and {} give
// {"jsonrpc":"2.0","id":7,"method":"tools/list","params":{}}, so params must already be one JSON
// value.
std::string MCPClientProtocol::requestLine(std::int64_t id, std::string_view method, std::string_view params) {
    std::string line = R"({"jsonrpc":"2.0","id":)";
    line += std::to_string(id);
    line += R"(,"method":")";
    line += method;
    line += R"(","params":)";
    line += params;
    line += '}';
    return line;
}

std::string MCPClientProtocol::samplingParams(const std::vector<MCPMessage>& messages) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& message : messages) list.push_back({{"role", message.role}, {"content", message.content}});
    // The ordered type keeps messages before maxTokens in the written line.
    const nlohmann::ordered_json params = {{"messages", std::move(list)}, {"maxTokens", 4096}};
    try {
        // Encoding happens only here; nlohmann's strict encoder throws type_error on text that is
        // not UTF-8, and that becomes the client's own error.
        return params.dump();
    } catch (const nlohmann::ordered_json::type_error&) {
        throw MCPError::encodingError();
    }
}

std::optional<MCPServerCapabilities> MCPClientProtocol::capabilities(const std::optional<JSONValue>& result) {
    const auto* declared = result ? result->member("capabilities") : nullptr;
    // A missing result, or capabilities that are not an object, give none, so the caller keeps
    // what it had.
    if (!declared || !declared->asObject()) return std::nullopt;
    MCPServerCapabilities capabilities;
    if (const auto* tools = declared->member("tools"); tools && tools->asObject()) {
        const auto* listChanged = tools->member("listChanged");
        // Both the boolean true and the text "true" count as on; anything else, or no listChanged,
        // is off. A tools member that is not an object leaves tools unset.
        const bool on = listChanged && (*listChanged == JSONValue{true} || *listChanged == JSONValue{std::string("true")});
        capabilities.tools = MCPServerCapabilities::ToolCapabilities{on};
    }
    return capabilities;
}

std::string MCPClientProtocol::messageText(const JSONRPCResponse& answer) {
    // A result wins over an error when an answer carries both.
    if (answer.result) {
        if (const auto* text = answer.result->asString()) return *text;
        // The usual sampling result: "content" is one text object.
        const auto* content = answer.result->member("content");
        if (content && content->asObject()) return textOf(content->member("text")).value_or("");
        // Only string elements of a content array are joined, with no separator: ["a","b"] gives
        // ab, while text objects inside the array add nothing.
        std::string joined;
        if (const auto texts = textsOf(answer.result->member("content")))
            for (const auto& text : *texts) joined += text;
        return joined;
    }
    if (answer.error) throw MCPError::serverError(answer.error->message);
    throw MCPError::invalidResponse();
}

std::vector<MCPToolDefinition> MCPClientProtocol::tools(const JSONRPCResponse& answer) {
    const auto* list = answer.result ? answer.result->member("tools") : nullptr;
    const auto* elements = list ? list->asArray() : nullptr;
    std::vector<MCPToolDefinition> tools;
    // No result, a missing tools member, or one that is not an array all give an empty list rather
    // than an error.
    if (!elements) return tools;
    for (const auto& element : *elements)
        if (auto tool = toolFrom(element)) tools.push_back(std::move(*tool));
    return tools;
}

// dump with indent -1 keeps the id on one line, and it replaces invalid UTF-8 in a string id
// instead of throwing.
std::string MCPClientProtocol::methodNotFound(const nlohmann::json& id) {
    // The id goes back as it was read, whatever its kind: a JSON value would write 1.0 as 1.
    return JSONRPCResponse::failure(JSONValue::fromJson(id), JSONRPCError::methodNotFound, "Method not found")
        .line(id.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace tavlen
