/*
 * Tests NewVaultFile. prepare turns a folder and a name under a vault into a status and a relative
 * path, and create writes the content only when nothing is at that path. Three option sets pair an
 * extension with a folder-failure policy. Under thrown, prepare raises std::system_error when the
 * folder cannot be made or leads out. Under ignored, such a folder gives Status::outside, or the
 * failure surfaces from create. The fixture puts a link "out" in the vault that leads to a folder
 * outside it, and that folder's file must survive every case.
 */
#include "vault/NewVaultFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tavlen {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Status = NewVaultFile::Status;
using FolderFailure = NewVaultFile::FolderFailure;

constexpr NewVaultFile::Options assistantNote{".md", FolderFailure::thrown};
constexpr NewVaultFile::Options serverNote{".md", FolderFailure::ignored};
constexpr NewVaultFile::Options serverCanvas{".canvas", FolderFailure::ignored};

class NewVaultFileTest : public ::testing::Test {
protected:
    NewVaultFileTest() {
        fs::create_directories(vault);
        root.write("outside/keep.md", "outside");
        // The linked folder lets the cases reach outside through a path that looks inside.
        fs::create_directory_symlink(root / "outside", vault / "out");
    }

    TempDir root;
    fs::path vault = root / "vault";
};

TEST_F(NewVaultFileTest, NamesTheFileAndCreatesItWithItsFolders) {
    const struct {
        const char* folder;
        const char* fileName;
        NewVaultFile::Options options;
        Status status;
        const char* relative;
    } cases[] = {
        {"", "Plan", assistantNote, Status::ready, "Plan.md"},
        {"", "Two.md", assistantNote, Status::ready, "Two.md"},
        {"", "Plan.MD", assistantNote, Status::ready, "Plan.MD.md"},
        {"", "Board.canvas", serverCanvas, Status::ready, "Board.canvas"},
        {"", "Board.md", serverCanvas, Status::ready, "Board.md.canvas"},
        {"Projects/tavlen", "Plan", assistantNote, Status::ready, "Projects/tavlen/Plan.md"},
        {"A/B", "Plan", serverNote, Status::ready, "A/B/Plan.md"},
        {"a/../b", "c", serverNote, Status::ready, "a/../b/c.md"},
        // An empty name would be a hidden file, seen by no listing or finder: refused on both sides.
        {"", "", assistantNote, Status::emptyName, ""},
        {"P", ".md", assistantNote, Status::emptyName, ""},
        {"Q", ".md", serverNote, Status::emptyName, ""},
        {"", "", serverCanvas, Status::emptyName, ""},
        {"R", ".canvas", serverCanvas, Status::emptyName, ""},
        {"", " ", serverNote, Status::ready, " .md"},  // blanks are a name
    };
    // The extension is added unless the name already ends in it exactly: "Plan.MD" becomes
    // "Plan.MD.md", and "Board.md" under serverCanvas becomes "Board.md.canvas". The relative path
    // keeps "a/../b" as given.
    for (const auto& c : cases) {
        const auto file = NewVaultFile::prepare(vault, c.folder, c.fileName, c.options);
        // ASSERT so that the relative path and create are not checked against the wrong status.
        ASSERT_EQ(file.status(), c.status) << c.folder << " " << c.fileName;
        EXPECT_EQ(file.relativePath(), c.relative);
        if (c.status != Status::ready) continue;
        EXPECT_TRUE(file.create("content")) << c.relative;
        // Normalising reads "a/../b/c.md" back as "vault/b/c.md".
        const auto written = (fs::path("vault") / c.relative).lexically_normal();
        EXPECT_EQ(root.read(written.string()), "content") << c.relative;
    }
    // The names ".md" and ".canvas" are refused before any folder is made, and no hidden file is
    // left in the vault.
    for (const auto* folder : {"P", "Q", "R"}) EXPECT_FALSE(fs::exists(vault / folder)) << "a refused name makes no folder";
    EXPECT_FALSE(fs::exists(vault / ".md"));
    EXPECT_FALSE(fs::exists(vault / ".canvas"));
}

