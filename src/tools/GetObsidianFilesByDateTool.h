/*
 * Declares the tool. Its definition is built once in the constructor, and execute reads files
 * through the held client. The vault path, the clock and the calendar are functions called on each
 * execute, so a changed vault setting is seen without rebuilding the tool.
 */
#pragma once

#include "base/LocalCalendar.h"
#include "clients/ObsidianClient.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "get_obsidian_files_by_date": the notes and canvases changed on a day, with their text.
class GetObsidianFilesByDateTool : public AITool {
public:
    GetObsidianFilesByDateTool(ObsidianClient obsidianClient, std::function<std::string()> getVaultPath,
                               std::function<Date()> now, std::function<LocalCalendar()> calendar);

    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    ObsidianClient obsidianClient_;
    std::function<std::string()> getVaultPath_;
    std::function<Date()> now_;
    std::function<LocalCalendar()> calendar_;
};

}  // namespace tavlen
