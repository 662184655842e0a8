/*
 * The error member of a JSON-RPC response: a code and a message, with the five standard JSON-RPC
 * error codes as constants.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tavlen {

// The error member of a JSON-RPC response.
struct MCPJSONRPCError {
    static constexpr int parseError = -32700;
    static constexpr int invalidRequest = -32600;
    static constexpr int methodNotFound = -32601;
    static constexpr int invalidParams = -32602;
    static constexpr int internalError = -32603;

    int code = 0;
    std::string message;

    bool operator==(const MCPJSONRPCError&) const = default;

    // The ordered json type keeps "code" before "message" in the written object.
    nlohmann::ordered_json toJson() const { return {{"code", code}, {"message", message}}; }
};

}  // namespace tavlen
