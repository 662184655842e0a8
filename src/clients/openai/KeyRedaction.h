#pragma once

#include "clients/openai/AgentResponse.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlen {

// What the chat service sends back may repeat what it was sent: a proxy that echoes the
// request, an error message that quotes the Authorization header. Every text taken from
// the service passes here before it is shown, kept in the conversation or sent on, so
// that the key never reaches the chat, the output or a later request.
class KeyRedaction {
public:
    static constexpr std::string_view placeholder = "[hidden]";
    // Anything shorter is a stand-in that local services accept ("none", "local") or a
    // word ("Bearer auth"), no secret; hiding it would cut ordinary words out of the answers.
    static constexpr std::size_t shortestSecret = 8;

    // `text` with the key, and the token after every "Bearer" (any case), replaced by the
    // placeholder.
    static std::string redacted(std::string_view text, std::string_view apiKey);
    // The reply with its text and its calls' argument texts redacted.
    static AgentResponse redacted(AgentResponse reply, std::string_view apiKey);
};

}  // namespace tavlen