TEST_F(NewVaultFileTest, NeverReplacesWhatIsThere) {
    root.write("vault/Taken.md", "mine");
    // A folder named "Folder.md" blocks the name "Folder" just as a file would.
    fs::create_directory(vault / "Folder.md");
    for (const auto* name : {"Taken", "Folder"}) {
        for (const auto& options : {assistantNote, serverNote}) {
            const auto file = NewVaultFile::prepare(vault, "", name, options);
            EXPECT_EQ(file.status(), Status::exists) << name;
            EXPECT_FALSE(file.create("new")) << name;
        }
    }
    EXPECT_EQ(root.read("vault/Taken.md"), "mine");
    // A link that leads nowhere is never written through (it would create its target).
    fs::create_symlink(vault / "nowhere.md", vault / "Dangling.md");
    // A dangling link reports outside rather than exists, and its target is not created.
    EXPECT_EQ(NewVaultFile::prepare(vault, "", "Dangling", serverNote).status(), Status::outside);
    EXPECT_FALSE(fs::exists(vault / "nowhere.md"));

    // A file that appears between the check and the write is kept, not replaced.
    const auto file = NewVaultFile::prepare(vault, "New", "Late", assistantNote);
    ASSERT_EQ(file.status(), Status::ready);
    // The file appears after prepare has said ready; create must then fail and keep it.
    root.write("vault/New/Late.md", "came first");
    EXPECT_FALSE(file.create("came second"));
    EXPECT_EQ(root.read("vault/New/Late.md"), "came first");

    // The folder stays made when the file is refused.
    root.write("vault/Kept/Taken.md", "x");
    fs::remove(vault / "Kept/Taken.md");
    // "Kept" was made by the write above; its note is then swapped for a folder of the same name.
    fs::create_directory(vault / "Kept/Taken.md");
    EXPECT_EQ(NewVaultFile::prepare(vault, "Kept", "Taken", serverNote).status(), Status::exists);
    // prepare reports exists, and the folder it used stays.
    EXPECT_TRUE(fs::is_directory(vault / "Kept"));
}

TEST_F(NewVaultFileTest, NothingIsMadeOutsideTheVault) {
    const struct {
        const char* folder;
        const char* fileName;
        // Only a folder that itself leads out (a "..", a link out, an absolute path) makes thrown
        // raise; a name that escapes gives outside under both policies.
        bool assistantThrows;  // the folder itself leads out
    } cases[] = {
        {"../outside", "new", true},
        {"out", "new", true},
        {"out/deeper", "new", true},
        {"/tmp", "new", true},
        {"", "../outside/new", false},
        {"", "/tmp/new", false},
        {"inside", "../../outside/new", false},
    };
    for (const auto& c : cases) {
        // Under ignored every case reports outside, and create then refuses to write.
        const auto server = NewVaultFile::prepare(vault, c.folder, c.fileName, serverNote);
        EXPECT_EQ(server.status(), Status::outside) << c.folder << " " << c.fileName;
        EXPECT_FALSE(server.create("x"));
        if (c.assistantThrows) {
            EXPECT_THROW(NewVaultFile::prepare(vault, c.folder, c.fileName, assistantNote), std::system_error);
        } else {
            EXPECT_EQ(NewVaultFile::prepare(vault, c.folder, c.fileName, assistantNote).status(), Status::outside);
        }
    }
    EXPECT_FALSE(fs::exists(root / "outside/new.md"));
    EXPECT_FALSE(fs::exists(root / "outside/deeper"));
    // "inside" would lie in the vault, but the path as a whole leads out, so no folder is made for
    // it.
    EXPECT_FALSE(fs::exists(vault / "inside")) << "a refused path makes no folder";
    EXPECT_EQ(root.read("outside/keep.md"), "outside");
    // The message is a fixed prefix, then the path, then the system's text for a permission error.
    EXPECT_STREQ(NewVaultFile::outsideVault("../x.md").what(),
                 "the path leads out of the vault: ../x.md: Permission denied");
}

TEST_F(NewVaultFileTest, FolderFailuresAreThrownOrLeftToTheWrite) {
    // A plain file stands where a folder of the path is needed.
    root.write("vault/blocked", "a file where the folder would be");
    EXPECT_THROW(NewVaultFile::prepare(vault, "blocked/sub", "x", assistantNote), std::system_error);
    // Under ignored, prepare does not throw here; the failure waits for create.
    const auto server = NewVaultFile::prepare(vault, "blocked/sub", "x", serverNote);
    EXPECT_THROW(server.create("x"), std::system_error);

    // Only the folder given is made, never one named inside the file name.
    for (const auto& options : {assistantNote, serverNote}) {
        // Slashes in the name make no folder: "F" is made, "F/sub" is not, so create throws under
        // both policies.
        const auto file = NewVaultFile::prepare(vault, "F", "sub/Plan", options);
        ASSERT_EQ(file.status(), Status::ready);
        EXPECT_THROW(file.create("x"), std::system_error);
    }
    EXPECT_TRUE(fs::is_directory(vault / "F"));
    EXPECT_FALSE(fs::exists(vault / "F/sub"));
    // The blocking file is left as it was.
    EXPECT_EQ(root.read("vault/blocked"), "a file where the folder would be");
}

}  // namespace
}  // namespace tavlen
