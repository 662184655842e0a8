#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tavlen {

// What an MCP server declared in its handshake, as far as the client cares.
struct MCPServerCapabilities {
    struct ToolCapabilities {
        std::optional<bool> listChanged;

        bool operator==(const ToolCapabilities&) const = default;
    };

    std::optional<ToolCapabilities> tools;  // none when the server declared no tools

    bool operator==(const MCPServerCapabilities&) const = default;
};

void to_json(nlohmann::json& json, const MCPServerCapabilities::ToolCapabilities& tools);
void from_json(const nlohmann::json& json, MCPServerCapabilities::ToolCapabilities& tools);
void to_json(nlohmann::json& json, const MCPServerCapabilities& capabilities);
void from_json(const nlohmann::json& json, MCPServerCapabilities& capabilities);

}  // namespace tavlen
