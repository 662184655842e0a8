#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "base/Uuid.h"
#include "mcp/config/MCPServerConfig.h"
#include "mcp/storage/MCPFileSessionStorage.h"
#include "mcp/storage/MCPFileTaskStorage.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace tavlen {

// What the server's tools work with: the files of the configuration, and the wall clock,
// the user's calendar and new identifiers, which the tools read only from here so that
// tests can fix them.
struct MCPToolContext {
    std::optional<std::string> vaultPath;  // may be present and empty
    MCPFileTaskStorage taskStorage;
    MCPFileSessionStorage sessionStorage;
    std::function<Date()> now;
    std::function<LocalCalendar()> calendar;
    std::function<Uuid()> makeUuid;

    // The vault path, "" when there is none.
    std::string vault() const { return vaultPath.value_or(""); }

    // The files of `config` with the current values of the dependency container: the live
    // ones in `tavlen --mcp` and on the application's socket threads, which install none.
    // Waits for the files' locks end once `stop` is requested.
    static MCPToolContext current(const MCPServerConfig& config, std::stop_token stop = {});
};

}  // namespace tavlen
