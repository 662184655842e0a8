#pragma once

#include "protocol/ToolDefinition.h"

#include <stop_token>
#include <string>

namespace tavlen {

// One tool the assistant's model may call. A tool holds no mutable state, only its
// definition and the client operations it was built with, so one value serves any number
// of calls at the same time, from any thread.
class AITool {
public:
    virtual ~AITool() = default;

    // Built once, with the tool.
    virtual const ToolDefinition& definition() const = 0;
    // Takes the JSON text of the argument object the model wrote and answers the result
    // text (Japanese Markdown). Blocks while it works; throws ToolError, the JSON reader's
    // JsonError, or a client's error where the tool passes it on. A call may be given up
    // (the quit, the call's time limit): once `stop` is requested, a tool that waits on
    // another program (git, a file another program holds) ends that wait and answers as
    // when the wait fails. The others run to their end, which is soon.
    virtual std::string execute(const std::string& arguments, std::stop_token stop) const = 0;
};

}  // namespace tavlen
