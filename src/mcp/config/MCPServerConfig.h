#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// Where an MCP server finds the note vault, the task file and its own session file.
struct MCPServerConfig {
    std::optional<std::string> vaultPath;  // absolute; may be present and empty
    std::string tasksPath;                 // AppPaths::tasksFile()
    std::string sessionRecordsPath;        // AppPaths::sessionRecordsFile()

    // The vault tools are offered only with a vault path that is not empty.
    bool hasVault() const { return vaultPath && !vaultPath->empty(); }

    // The configuration of a command line (program path first). The vault is the value of
    // the last "--vault-path" pair; without one, or when it is empty, the vault path of the
    // preferences. A relative vault is taken from the current folder. Writes the vault it
    // found, or a warning, to standard error. Never fails and never writes the preferences.
    static MCPServerConfig parse(const std::vector<std::string>& arguments);

    // The value of the last "--vault-path" pair of a command line (program path first).
    static std::optional<std::string> vaultPathArgument(const std::vector<std::string>& arguments);
};

}  // namespace tavlen
