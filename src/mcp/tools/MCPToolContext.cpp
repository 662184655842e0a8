#include "mcp/tools/MCPToolContext.h"

#include "base/Dependencies.h"
#include "base/StandardDependencies.h"

namespace tavlen {

MCPToolContext MCPToolContext::current(const MCPServerConfig& config) {
    return MCPToolContext{config.vaultPath,
                          MCPFileTaskStorage(config.tasksPath),
                          MCPFileSessionStorage(config.sessionRecordsPath),
                          dependency<NowKey>(),
                          dependency<CalendarKey>(),
                          dependency<UuidKey>()};
}

}  // namespace tavlen
