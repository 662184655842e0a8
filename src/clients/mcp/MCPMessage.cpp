/*
 * Maps a conversation message to and from a JSON object with the keys "role" and "content", both
 * required when reading.
 */
#include "clients/mcp/MCPMessage.h"

#include <nlohmann/json.hpp>

namespace tavlen {

void to_json(nlohmann::json& json, const MCPMessage& message) {
    json = {{"role", message.role}, {"content", message.content}};
}

void from_json(const nlohmann::json& json, MCPMessage& message) {
    json.at("role").get_to(message.role);
    json.at("content").get_to(message.content);
}

}  // namespace tavlen
