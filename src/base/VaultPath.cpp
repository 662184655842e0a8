#include "base/VaultPath.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tavlen {
namespace {

// The segments of `relative` with "." and empty ones dropped and ".." applied; none when
// ".." climbs above the start.
std::optional<std::vector<std::string_view>> normalisedSegments(std::string_view relative) {
    std::vector<std::string_view> segments;
    while (!relative.empty()) {
        const auto slash = relative.find('/');
        const auto segment = relative.substr(0, slash);
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (segments.empty()) return std::nullopt;
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    return segments;
}

// The vault as text without a trailing slash ("/" stays "/").
std::string vaultText(const std::filesystem::path& vault) {
    std::string text = vault.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string joined(std::string base, std::string_view segment) {
    if (base.empty() || base.back() != '/') base += '/';
    base += segment;
    return base;
}

std::optional<std::string> realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

bool sameFolder(const std::string& path, dev_t device, ino_t inode) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

// The real path of the vault folder. A server asks for the same vault on every call, and
// realpath reads every segment of it as a link, so the last answer is kept per thread and
// used while both the vault text and that real path still lead to the same folder: two
// stats instead of a readlink per segment. A folder that was moved, replaced or linked
// elsewhere since is resolved again, so the check below always walks the folder that the
// vault text leads to now. A vault text without links is its own real path: one stat.
std::optional<std::string> realVaultPath(const std::string& vault) {
    struct Known {
        std::string vault;
        std::string real;
        dev_t device = 0;
        ino_t inode = 0;
    };
    thread_local Known known;
    if (!known.real.empty() && known.vault == vault && sameFolder(vault, known.device, known.inode) &&
        (known.real == vault || sameFolder(known.real, known.device, known.inode))) {
        return known.real;
    }
    auto real = realPath(vault);
    struct stat info {};
    if (!real || ::stat(real->c_str(), &info) != 0) return std::nullopt;
    known = Known{vault, *real, info.st_dev, info.st_ino};
    return real;
}

}  // namespace

std::optional<std::filesystem::path> VaultPath::resolve(const std::filesystem::path& vault, std::string_view relative,
                                                        bool allowVaultItself) {
    if (vault.empty() || !vault.is_absolute()) return std::nullopt;
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    if (!relative.empty() && relative.front() == '/') return std::nullopt;
    const auto segments = normalisedSegments(relative);
    if (!segments) return std::nullopt;
    if (segments->empty() && !allowVaultItself) return std::nullopt;
    std::string text = vaultText(vault);
    for (const auto segment : *segments) text = joined(std::move(text), segment);
    return std::filesystem::path(std::move(text));
}

std::optional<std::string> VaultPath::relativeInside(const std::filesystem::path& vault,
                                                     const std::filesystem::path& absolute) {
    if (!vault.is_absolute() || !absolute.is_absolute()) return std::nullopt;
    const auto base = vault.lexically_normal();
    const auto target = absolute.lexically_normal();
    auto baseAt = base.begin();
    auto targetAt = target.begin();
    // A trailing slash leaves an empty last element; it names no segment.
    for (; baseAt != base.end() && !baseAt->empty(); ++baseAt, ++targetAt) {
        if (targetAt == target.end() || *targetAt != *baseAt) return std::nullopt;
    }
    std::string rest;
    for (; targetAt != target.end(); ++targetAt) {
        if (targetAt->empty()) continue;
        if (!rest.empty()) rest += '/';
        rest += targetAt->string();
    }
    return rest;
}

std::optional<std::system_error> VaultPath::vaultFolderError(const std::filesystem::path& vault) {
    struct stat info {};
    int error = 0;
    if (::stat(vault.c_str(), &info) != 0) {
        error = errno;
    } else if (!S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
    }
    if (error == 0) return std::nullopt;
    return std::system_error(error, std::generic_category(), "cannot open the vault folder " + vault.string());
}

std::optional<std::filesystem::path> VaultPath::resolveNoEscape(const std::filesystem::path& vault,
                                                                std::string_view relative, bool allowVaultItself) {
    auto resolved = resolve(vault, relative, allowVaultItself);
    if (!resolved) return std::nullopt;
    const auto realVault = realVaultPath(vaultText(vault));
    if (!realVault) return std::nullopt;
    const auto segments = normalisedSegments(relative);
    // Walks the existing part one segment at a time, following each link to where it really leads.
    std::string current = *realVault;
    for (const auto segment : *segments) {
        const auto next = joined(current, segment);
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) break;  // the rest does not exist yet
            return std::nullopt;
        }
        if (S_ISLNK(info.st_mode)) {
            const auto target = realPath(next);
            if (!target || !relativeInside(*realVault, *target)) return std::nullopt;
            current = *target;
        } else {
            current = next;
        }
    }
    return resolved;
}

}  // namespace tavlen
