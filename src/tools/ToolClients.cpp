/*
 * Gathers the tools' clients by reading each dependency once; the returned struct keeps those
 * values whatever the container later holds.
 */
#include "tools/ToolClients.h"

#include "base/Dependencies.h"
#include "base/StandardDependencies.h"

namespace tavlen {

ToolClients ToolClients::current() {
    return {dependency<TaskStorageClient>(),    dependency<SessionRecordStorage>(),
            dependency<ObsidianConfigClient>(), dependency<GitClient>(),
            dependency<ObsidianClient>(),       dependency<NowKey>(),
            dependency<CalendarKey>(),          dependency<UuidKey>()};
}

}  // namespace tavlen
