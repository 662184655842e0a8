/*
 * Builds the desktop used when none is present. Each chooser throws ObsidianError unavailable
 * naming its operation and never answers none, and `openUrl` discards the URL.
 */
#include "clients/ObsidianDesktop.h"

#include "clients/ObsidianError.h"

namespace tavlen {

ObsidianDesktop ObsidianDesktop::unavailable() {
    return ObsidianDesktop{
        []() -> std::optional<std::filesystem::path> { throw ObsidianError::unavailable("Choosing the vault folder"); },
        [](const std::filesystem::path&) -> std::optional<std::filesystem::path> {
            throw ObsidianError::unavailable("Choosing a note");
        },
        [](const std::string&) {},
    };
}

}  // namespace tavlen
