#pragma once

#include <optional>
#include <string>

namespace tavlen {

// The vault-relative path of the canvas a client names: the name (".canvas" added unless
// it ends so) when a file is there, else the newest canvas file whose path ends with it at a
// folder boundary, else the newest of its file name anywhere, outside hidden folders
// (NoteFinder::serverCanvas). None when nothing matches or the name leaves the vault.
std::optional<std::string> mcpFindCanvas(const std::string& vaultPath, const std::string& name);

}  // namespace tavlen
