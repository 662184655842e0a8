#include "vault/NoteFinder.h"

#include "base/VaultWalk.h"
#include "clients/VaultTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tavlen::testing {
namespace {

namespace fs = std::filesystem;

class NoteFinderTest : public ::testing::Test {
protected:
    std::optional<std::string> assistant(const std::string& name) const {
        return NoteFinder::find(vault.path(), name, NoteFinder::assistantNote());
    }
    std::optional<std::string> server(const std::string& name) const {
        return NoteFinder::find(vault.path(), name, NoteFinder::serverNote());
    }
    std::optional<std::string> canvas(const std::string& name) const {
        return NoteFinder::find(vault.path(), name, NoteFinder::serverCanvas());
    }

    TempDir vault;
    TempDir outside;
};

TEST_F(NoteFinderTest, EachSideFindsNotesByItsRules) {
    setModified(vault.write("a/Daily.md", "older"), Date(1000));
    setModified(vault.write("b/Daily.md", "newer"), Date(2000));
    setModified(vault.write(".hidden/Daily.md", "newest, but hidden"), Date(3000));
    setModified(vault.write("a/b/c.md", "ends with the folder and name"), Date(1000));
    setModified(vault.write("xb/c.md", "ends with the text, not at a folder"), Date(5000));
    vault.write("xq/r.md", "the only note named r");
    setModified(vault.write("Top.md", "at the top, older"), Date(1000));
    setModified(vault.write("sub/Top.md", "in a folder, newer"), Date(2000));
    vault.write("Note.MD", "upper-case extension");
    vault.write("notes/\u304C.md", "precomposed ga");
    vault.write("D/Doc.md/inner.txt", "a folder named like a note");
    setModified(outside.write("Outside.md", "beyond a link"), Date(9000));
    fs::create_directory_symlink(outside.path(), vault / "linked");
    fs::create_symlink(outside / "Outside.md", vault / "leak.md");

    const struct {
        std::string name;
        std::optional<std::string> assistant;
        std::optional<std::string> server;
    } cases[] = {
        {"Daily", "b/Daily.md", "b/Daily.md"},  // the newest of its name, hidden folders unseen
        {"Daily.md", "b/Daily.md", "b/Daily.md"},
        {"a/Daily", "a/Daily.md", "a/Daily.md"},
        // A name with folders matches at a folder boundary only, though "xb/c.md" is newer.
        {"b/c", "a/b/c.md", "a/b/c.md"},
        {"b/c.md", "a/b/c.md", "a/b/c.md"},
        {"xb/c", "xb/c.md", "xb/c.md"},
        // No path ends with the name at a folder boundary: the server takes the newest note of
        // its file name anywhere, the assistant none.
        {"z/c", std::nullopt, "xb/c.md"},
        {"q/r", std::nullopt, "xq/r.md"},
        {"x/Daily", std::nullopt, "b/Daily.md"},
        {"Top", "sub/Top.md", "Top.md"},  // the server takes the path as named first
        {".hidden/Daily", std::nullopt, ".hidden/Daily.md"},
        {"\u304B\u3099", "notes/\u304C.md", std::nullopt},  // decomposed ga: equal as the user sees it
        {"Doc", "D/Doc.md", "D/Doc.md"},                    // anything of that name is a note
        {"Note", std::nullopt, std::nullopt},
        {"/Daily", std::nullopt, std::nullopt},
        {"Outside", std::nullopt, std::nullopt},  // linked folders are not entered
        {"leak", std::nullopt, std::nullopt},     // a link leading out is no note
        {"linked/Outside", std::nullopt, std::nullopt},
        {"../" + outside.path().filename().string() + "/Outside", std::nullopt, std::nullopt},
        {(outside / "Outside").string(), std::nullopt, std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(assistant(c.name), c.assistant) << c.name;
        EXPECT_EQ(server(c.name), c.server) << c.name;
    }
}

TEST_F(NoteFinderTest, CanvasesAreFilesFoundByPathThenNewestAtAFolderBoundaryThenByFileName) {
    setModified(vault.write("A/board.canvas", "{}"), Date(1000));
    setModified(vault.write("B/board.canvas", "{}"), Date(2000));
    setModified(vault.write("xA/board.canvas", "{}"), Date(500));
    vault.write("xA/solo.canvas", "{}");
    vault.write("dir.canvas/inner.md", "");
    vault.write("board.md", "a note of that name");
    outside.write("out.canvas", "{}");
    fs::create_symlink(outside / "out.canvas", vault / "out.canvas");
    const struct {
        std::string name;
        std::optional<std::string> found;
    } cases[] = {
        {"board", "B/board.canvas"},   {"board.canvas", "B/board.canvas"},
        {"A/board", "A/board.canvas"}, {"Z/board", "B/board.canvas"},
        {"dir", std::nullopt},         {"out", std::nullopt},
        {"A/solo", "xA/solo.canvas"},  {"xA/solo", "xA/solo.canvas"},
        {"solo", "xA/solo.canvas"},    {"Z/dir", std::nullopt},
        {"Z/out", std::nullopt},
    };
    for (const auto& [name, found] : cases) EXPECT_EQ(canvas(name), found) << name;
}

// A caller that opens the note gets the file its path names, whether the name itself or
// the walk found it.
TEST_F(NoteFinderTest, LocateGivesTheNoteFoundWithItsFile) {
    vault.write("Top.md", "");
    vault.write("sub/Deep.md", "");
    for (const auto* name : {"Top", "Deep", "elsewhere/Deep"}) {
        const auto found = NoteFinder::locate(vault.path(), name, NoteFinder::serverNote());
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->relative, server(name)) << name;
        EXPECT_EQ(found->file, vault / found->relative) << name;
    }
    EXPECT_FALSE(NoteFinder::locate(vault.path(), "Absent", NoteFinder::serverNote()));
    EXPECT_FALSE(NoteFinder::locate(vault.path(), "../outside/Top", NoteFinder::serverNote()));
}

TEST_F(NoteFinderTest, EqualDatesGoToTheFirstMetInTheWalk) {
    for (const auto* folder : {"a", "b", "c"}) setModified(vault.write(std::string(folder) + "/Same.md", ""), Date(5000));
    std::string first;
    VaultWalk::visibleEntries(vault.path(), [&](const fs::directory_entry& entry, const std::string& relative) {
        if (entry.path().filename() != "Same.md") return true;
        first = relative;
        return false;
    });
    EXPECT_EQ(assistant("Same"), first);
    EXPECT_EQ(server("Same"), first);
}

TEST_F(NoteFinderTest, AVaultThatCannotBeWalkedHasNoNotes) {
    vault.write("Daily.md", "");
    for (const auto& options : {NoteFinder::assistantNote(), NoteFinder::serverNote()}) {
        EXPECT_EQ(NoteFinder::find(vault / "missing", "Daily", options), std::nullopt);
        // A vault named relative to the working folder would walk whatever that folder is.
        EXPECT_EQ(NoteFinder::find(fs::relative(vault.path()), "Daily", options), std::nullopt);
    }
}

}  // namespace
}  // namespace tavlen::testing
