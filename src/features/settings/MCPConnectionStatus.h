#pragma once

#include <string>

namespace tavlen {

// The outcome of the last MCP connection test.
struct MCPConnectionStatus {
    enum class Kind { disconnected, connecting, connected, error };

    Kind kind = Kind::disconnected;
    std::string errorText;  // why the test failed; empty but for `error`

    static MCPConnectionStatus disconnected() { return {}; }
    static MCPConnectionStatus connecting() { return {Kind::connecting, {}}; }
    static MCPConnectionStatus connected() { return {Kind::connected, {}}; }
    static MCPConnectionStatus error(std::string text) { return {Kind::error, std::move(text)}; }

    bool operator==(const MCPConnectionStatus&) const = default;
};

}  // namespace tavlen
