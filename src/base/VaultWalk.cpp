/*
 * Walks a vault recursively with std::filesystem, handing each visible entry and its
 * vault-relative path to a callback; confinedEntries wraps visibleEntries and drops links that
 * VaultPath::resolveNoEscape rejects.
 */
#include "base/VaultWalk.h"

#include "base/VaultPath.h"

#include <sys/stat.h>

namespace tavlen {

namespace fs = std::filesystem;

bool VaultWalk::isHidden(const fs::path& path) {
    const auto name = path.filename().string();
    // An empty filename, as for a path ending in a slash, counts as visible.
    return !name.empty() && name.front() == '.';
}

std::optional<Date> VaultWalk::modificationDate(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Date::fromUnix(static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

bool VaultWalk::visibleEntries(const fs::path& vault,
                               const std::function<bool(const fs::directory_entry&, const std::string&)>& visit) {
    if (!vault.is_absolute()) return false;
    std::error_code error;
    fs::recursive_directory_iterator entries(vault, fs::directory_options::skip_permission_denied, error);
    if (error) return false;
    std::string prefix = vault.string();
    // A vault "/v" gives the prefix "/v/", so "/v/a/b.md" is passed as "a/b.md".
    if (prefix.back() != '/') prefix += '/';
    while (entries != fs::recursive_directory_iterator()) {
        const fs::directory_entry& entry = *entries;
        if (isHidden(entry.path())) {
            // The hidden entry is not visited and a hidden folder's contents are skipped.
            entries.disable_recursion_pending();
        } else {
            // Entries are named by appending to the vault path, so only its leading copy goes.
            const std::string full = entry.path().string();
            const std::string relative = full.starts_with(prefix) ? full.substr(prefix.size()) : full;
            if (!visit(entry, relative)) break;
        }
        entries.increment(error);
        if (error) break;
    }
    // True also when visit stopped the walk or an increment failed.
    return true;
}

bool VaultWalk::confinedEntries(const fs::path& vault,
                                const std::function<bool(const fs::directory_entry&, const std::string&)>& visit) {
    return visibleEntries(vault, [&](const fs::directory_entry& entry, const std::string& relative) {
        std::error_code error;
        // Returning true passes over the escaping link without ending the walk.
        if (entry.is_symlink(error) && !VaultPath::resolveNoEscape(vault, relative)) return true;
        return visit(entry, relative);
    });
}

}  // namespace tavlen
