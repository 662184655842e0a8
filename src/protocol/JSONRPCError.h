#pragma once

#include <cstdint>
#include <string>

namespace tavlen {

// The error member of a JSON-RPC answer: written by the server, read by the client, which
// only ever shows the message.
struct JSONRPCError {
    static constexpr int parseError = -32700;
    static constexpr int invalidRequest = -32600;
    static constexpr int methodNotFound = -32601;
    static constexpr int invalidParams = -32602;
    static constexpr int internalError = -32603;

    std::int64_t code = 0;
    std::string message;

    bool operator==(const JSONRPCError&) const = default;
};

}  // namespace tavlen
