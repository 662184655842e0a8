/*
 * Builds a tool context from the configured paths. Both storages carry the stop token, and the
 * clock, calendar and identifier source are whatever the dependency container holds when current
 * is called.
 */
#include "mcp/tools/MCPToolContext.h"

#include "base/Dependencies.h"
#include "base/StandardDependencies.h"

namespace tavlen {

MCPToolContext MCPToolContext::current(const MCPServerConfig& config, std::stop_token stop) {
    return MCPToolContext{config.vaultPath,
                          MCPFileTaskStorage(config.tasksPath, stop),
                          MCPFileSessionStorage(config.sessionRecordsPath, stop),
                          dependency<NowKey>(),
                          dependency<CalendarKey>(),
                          dependency<UuidKey>()};
}

}  // namespace tavlen
