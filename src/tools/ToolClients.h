#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "base/Uuid.h"
#include "clients/ObsidianClient.h"
#include "clients/git/GitClient.h"
#include "storage/ObsidianConfigClient.h"
#include "storage/SessionRecordStorage.h"
#include "storage/TaskStorageClient.h"

#include <functional>

namespace tavlen {

// The client operations the tools are built with. The tools keep what they were given:
// later changes of the dependency container do not reach them.
struct ToolClients {
    TaskStorageClient taskStorage;
    SessionRecordStorage sessionRecordStorage;
    ObsidianConfigClient obsidianConfig;
    GitClient git;
    ObsidianClient obsidian;
    std::function<Date()> now;
    std::function<LocalCalendar()> calendar;
    std::function<Uuid()> makeUuid;

    // The current values of the dependency container.
    static ToolClients current();
};

}  // namespace tavlen
