#pragma once

#include "base/PreferenceCoding.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// What answers the assistant: the chat-completions service or an external MCP server.
enum class AIBackend { openAI, mcp };

// In the order the backend picker shows them.
inline constexpr std::array<AIBackend, 2> allAIBackends{AIBackend::openAI, AIBackend::mcp};

// "OpenAI", "MCP (Claude Code)".
std::string displayName(AIBackend backend);

template <>
struct RawText<AIBackend> {
    // "openai", "mcp".
    static std::string raw(AIBackend backend);
    // Only an exact match, letter case included.
    static std::optional<AIBackend> fromRaw(std::string_view text);
};

}  // namespace tavlen
