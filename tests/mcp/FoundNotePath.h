#pragma once

#include "vault/NoteFinder.h"

#include <optional>
#include <string>

namespace tavlen::testing {

// The vault-relative path of a note found.
inline std::optional<std::string> relativeOf(const std::optional<NoteFinder::Found>& found) {
    if (!found) return std::nullopt;
    return found->relative;
}

}  // namespace tavlen::testing
