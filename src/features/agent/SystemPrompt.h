#pragma once

#include "features/agent/TemporalContext.h"

#include <string>

namespace tavlen {

// The instruction that opens every request to the chat service: the assistant's role, the
// date context of the query, the tools and how to use them. Only the date block changes.
std::string buildSystemPrompt(const TemporalContext& temporalContext);

}  // namespace tavlen
