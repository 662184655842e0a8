/*
 * Builds each MCPError with its kind, a short text for callers and a description that becomes
 * what(). Only server errors, time-outs and ended connections carry text: the server's message,
 * the method, or the reason.
 */
#include "clients/mcp/MCPError.h"

#include <utility>

namespace tavlen {

MCPError::MCPError(Kind kind, std::string text, const std::string& description)
    : std::runtime_error(description), kind_(kind), text_(std::move(text)) {}

MCPError MCPError::serverError(std::string message) {
    // The server's own words are what the user needs; only an empty message gets ours.
    const std::string description = message.empty() ? "the MCP server answered with an error" : message;
    return MCPError(Kind::serverError, std::move(message), description);
}

MCPError MCPError::notConnected() { return MCPError(Kind::notConnected, "", "not connected to an MCP server"); }

MCPError MCPError::invalidResponse() {
    return MCPError(Kind::invalidResponse, "", "the MCP server's answer holds neither a result nor an error");
}

MCPError MCPError::encodingError() {
    return MCPError(Kind::encodingError, "", "a message for the MCP server is not valid UTF-8");
}

MCPError MCPError::timedOut(std::string_view method, std::chrono::milliseconds limit) {
    // Whole seconds are used when there is at least one, truncated: 30000 ms gives 30 s, 1500 ms
    // gives 1 s, and 500 ms gives 500 ms.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    const std::string span = seconds > 0 ? std::to_string(seconds) + " s" : std::to_string(limit.count()) + " ms";
    return MCPError(Kind::timedOut, std::string(method),
                    "the MCP server did not answer \"" + std::string(method) + "\" within " + span);
}

MCPError MCPError::connectionEnded(std::string reason) {
    // This is copied first because reason is moved into the text; a reference to reason would see
    // the moved-from string.
    const std::string description = reason;
    return MCPError(Kind::connectionEnded, std::move(reason), description);
}

MCPError MCPError::cancelled() { return MCPError(Kind::cancelled, "", "the call to the MCP server was cancelled"); }

}  // namespace tavlen
