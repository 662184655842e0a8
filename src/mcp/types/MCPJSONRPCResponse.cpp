/*
 * Builds responses that hold exactly one of result or error, and writes them with ordered_json, so
 * the members come out in the order they are set: jsonrpc, id, result, error.
 */
#include "mcp/types/MCPJSONRPCResponse.h"

namespace tavlen {

MCPJSONRPCResponse MCPJSONRPCResponse::success(std::optional<JSONValue> id, JSONValue result) {
    return MCPJSONRPCResponse{"2.0", std::move(id), std::move(result), std::nullopt};
}

MCPJSONRPCResponse MCPJSONRPCResponse::failure(std::optional<JSONValue> id, int code, std::string message) {
    return MCPJSONRPCResponse{"2.0", std::move(id), std::nullopt, JSONRPCError{code, std::move(message)}};
}

nlohmann::ordered_json MCPJSONRPCResponse::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["jsonrpc"] = jsonrpc;
    // An absent id leaves the member out entirely.
    if (id) json["id"] = id->toJson();
    if (result) json["result"] = result->toJson();
    if (error) json["error"] = error->toJson();
    return json;
}

}  // namespace tavlen
