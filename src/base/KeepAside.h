#pragma once

#include <filesystem>
#include <optional>

namespace tavlen {

// Moves a file that could not be read out of the way before it would be overwritten, so
// that the user's data is never silently replaced: "<name>.unreadable-<n>" beside it.
// Says so on standard error. Returns the new path, or none when nothing was moved.
std::optional<std::filesystem::path> keepUnreadableFileAside(const std::filesystem::path& file);

}  // namespace tavlen
