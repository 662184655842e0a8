#pragma once

#include "vault/NoteFinder.h"

#include <optional>
#include <string>

namespace tavlen {

// The vault-relative path of the note a client names, with its file: the name (".md"
// added unless it ends so) when something exists there, else the newest note whose path
// ends with it at a folder boundary, else the newest note of its file name anywhere,
// outside hidden folders (NoteFinder::serverNote). None when nothing matches or the name
// leaves the vault.
std::optional<NoteFinder::Found> mcpFindNote(const std::string& vaultPath, const std::string& name);

}  // namespace tavlen
