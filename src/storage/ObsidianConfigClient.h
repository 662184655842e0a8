#pragma once

#include <functional>
#include <string>

namespace tavlen {

// The vault folder setting for code outside the task list: always the value in force,
// whoever changed it last. Synchronous, never failing, callable from any thread.
struct ObsidianConfigClient {
    using Value = ObsidianConfigClient;

    // The vault folder's path; empty while none is chosen.
    std::function<std::string()> getVaultPath;

    static ObsidianConfigClient liveValue();
    static ObsidianConfigClient testValue();
};

}  // namespace tavlen
