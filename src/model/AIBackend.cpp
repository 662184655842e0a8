/*
 * Maps AIBackend values to shown labels and stored texts, and parses stored texts back.
 */
#include "model/AIBackend.h"

namespace tavlen {

std::string displayName(AIBackend backend) {
    // Any value other than mcp is shown as OpenAI.
    return backend == AIBackend::mcp ? "MCP (Claude Code)" : "OpenAI";
}

std::string RawText<AIBackend>::raw(AIBackend backend) { return backend == AIBackend::mcp ? "mcp" : "openai"; }

std::optional<AIBackend> RawText<AIBackend>::fromRaw(std::string_view text) {
    // fromRaw tries each backend's raw text in turn, so raw and fromRaw always agree.
    for (const auto backend : allAIBackends) {
        if (raw(backend) == text) return backend;
    }
    return std::nullopt;
}

}  // namespace tavlen
