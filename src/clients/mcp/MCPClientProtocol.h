#pragma once

#include "clients/mcp/MCPMessage.h"
#include "clients/mcp/MCPServerCapabilities.h"
#include "clients/mcp/MCPToolDefinition.h"
#include "protocol/JSONRPCResponse.h"
#include "protocol/JSONValue.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The client's side of its three exchanges with an MCP server: the texts it sends and how
// it reads the answers. No I/O here.
class MCPClientProtocol {
public:
    static constexpr std::string_view initializeMethod = "initialize";
    static constexpr std::string_view samplingMethod = "sampling/createMessage";
    static constexpr std::string_view listToolsMethod = "tools/list";
    static constexpr std::string_view initializedMethod = "notifications/initialized";

    static constexpr std::string_view initializeParams =
        R"({"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"tavlen","version":"0.2.0"}})";
    static constexpr std::string_view initializedNotification =
        R"({"jsonrpc":"2.0","method":"notifications/initialized","params":{}})";

    // One request line without its line feed; `method` and `params` go in as they are.
    static std::string requestLine(std::int64_t id, std::string_view method, std::string_view params);

    // {"messages":[{"role":..,"content":..},..],"maxTokens":4096} on one line. Every text is
    // written by a JSON encoder, so no role or content can break the request; throws
    // MCPError::encodingError for text that is not UTF-8.
    static std::string samplingParams(const std::vector<MCPMessage>& messages);

    // The capabilities an "initialize" result declares; none when the result says nothing
    // about them, so that the earlier ones stay.
    static std::optional<MCPServerCapabilities> capabilities(const std::optional<JSONValue>& result);

    // The text of a "sampling/createMessage" answer: a text result, the "text" of its
    // "content" object (the usual shape), or the texts of its "content" array joined; ""
    // for any other result. Throws MCPError::serverError for an
    // error answer and MCPError::invalidResponse for one with neither.
    static std::string messageText(const JSONRPCResponse& answer);

    // The tools of a "tools/list" answer, in the server's order; empty for an error answer or
    // a result of another shape.
    static std::vector<MCPToolDefinition> tools(const JSONRPCResponse& answer);

    // The answer to a request from the server: this client serves no methods.
    static std::string methodNotFound(const nlohmann::json& id);
};

}  // namespace tavlen
