#pragma once

#include "base/LocalCalendar.h"
#include "clients/git/GitClient.h"
#include "tools/AITool.h"

#include <functional>

namespace tavlen {

// "get_git_commits": the commits of a period from one or every configured repository,
// grouped by day, newest first.
class GetGitCommitsTool : public AITool {
public:
    GetGitCommitsTool(GitClient gitClient, std::function<Date()> now, std::function<LocalCalendar()> calendar);

    const ToolDefinition& definition() const override { return definition_; }
    // Stops the git run under way once `stop` is requested.
    std::string execute(const std::string& arguments, std::stop_token stop) const override;

private:
    ToolDefinition definition_;
    GitClient gitClient_;
    std::function<Date()> now_;
    std::function<LocalCalendar()> calendar_;
};

}  // namespace tavlen
