#pragma once

#include "tools/AITool.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace tavlen {

// "list_obsidian_structure": the folder tree of the vault, or of a folder in it, with its notes.
class ListObsidianStructureTool : public AITool {
public:
    explicit ListObsidianStructureTool(std::function<std::string()> getVaultPath);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    std::function<std::string()> getVaultPath_;
};

}  // namespace tavlen
