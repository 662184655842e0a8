#pragma once

#include "clients/openai/AgentMessage.h"

#include <string>
#include <utility>

namespace tavlen::testing {

// A message of the chat: `content` said by `role`.
inline AgentMessage said(std::string role, std::string content) {
    AgentMessage message;
    message.role = std::move(role);
    message.content = std::move(content);
    return message;
}

}  // namespace tavlen::testing
