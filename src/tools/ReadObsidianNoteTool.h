#pragma once

#include "clients/ObsidianClient.h"
#include "storage/ObsidianConfigClient.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "read_obsidian_note": the text of a note found by name or path, cut to a maximum length.
class ReadObsidianNoteTool : public AITool {
public:
    ReadObsidianNoteTool(ObsidianClient obsidianClient, std::function<std::string()> getVaultPath);
    ReadObsidianNoteTool(ObsidianClient obsidianClient, const ObsidianConfigClient& obsidianConfigClient)
        : ReadObsidianNoteTool(std::move(obsidianClient), obsidianConfigClient.getVaultPath) {}

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

    static constexpr std::int64_t defaultMaxLength = 10000;

private:
    ToolDefinition definition_;
    ObsidianClient obsidianClient_;
    std::function<std::string()> getVaultPath_;
};

}  // namespace tavlen
