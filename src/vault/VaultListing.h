#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The tree below a folder of the vault as both sides' `list_obsidian_structure` show it;
// each side formats the entries into its own lines. Shared by both:
// - the start folder is confined to the vault (none when it leaves it, also through a link,
//   or when nothing is there);
// - each folder's entries come in name order: canonically equivalent names sort as equal,
//   otherwise by the Unicode scalar values of their composed form, stable, folders and
//   files mixed; hidden entries are left out;
// - a folder's entries follow its own entry, while its depth is below the maximum depth;
//   linked folders are never entered, so a link can neither lead out nor loop;
// - a folder that cannot be read lists nothing.
//
// Where the sides differ, `Options` carries the difference:
// - `fileExtensions`: the assistant lists notes (".md"); the server notes and canvases.
// - `linkedFolders`: for the assistant a link to a folder is no folder (shown as a file
//   would be); the server shows it as a folder without entering it.
class VaultListing {
public:
    enum class LinkedFolders { asFiles, shownNotEntered };

    struct Options {
        std::vector<std::string> fileExtensions;
        LinkedFolders linkedFolders = LinkedFolders::shownNotEntered;
    };

    struct Entry {
        std::int64_t depth = 0;  // 0 for the start folder's own entries
        std::string name;
        bool isFolder = false;
        bool entered = false;  // whether its entries follow it

        bool operator==(const Entry&) const = default;
    };

    static Options assistantTree();
    static Options serverTree();

    // The entries below `start` (vault-relative; empty for the vault itself), `maxDepth`
    // levels deep (0 or less lists nothing), files only when `includeFiles`. None when the
    // start is outside the vault or missing; a start that is a file lists nothing.
    static std::optional<std::vector<Entry>> list(const std::filesystem::path& vault, std::string_view start,
                                                  std::int64_t maxDepth, bool includeFiles, const Options& options);
};

}  // namespace tavlen
