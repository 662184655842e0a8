#pragma once

#include "base/Uuid.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "create_canvas": a new canvas of text and file cards; cards without a position fill rows
// of three.
class CreateCanvasTool : public AITool {
public:
    CreateCanvasTool(std::function<std::string()> getVaultPath, std::function<Uuid()> makeUuid);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    std::function<std::string()> getVaultPath_;
    std::function<Uuid()> makeUuid_;
};

}  // namespace tavlen
