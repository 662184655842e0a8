#pragma once

#include "tools/AITool.h"

namespace tavlen {

// "present_choices": offered to the model with the other tools so that it can ask the
// user to choose; the conversation shows the choices itself, so a call never runs here.
class PresentChoicesTool : public AITool {
public:
    PresentChoicesTool();

    const ToolDefinition& definition() const override { return definition_; }
    // Always throws ToolError::executionFailed.
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
};

}  // namespace tavlen
