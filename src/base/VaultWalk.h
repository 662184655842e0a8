#pragma once

#include "base/Date.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavlen {

// Walks the visible entries below a vault folder, depth first, each folder in listing
// order. Hidden entries (a name starting with ".") are skipped and hidden folders not
// entered; links to folders are listed but not followed, so a link loop cannot make the
// walk endless. Each entry comes with its path relative to the vault.
class VaultWalk {
public:
    // `visit` returns false to stop the walk. False when the vault cannot be walked at
    // all, also for a relative vault path, which would walk whatever the working folder is.
    static bool visibleEntries(
        const std::filesystem::path& vault,
        const std::function<bool(const std::filesystem::directory_entry& entry, const std::string& relative)>& visit);

    // Like visibleEntries, and links that lead out of the vault (or nowhere) are passed over,
    // so a walk that reads or names what it meets never reaches outside the vault.
    static bool confinedEntries(
        const std::filesystem::path& vault,
        const std::function<bool(const std::filesystem::directory_entry& entry, const std::string& relative)>& visit);

    static bool isHidden(const std::filesystem::path& path);
    // When the entry's content last changed (a link's target's); none when it cannot be read.
    static std::optional<Date> modificationDate(const std::filesystem::path& path);
};

}  // namespace tavlen
