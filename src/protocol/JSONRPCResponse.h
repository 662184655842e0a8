#pragma once

#include "protocol/JSONRPCError.h"
#include "protocol/JSONValue.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tavlen {

// One answer line of an MCP server, as far as the client reads it.
struct JSONRPCResponse {
    std::string jsonrpc;
    std::optional<std::int64_t> id;  // none for an absent or null id
    std::optional<JSONValue> result;  // none for an absent or null result
    std::optional<JSONRPCError> error;  // none for an absent or null error

    // None when the line is no answer: no object, "jsonrpc" not a text, an id that is not
    // an integer, or an error object without an integer code and a text message.
    static std::optional<JSONRPCResponse> decode(const nlohmann::json& json);

    bool operator==(const JSONRPCResponse&) const = default;
};

}  // namespace tavlen
