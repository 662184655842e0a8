/*
 * Lists a vault folder as an indented text tree. Each level reads its directory, drops hidden
 * entries, sorts by the NFC form of the names and writes one line per entry. It recurses into
 * folders that are not links, with a deeper indent, until maxDepth.
 */
#include "mcp/vault/MCPListDirectory.h"

#include "base/UnicodeText.h"
#include "base/VaultWalk.h"
#include "mcp/vault/MCPVault.h"

#include <algorithm>
#include <vector>

namespace tavlen {
namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string sortKey;  // the name in canonical composition
    fs::directory_entry entry;
};

}  // namespace

void mcpListDirectory(const fs::path& folder, const std::string& indent, std::int64_t depth, std::int64_t maxDepth,
                      bool includeFiles, std::string& result) {
    // With maxDepth 2, the top call lists depth 0, its folders list depth 1, and depth 2 stops; a
    // maxDepth of 0 or less lists nothing.
    if (depth >= maxDepth) return;
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    // A folder that cannot be opened adds nothing and reports no error.
    if (error) return;
    std::vector<Entry> entries;
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        // A failure partway through the listing keeps the entries read so far.
        if (error) break;
        if (VaultWalk::isHidden(listing->path())) continue;
        // The NFC key makes a name sort the same whether it was stored composed or decomposed.
        entries.push_back(Entry{UnicodeText::nfc(listing->path().filename().string()), *listing});
    }
    // Code point order of UTF-8 is byte order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });

    for (const auto& [sortKey, entry] : entries) {
        const auto name = entry.path().filename().string();
        std::error_code kindError;
        // is_directory follows links, so a link to a folder is shown as a dir line, and a failed
        // check counts as not a folder.
        if (entry.is_directory(kindError)) {
            result += indent + "dir: " + name + "/\n";
            if (!entry.is_symlink(kindError)) {
                mcpListDirectory(entry.path(), indent + "  ", depth + 1, maxDepth, includeFiles, result);
            }
            continue;
        }
        const auto extension = entry.path().extension();
        // Other files, such as images, are never listed, even with includeFiles.
        if (includeFiles && (extension == ".md" || extension == ".canvas")) result += indent + "file: " + name + "\n";
    }
}

}  // namespace tavlen
