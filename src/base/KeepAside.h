#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavlen {

// Moves a file out of the way before it would be overwritten, so that the user's data is
// never silently replaced: "<name>.<label>-<n>" beside it, never over an earlier one.
// Says on standard error that the file `why` and where it went. Returns the new path, or
// none when nothing was moved (no file there, or it could not be moved). When `file` is a
// symbolic link, the file it leads to is moved, beside itself, and the link stays, as
// ReplacedFile writes through it; a dangling link or a circle of links moves nothing.
std::optional<std::filesystem::path> keepFileAside(const std::filesystem::path& file, std::string_view label,
                                                   std::string_view why);

// Writes `content`, a version of `file` that is not to be kept in it, beside it as
// "<name>.<label>-<n>" (beside the file a link leads to), never over an earlier one, and
// only its owner may read it (the preferences hold a key). The file itself stays, so that a
// reader never finds it missing. Says on standard error that the version `why` and where
// it went; none when it could not be written.
std::optional<std::filesystem::path> keepCopyAside(const std::filesystem::path& file, std::string_view content,
                                                   std::string_view label, std::string_view why);

// A file that could not be read: "<name>.unreadable-<n>".
std::optional<std::filesystem::path> keepUnreadableFileAside(const std::filesystem::path& file);

}  // namespace tavlen
