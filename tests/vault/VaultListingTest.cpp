/*
 * Checks VaultListing::list under the assistant and server option sets, starting from different
 * folders, depths and file settings. The fixture builds one vault with nested, hidden, empty and
 * non-note entries, a decomposed name, numeric names and two directory links. shown renders each
 * result as indented text, so each expectation is a single string.
 */
#include "vault/VaultListing.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tavlen::testing {
namespace {

namespace fs = std::filesystem;

// One line per entry: two spaces per level, "/" after a folder, " >" when its entries follow.
std::string shown(const std::optional<std::vector<VaultListing::Entry>>& entries) {
    // "(none)" marks a start that cannot be listed, unlike an empty string, which is a listing
    // with no entries.
    if (!entries) return "(none)";
    std::string text;
    for (const auto& entry : *entries) {
        // Depth 1 gives two spaces of indent; " >" appears on a folder whose entries are listed
        // right below it.
        text += std::string(static_cast<std::size_t>(entry.depth) * 2, ' ') + entry.name +
                (entry.isFolder ? "/" : "") + (entry.entered ? " >" : "") + "\n";
    }
    return text;
}

class VaultListingTest : public ::testing::Test {
protected:
    VaultListingTest() {
        for (const auto* name : {"Daily/2024-05-01.md", "Daily/Week/w.md", "Plan.md", "board.canvas", "image.png",
                                 ".obsidian/app.md", ".scratch.md", "e\xCC\x81.md", "f.md", "B.md", "10.md", "9.md"}) {
            vault.write(name, "");
        }
        // A folder with nothing in it, which the listing still shows and enters.
        fs::create_directories(vault / "empty");
        outside.write("secret.md", "");
        // "out" leads outside the vault and "loop.md" leads back into it; the expected listings
        // show neither entered, so the walk never follows them.
        fs::create_directory_symlink(outside.path(), vault / "out");
        fs::create_directory_symlink(vault.path(), vault / "loop.md");
    }

    std::string list(std::string_view start, std::int64_t maxDepth, bool includeFiles,
                     const VaultListing::Options& options) const {
        return shown(VaultListing::list(vault.path(), start, maxDepth, includeFiles, options));
    }

    TempDir vault;
    TempDir outside;
};

// "10.md" before "9.md" and "B.md" before "board.canvas" show that names sort by their characters,
// not by number or ignoring case; "image.png" and ".scratch.md" never appear.
TEST_F(VaultListingTest, ListsInNameOrderToTheDepthWithEachSidesFilesAndLinks) {
    const auto assistant = VaultListing::assistantTree();
    const auto server = VaultListing::serverTree();
    // "é" written decomposed sorts as the composed U+00E9, after every ASCII letter; folders
    // and files are mixed; hidden entries never show.
    EXPECT_EQ(list("", 2, true, assistant),
              "10.md\n9.md\nB.md\nDaily/ >\n  2024-05-01.md\n  Week/\nPlan.md\nempty/ >\nf.md\nloop.md\n"
              "e\xCC\x81.md\n");
    // The server adds canvases and shows linked folders as folders, never entered.
    EXPECT_EQ(list("", 2, true, server),
              "10.md\n9.md\nB.md\nDaily/ >\n  2024-05-01.md\n  Week/\nPlan.md\nboard.canvas\nempty/ >\nf.md\nloop.md/\n"
              "out/\ne\xCC\x81.md\n");

    // With maxDepth 2, entries at depth 1 are listed but not entered, which is why "Week/" shows
    // without its "w.md".
    const struct {
        std::string start;
        std::int64_t maxDepth;
        bool includeFiles;
        std::string assistant;
        std::string server;
    } cases[] = {
        {"", 1, false, "Daily/\nempty/\n", "Daily/\nempty/\nloop.md/\nout/\n"},
        {"Daily", 5, true, "2024-05-01.md\nWeek/ >\n  w.md\n", "2024-05-01.md\nWeek/ >\n  w.md\n"},
        {"Daily/", 1, true, "2024-05-01.md\nWeek/\n", "2024-05-01.md\nWeek/\n"},
        {".obsidian", 2, true, "app.md\n", "app.md\n"},  // a hidden start is listed when named
        {"", 0, true, "", ""},
        {"", -3, true, "", ""},
        {"Plan.md", 2, true, "", ""},  // a file lists nothing
        {"empty", 2, true, "", ""},
        {"missing", 2, true, "(none)", "(none)"},
        {"out", 2, true, "(none)", "(none)"},  // through a link leading out
        {"../" + outside.path().filename().string(), 2, true, "(none)", "(none)"},
        {outside.path().string(), 2, true, "(none)", "(none)"},
    };
    // A depth of zero or below, a file or an empty folder gives an empty listing, while a missing
    // start, a start reached through the outward link, or one outside the vault by ".." or an
    // absolute path gives no listing at all.
    for (const auto& c : cases) {
        EXPECT_EQ(list(c.start, c.maxDepth, c.includeFiles, assistant), c.assistant) << c.start << " " << c.maxDepth;
        EXPECT_EQ(list(c.start, c.maxDepth, c.includeFiles, server), c.server) << c.start << " " << c.maxDepth;
    }
    // A missing vault folder, or a vault given relative to the working folder, also yields no
    // listing rather than an empty one.
    EXPECT_EQ(shown(VaultListing::list(vault / "missing", "", 2, true, server)), "(none)");
    EXPECT_EQ(shown(VaultListing::list(fs::relative(vault.path()), "", 2, true, server)), "(none)");
}

}  // namespace
}  // namespace tavlen::testing
