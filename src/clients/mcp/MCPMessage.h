#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace tavlen {

// One message of a conversation sent to an MCP server.
struct MCPMessage {
    std::string role;
    std::string content;

    bool operator==(const MCPMessage&) const = default;
};

void to_json(nlohmann::json& json, const MCPMessage& message);
void from_json(const nlohmann::json& json, MCPMessage& message);

}  // namespace tavlen
