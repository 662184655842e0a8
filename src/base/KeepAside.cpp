/*
 * Moves or copies a file's content beside the file a write would replace, under the first free
 * name "<target>.<label>-<n>" with n from 1 to 999, and reports each outcome on standard error.
 * keepFileAside renames the file without replacing anything, keepCopyAside writes new content into
 * a file created exclusively, and keepUnreadableFileAside is keepFileAside with a fixed label and
 * reason.
 */
#include "base/KeepAside.h"

#include "base/AtomicFile.h"
#include "base/RenameNoReplace.h"
#include "base/ReplacedFile.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>

namespace tavlen {
namespace {

// "<target>.<label>-<n>", the n-th free name.
std::filesystem::path asideName(const std::filesystem::path& target, std::string_view label, int n) {
    // The suffix is appended to the whole path, so the name stays in the target's folder:
    // "notes.json" with label "unreadable" and n 2 gives "notes.json.unreadable-2".
    auto aside = target;
    aside += ".";
    aside += std::string(label);
    aside += "-";
    aside += std::to_string(n);
    return aside;
}

}  // namespace

std::optional<std::filesystem::path> keepFileAside(const std::filesystem::path& file, std::string_view label,
                                                   std::string_view why) {
    // Copied into a std::string because %s needs a terminated string, which a string_view does not
    // promise.
    const std::string reason(why);
    // The file a write would replace: behind a link, its target, and the link stays.
    std::filesystem::path target;
    try {
        target = ReplacedFile::target(file);
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "tavlen: %s %s and could not be kept aside: %s\n", file.c_str(), reason.c_str(),
                     error.what());
        return std::nullopt;
    }
    std::error_code error;
    // An error reading the status counts as no file, and nothing is moved.
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, error))) return std::nullopt;
    for (int n = 1; n < 1000; ++n) {
        const auto aside = asideName(target, label, n);
        // Never over an earlier kept file.
        const int failure = renameNoReplace(target, aside);
        if (failure == 0) {
            std::fprintf(stderr, "tavlen: %s %s; it was kept as %s\n", file.c_str(), reason.c_str(), aside.c_str());
            return aside;
        }
        // Only EEXIST, a name already taken, tries the next number; any other failure ends the
        // search.
        if (failure != EEXIST) break;
    }
    std::fprintf(stderr, "tavlen: %s %s and could not be kept aside\n", file.c_str(), reason.c_str());
    return std::nullopt;
}

std::optional<std::filesystem::path> keepCopyAside(const std::filesystem::path& file, std::string_view content,
                                                   std::string_view label, std::string_view why) {
    const std::string reason(why);
    // Exceptions from resolving the target or writing are caught below, so this function reports
    // them instead of throwing.
    try {
        const auto target = ReplacedFile::target(file);
        for (int n = 1; n < 1000; ++n) {
            const auto aside = asideName(target, label, n);
            // A false result tries the next number.
            if (AtomicFile::createExclusive(aside, content,
                                            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)) {
                std::fprintf(stderr, "tavlen: a version of %s %s; it was kept as %s\n", file.c_str(), reason.c_str(),
                             aside.c_str());
                return aside;
            }
        }
        std::fprintf(stderr, "tavlen: a version of %s %s and could not be kept aside\n", file.c_str(), reason.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavlen: a version of %s %s and could not be kept aside: %s\n", file.c_str(),
                     reason.c_str(), error.what());
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> keepUnreadableFileAside(const std::filesystem::path& file) {
    return keepFileAside(file, "unreadable", "could not be read");
}

}  // namespace tavlen
