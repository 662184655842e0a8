#pragma once

#include "protocol/JSONRPCError.h"
#include "protocol/JSONValue.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tavlen {

// One JSON-RPC answer: a result or an error for the request of the same id. The server
// writes its answers with it, and the MCP client reads the answers of a server.
struct JSONRPCResponse {
    std::string jsonrpc = "2.0";
    std::optional<JSONValue> id;        // none for an absent or null id
    std::optional<JSONValue> result;    // none for an absent or null result
    std::optional<JSONRPCError> error;  // none for an absent or null error
    // The result as compact JSON text, written in its place: for a large result written
    // once from its parts (the list of the server's tools), never held as values. Only
    // the server sets it; decode reads a result into `result`.
    std::optional<std::string> resultText;

    static JSONRPCResponse success(std::optional<JSONValue> id, JSONValue result);
    static JSONRPCResponse successText(std::optional<JSONValue> id, std::string resultText);
    static JSONRPCResponse failure(std::optional<JSONValue> id, std::int64_t code, std::string message);

    // None when the line is no answer to a request of the client, whose ids are integers:
    // no object, "jsonrpc" not a text, an id that is not an integer, or an error object
    // without an integer code and a text message.
    static std::optional<JSONRPCResponse> decode(const nlohmann::json& json);

    // The answer as one line, without its "\n", texts that are not UTF-8 mended: "jsonrpc"
    // always, then "id", "result" and "error" when present. The id is null only when it
    // holds null: the answer to a line that could not be read as a request. Given `idText`,
    // the id is written as that text instead of its value: the id as the peer wrote it,
    // where a value read from it would come back in another form (10^30 as 1e+30).
    std::string line(const std::optional<std::string>& idText = std::nullopt) const;

    bool operator==(const JSONRPCResponse&) const = default;
};

}  // namespace tavlen
