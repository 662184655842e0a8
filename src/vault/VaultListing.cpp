/*
 * Lists a vault folder's tree as flat entries in depth-first order. `list` resolves the start
 * inside the vault, then `Walk` recurses from depth 0 and reads each folder through
 * `sortedEntries`. Each entry is pushed before the entries of the folder it names, so a folder's
 * children come right after it. `Options` decides which extensions are listed and whether a linked
 * folder counts as a folder.
 */
#include "vault/VaultListing.h"

#include "base/UnicodeText.h"
#include "base/VaultPath.h"
#include "base/VaultWalk.h"

#include <algorithm>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

// Keeps the composed name next to the entry, so each name is composed once rather than at every
// comparison.
struct Listed {
    std::string sortKey;  // the name in canonical composition
    fs::directory_entry entry;
};

// The visible entries of `folder` in name order; none when it cannot be read.
std::vector<Listed> sortedEntries(const fs::path& folder) {
    std::vector<Listed> entries;
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return entries;
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        if (error) break;
        if (VaultWalk::isHidden(listing->path())) continue;
        entries.push_back(Listed{UnicodeText::nfc(listing->path().filename().string()), *listing});
    }
    // Code point order of UTF-8 is byte order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Listed& a, const Listed& b) { return a.sortKey < b.sortKey; });
    return entries;
}

struct Walk {
    std::int64_t maxDepth;
    bool includeFiles;
    const VaultListing::Options& options;
    std::vector<VaultListing::Entry> entries;

    void folder(const fs::path& path, std::int64_t depth) {
        // With maxDepth 1, the start's entries sit at depth 0. A folder there gets entered false,
        // because 1 < 1 fails, and its call at depth 1 returns here at once.
        if (depth >= maxDepth) return;
        for (const auto& [sortKey, entry] : sortedEntries(path)) {
            auto name = entry.path().filename().string();
            std::error_code error;
            // is_directory follows links, so a link to a folder counts as a folder unless
            // `asFiles` turns it into a file for the extension check.
            const bool linked = entry.is_symlink(error);
            bool isFolder = entry.is_directory(error);
            if (linked && options.linkedFolders == VaultListing::LinkedFolders::asFiles) isFolder = false;
            if (isFolder) {
                // For an unlinked folder, this is the same test the recursive call makes at its
                // start, so `entered` tells exactly whether entries follow.
                const bool entered = !linked && depth + 1 < maxDepth;
                entries.push_back(VaultListing::Entry{depth, std::move(name), true, entered});
                if (!linked) folder(entry.path(), depth + 1);
            } else if (includeFiles && listsFile(entry.path())) {
                entries.push_back(VaultListing::Entry{depth, std::move(name), false, false});
            }
        }
    }

    // Compares the whole extension, dot and case included, so "Plan.MD" does not match ".md".
    bool listsFile(const fs::path& path) const {
        const auto& extensions = options.fileExtensions;
        return std::find(extensions.begin(), extensions.end(), path.extension().string()) != extensions.end();
    }
};

}  // namespace

VaultListing::Options VaultListing::assistantTree() {
    return Options{{".md"}, LinkedFolders::asFiles};
}

VaultListing::Options VaultListing::serverTree() {
    return Options{{".md", ".canvas"}, LinkedFolders::shownNotEntered};
}

std::optional<std::vector<VaultListing::Entry>> VaultListing::list(const fs::path& vault, std::string_view start,
                                                                   std::int64_t maxDepth, bool includeFiles,
                                                                   const Options& options) {
    const auto root = VaultPath::resolveNoEscape(vault, start, /*allowVaultItself=*/true);
    std::error_code error;
    // exists() with an error code also reports false when the status cannot be read, which gives
    // none as well.
    if (!root || !fs::exists(*root, error)) return std::nullopt;
    Walk walk{maxDepth, includeFiles, options, {}};
    walk.folder(*root, 0);
    return std::move(walk.entries);
}

}  // namespace tavlen
