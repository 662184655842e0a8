#pragma once

#include "clients/ObsidianClient.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "edit_obsidian_note": replaces, appends to or prepends to an existing note.
class EditObsidianNoteTool : public AITool {
public:
    EditObsidianNoteTool(ObsidianClient obsidianClient, std::function<std::string()> getVaultPath);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    ObsidianClient obsidianClient_;
    std::function<std::string()> getVaultPath_;
};

}  // namespace tavlen
