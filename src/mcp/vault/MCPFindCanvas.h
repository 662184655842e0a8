#pragma once

#include "vault/NoteFinder.h"

#include <optional>
#include <string>

namespace tavlen {

// The vault-relative path of the canvas a client names, with its file: the name (".canvas"
// added unless it ends so) when a file is there, else the newest canvas file whose path
// ends with it at a folder boundary, else the newest of its file name anywhere, outside
// hidden folders (NoteFinder::serverCanvas). None when nothing matches or the name leaves
// the vault.
std::optional<NoteFinder::Found> mcpFindCanvas(const std::string& vaultPath, const std::string& name);

}  // namespace tavlen
