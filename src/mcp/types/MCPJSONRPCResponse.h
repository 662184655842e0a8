#pragma once

#include "protocol/JSONRPCError.h"
#include "protocol/JSONValue.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tavlen {

// One JSON-RPC response: a result or an error for the request of the same id.
struct MCPJSONRPCResponse {
    std::string jsonrpc = "2.0";
    std::optional<JSONValue> id;
    std::optional<JSONValue> result;
    std::optional<JSONRPCError> error;

    static MCPJSONRPCResponse success(std::optional<JSONValue> id, JSONValue result);
    static MCPJSONRPCResponse failure(std::optional<JSONValue> id, int code, std::string message);

    // "jsonrpc" always, then "id", "result" and "error" when present. The id is null only
    // when it holds null: the answer to a line that could not be read as a request.
    nlohmann::ordered_json toJson() const;
};

}  // namespace tavlen
