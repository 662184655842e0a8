#pragma once

#include "clients/openai/ToolCall.h"
#include "model/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// The model's reply to one request.
struct AgentResponse {
    std::optional<std::string> content = std::nullopt;
    // Absent when the reply named no calls; an empty list when it named an empty one.
    std::optional<std::vector<ToolCall>> toolCalls = std::nullopt;
    std::string role;  // as the service sent it

    bool operator==(const AgentResponse&) const = default;

    Json toJson() const;
    static AgentResponse fromJson(const Json& json);
};

}  // namespace tavlen
