// The note tools of the MCP server on real temporary vaults.
#include "FoundNotePath.h"
#include "MCPToolResultPrinting.h"
#include "McpChild.h"
#include "McpHome.h"
#include "clients/VaultTestSupport.h"
#include "mcp/tools/MCPExecuteCreateCanvas.h"
#include "mcp/tools/MCPExecuteCreateNote.h"
#include "mcp/tools/MCPExecuteEditNote.h"
#include "mcp/tools/MCPExecuteReadNote.h"
#include "mcp/vault/MCPEditSection.h"
#include "mcp/vault/MCPFindNote.h"
#include "mcp/vault/MCPInsertAt.h"
#include "mcp/vault/MCPVaultNote.h"
#include "support/NoHardLinksMount.h"
#include "support/TempDir.h"
#include "support/TestText.h"
#include "support/TestUuid.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

namespace tavlen::testing {
namespace {

namespace fs = std::filesystem;
using Object = JSONValue::Object;

// Appends count copies of piece after reserving the full size, so repeated("あ", 3) gives nine
// bytes holding three characters.
std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t index = 0; index < count; ++index) text += piece;
    return text;
}

// Each test gets a fresh temporary root holding a vault folder and a sibling outside folder. The
// helpers run the tool functions against the vault and keep only the result text, and the task
// file lies in the root beside the vault, not inside it.
class MCPNoteTools : public ::testing::Test {
protected:
    // Both folders are made at the start, so tests that link into or write under outside never
    // have to create it.
    MCPNoteTools() {
        fs::create_directories(vault);
        fs::create_directories(outside);
    }

    // Each helper returns only the text of the tool result, so a success and a failure with the
    // same words compare equal here. Tests that must tell them apart call the tool directly and
    // compare whole MCPToolResult values.
    std::string read(const Object& args) const { return MCPExecuteReadNote(args, vault.string()).text(); }
    std::string edit(const Object& args) const { return MCPExecuteEditNote(args, vault.string()).text(); }
    std::string create(const Object& args) const { return MCPExecuteCreateNote(args, vault.string(), storage).text(); }
    // Returns the path it wrote, which tests hand to setModified, chmod or a symlink.
    fs::path note(const std::string& relative, const std::string& content) const {
        return root.write("vault/" + relative, content);
    }
    std::string text(const std::string& relative) const { return root.read("vault/" + relative); }

    // root is declared before the paths built from it, and members are initialised in declaration
    // order, so vault, outside and storage can all use it.
    TempDir root;
    fs::path vault = root / "vault";
    fs::path outside = root / "outside";
    MCPFileTaskStorage storage{(root / "tasks.json").string()};
};

TEST_F(MCPNoteTools, FindNoteResolvesNamesPathsAndNewestByFileName) {
    // These times decide which Other.md counts as newest: B at 3,000,000 beats A at 2,000,000, and
    // C at 1,000 is oldest.
    EXPECT_TRUE(setModified(note("Plan.md", "top"), Date::fromUnix(1'000'000)));
    EXPECT_TRUE(setModified(note("A/Other.md", "older"), Date::fromUnix(2'000'000)));
    EXPECT_TRUE(setModified(note("B/Other.md", "newer"), Date::fromUnix(3'000'000)));
    EXPECT_TRUE(setModified(note("C/Other.md", "oldest"), Date::fromUnix(1'000)));
    // The folder xA lets "A/Solo" show that a folder name must match whole, not as the tail of a
    // longer folder name.
    note("xA/Solo.md", "");
    note(".trash/Hidden.md", "hidden");
    note("C/Plan.MD.md", "capitals");
    // A folder named Doc.md is a match for "Doc" even though it holds a note of its own, while
    // Doc.txt is never a match.
    note("D/Doc.md/inner.md", "");  // a folder named like a note
    note("E/Doc.txt", "");
    root.write("outside/secret.md", "outside");
    // One link leads out as a folder and one as a note, so every lookup that goes through either
    // must find nothing.
    fs::create_directory_symlink(outside, vault / "out");
    fs::create_symlink(outside / "secret.md", vault / "leak.md");

    const struct {
        std::string name;
        std::optional<std::string> found;
    } cases[] = {
        {"Plan", "Plan.md"},  // found directly, though older than the others
        {"Plan.md", "Plan.md"},
        {"Other", "B/Other.md"},           // the newest of three
        {"Projects/Other", "B/Other.md"},  // a path that does not exist falls back to its file name
        {"A/Solo", "xA/Solo.md"},          // not at a folder boundary: found by its file name only
        {"Solo", "xA/Solo.md"},
        {"A/Other", "A/Other.md"},  // a path that exists wins over newer files
        {"Hidden", std::nullopt},   // hidden folders are not searched
        {".trash/Hidden", ".trash/Hidden.md"},
        {"Plan.MD", "C/Plan.MD.md"},
        {"plan", std::nullopt},  // case-sensitive
        {"Doc", "D/Doc.md"},     // anything of that name counts
        {"../outside/secret", std::nullopt},
        {"out/secret", std::nullopt},  // through a link that leads out
        {"secret", std::nullopt},      // linked folders are not walked
        {"leak", std::nullopt},        // a linked note that leads out
        {(outside / "secret").string(), std::nullopt},
    };
    // Each result is compared as a path relative to the vault, and nullopt means the finder
    // returned nothing.
    for (const auto& [name, found] : cases) EXPECT_EQ(relativeOf(mcpFindNote(vault.string(), name)), found) << name;
    // A vault folder that does not exist finds nothing instead of failing.
    EXPECT_FALSE(mcpFindNote((root / "missing").string(), "Plan"));
}

// A client that names a note or canvas with folders it does not lie in is answered with the
// one of that file name elsewhere, and told where it was found.
TEST(MCPNoteToolsByName, ANameWithFoldersThatDoNotExistFindsItsFileNameElsewhere) {
    // Runs the server as a separate process on its own vault, so each answer is the full text a
    // client receives.
    McpHome home;
    home.writeNote("Projects/Meeting.md", "agenda");
    McpHome::writeFile(home.vault() / "Boards/Plan.canvas", R"({"nodes": [], "edges": []})");
    McpChild server({"--vault-path", home.vault().string()});
    const struct {
        const char* tool;
        nlohmann::json arguments;
        const char* answer;
    } cases[] = {
        {"read_obsidian_note", {{"note_name", "Nowhere/Meeting"}}, "## Projects/Meeting.md\n\nagenda"},
        {"edit_obsidian_note",
         {{"note_name", "Nowhere/Meeting.md"}, {"mode", "append"}, {"content", "minutes"}},
         "ノートを更新しました: Projects/Meeting.md (mode: append)"},
        {"read_obsidian_note", {{"note_name", "Deep/Er/Meeting"}}, "## Projects/Meeting.md\n\nagenda\nminutes"},
        {"read_canvas",
         {{"canvas_name", "Nowhere/Plan"}},
         "キャンバス: Boards/Plan.canvas\nノード数: 0, エッジ数: 0\n\n## ノード\n"},
        {"read_obsidian_note", {{"note_name", "Nowhere/Absent"}}, "ノート 'Nowhere/Absent' が見つかりません。"},
    };
    // The calls run in order, so the third read sees the line that the edit before it appended,
    // joined by a newline.
    for (const auto& c : cases) EXPECT_EQ(server.call(c.tool, c.arguments), c.answer) << c.tool << " " << c.arguments;
    server.finish();
}

TEST_F(MCPNoteTools, FindNoteTakesTheFirstOfEquallyNewNotesInWalkOrder) {
    // All three notes get the same time, so the newest-first choice alone cannot pick one of them.
    for (const auto* folder : {"a", "b", "c"}) {
        EXPECT_TRUE(setModified(note(std::string(folder) + "/Same.md", folder), Date::fromUnix(5'000'000)));
    }
    std::string first;
    // The expected note is whichever Same.md the directory iterator reaches first, since the order
    // of entries on disk is not fixed.
    for (const auto& entry : fs::recursive_directory_iterator(vault)) {
        if (entry.path().filename() == "Same.md") {
            first = fs::relative(entry.path(), vault).string();
            break;
        }
    }
    EXPECT_EQ(relativeOf(mcpFindNote(vault.string(), "Same")), first);
}

TEST_F(MCPNoteTools, ReadNoteCutsToMaxLengthInCharacters) {
    note("Ten.md", characters(10));
    note("Eleven.md", characters(11));
    note("Long.md", characters(10001));
    // The bytes 0xFF and 0xFE are not valid UTF-8, so reading this note must fail instead of
    // returning damaged text.
    note("Bad.md", "ok \xFF\xFE");
    // Dir.md is a folder, so "Dir" resolves to something that cannot be read as a file.
    note("Dir.md/x.md", "");
    // max_length counts characters, not bytes. A longer note is cut and marked as truncated, and a
    // double, a string or a negative value falls back to the default of 10000, as Long with 10001
    // characters shows.
    const struct {
        Object args;
        std::string result;
    } cases[] = {
        {{}, "error: note_name is required"},
        {{{"note_name", 7}}, "error: note_name is required"},
        {{{"note_name", "Nope"}}, "ノート 'Nope' が見つかりません。"},
        {{{"note_name", "Ten"}, {"max_length", 10}}, "## Ten.md\n\n" + characters(10)},
        {{{"note_name", "Eleven"}, {"max_length", 10}}, "## Eleven.md\n\n" + characters(10) + "\n...(truncated)"},
        {{{"note_name", "Ten.md"}, {"max_length", 0}}, "## Ten.md\n\n\n...(truncated)"},
        {{{"note_name", "Long"}}, "## Long.md\n\n" + characters(10000) + "\n...(truncated)"},
        {{{"note_name", "Long"}, {"max_length", 10.0}}, "## Long.md\n\n" + characters(10000) + "\n...(truncated)"},
        {{{"note_name", "Long"}, {"max_length", "10"}}, "## Long.md\n\n" + characters(10000) + "\n...(truncated)"},
        // A negative length means the default.
        {{{"note_name", "Long"}, {"max_length", -1}}, "## Long.md\n\n" + characters(10000) + "\n...(truncated)"},
        {{{"note_name", "Bad"}}, "ファイルの読み取りに失敗しました。"},
        {{{"note_name", "Dir"}}, "ファイルの読み取りに失敗しました。"},
    };
    for (const auto& [args, result] : cases) EXPECT_EQ(read(args), result) << JSONValue(args).toJson().dump();
    // An empty vault path is answered as a vault that is not set.
    EXPECT_EQ(MCPExecuteReadNote({{"note_name", "Ten"}}, ""), MCPToolResult::failure("Obsidian Vaultが設定されていません。"));
}

TEST_F(MCPNoteTools, CreateNoteWritesOnlyNewFiles) {
    EXPECT_EQ(create({{"file_name", "x"}}), "error: folder_path is required");
    EXPECT_EQ(create({{"folder_path", ""}, {"file_name", 3}}), "error: file_name is required");
    EXPECT_EQ(MCPExecuteCreateNote({{"folder_path", ""}, {"file_name", "x"}}, "", storage),
              MCPToolResult::failure("Obsidian Vaultが設定されていません。"));

    // The .md suffix is added only when it is missing, so memo.md names the same file as memo.
    // Memo.MD is not taken as the suffix and gets another one.
    EXPECT_EQ(create({{"folder_path", ""}, {"file_name", "memo"}, {"content", "first"}}),
              "Obsidianファイルを作成しました: memo.md");
    EXPECT_EQ(create({{"folder_path", ""}, {"file_name", "memo.md"}, {"content", "second"}}),
              "ファイル 'memo.md' は既に存在します。edit_obsidian_note で編集してください。");
    // The refused second create left the first content as it was.
    EXPECT_EQ(text("memo.md"), "first");
    EXPECT_EQ(create({{"folder_path", ""}, {"file_name", "Memo.MD"}}), "Obsidianファイルを作成しました: Memo.MD.md");
    // An empty name would make a hidden note that no listing or finder shows: refused, nothing written.
    for (const auto* name : {"", ".md"}) {
        // The empty or suffix-only name is refused before any folder is made, so neither the file
        // nor the Empty folder appears, whatever the content is.
        EXPECT_EQ(MCPExecuteCreateNote({{"folder_path", "Empty"}, {"file_name", name}, {"content", 5}}, vault.string(),
                                       storage),
                  MCPToolResult::failure("error: file_name is required"))
            << name;
    }
    EXPECT_FALSE(fs::exists(vault / ".md"));
    EXPECT_FALSE(fs::exists(vault / "Empty"));
    // Nested folders in folder_path are all made, and the answer gives the path relative to the
    // vault.
    EXPECT_EQ(create({{"folder_path", "Projects/tavlen"}, {"file_name", "plan"}, {"content", "# Plan"}}),
              "Obsidianファイルを作成しました: Projects/tavlen/plan.md");
    EXPECT_EQ(text("Projects/tavlen/plan.md"), "# Plan");
    // Something else in the way counts as existing too.
    fs::create_directories(vault / "Taken.md");
    EXPECT_EQ(create({{"folder_path", ""}, {"file_name", "Taken"}}),
              "ファイル 'Taken.md' は既に存在します。edit_obsidian_note で編集してください。");
}

// A vault on a drive that is not mounted: its folder is not there, or a file stands in its place.
TEST_F(MCPNoteTools, CreateSaysThatTheVaultFolderCannotBeOpened) {
    // A missing path and a regular file in place of the vault fail with different system reasons,
    // and each reason is passed through into the message.
    root.write("file", "not a folder");
    const struct {
        fs::path vault;
        const char* why;
    } vaults[] = {{root / "unmounted", "No such file or directory"}, {root / "file", "Not a directory"}};
    // One text node is enough for a canvas to be valid, so only the missing vault can make these
    // calls fail.
    const JSONValue::Array nodes{Object{{"type", "text"}, {"content", "a"}}};
    for (const auto& [missing, why] : vaults) {
        const auto cannotOpen = "cannot open the vault folder " + missing.string() + ": " + why;
        // Both a subfolder and the vault root are tried, so making a subfolder cannot stand in for
        // opening the vault.
        for (const auto* folder : {"Projects", ""}) {
            EXPECT_EQ(MCPExecuteCreateNote({{"folder_path", folder}, {"file_name", "Plan"}}, missing.string(), storage),
                      MCPToolResult::failure("ファイル作成に失敗: " + cannotOpen));
            EXPECT_EQ(MCPExecuteCreateCanvas({{"folder_path", folder}, {"file_name", "Board"}, {"nodes", nodes}},
                                             missing.string(), testUuids()),
                      MCPToolResult::failure("キャンバス作成に失敗: " + cannotOpen));
        }
    }
    // Neither tool may create the missing vault folder or replace the file that stands where the
    // vault should be.
    EXPECT_FALSE(fs::exists(root / "unmounted"));
    EXPECT_EQ(root.read("file"), "not a folder");
}

// A vault on a drive without hard links (FAT, exFAT, many network and FUSE mounts).
TEST(MCPNoteToolsOnMounts, CreateWorksWhereTheFileSystemHasNoHardLinks) {
    NoHardLinksMount mount;
    // Setting up the mount may not be possible where the test runs, so the test is skipped with
    // the reason instead of failing.
    if (!mount.mounted()) GTEST_SKIP() << mount.whyNot();
    const auto vault = mount.path().string();
    const MCPFileTaskStorage storage{(mount.backing() / "tasks.json").string()};
    const JSONValue::Array nodes{Object{{"type", "text"}, {"content", "a"}}};
    EXPECT_EQ(MCPExecuteCreateNote({{"folder_path", "Projects"}, {"file_name", "Plan"}, {"content", "# Plan"}}, vault,
                                   storage),
              MCPToolResult::answer("Obsidianファイルを作成しました: Projects/Plan.md"));
    EXPECT_EQ(MCPExecuteCreateCanvas({{"folder_path", ""}, {"file_name", "Board"}, {"nodes", nodes}}, vault, testUuids()),
              MCPToolResult::answer("キャンバスを作成しました: Board.canvas (1ノード)"));
    // A second create of the same note is still refused on this mount, so the existence check does
    // not rely on hard links.
    EXPECT_EQ(MCPExecuteCreateNote({{"folder_path", "Projects"}, {"file_name", "Plan"}}, vault, storage),
              MCPToolResult::failure("ファイル 'Projects/Plan.md' は既に存在します。edit_obsidian_note で編集してください。"));
    EXPECT_EQ(McpHome::readFile(mount.backing() / "Projects/Plan.md"), "# Plan");
    EXPECT_TRUE(std::filesystem::is_regular_file(mount.backing() / "Board.canvas"));
}

TEST_F(MCPNoteTools, CreateNoteMakesOnlyTheFolderGiven) {
    // A folder named inside the file name is not made, with a folder or without one.
    for (const auto* folder : {"F", ""}) {
        // The slash in file_name is never made into a folder, so the create fails, yet the folder
        // F given in folder_path is still made.
        EXPECT_TRUE(create({{"folder_path", folder}, {"file_name", "sub/x"}}).starts_with("ファイル作成に失敗: "))
            << folder;
    }
    EXPECT_TRUE(fs::is_directory(vault / "F"));
    EXPECT_FALSE(fs::exists(vault / "F/sub"));
    EXPECT_FALSE(fs::exists(vault / "sub"));
}

TEST_F(MCPNoteTools, CreateNoteLinksTheFirstTaskWithThePrefix) {
    // Both task ids start with AAAA, so the prefix AAAA links the first task in stored order, and
    // AAAA2 links only the second.
    auto first = makeTask("AAAA1111-0000-4000-8000-000000000001", "First");
    first.notes = "old notes";
    // Setting old notes and old known content lets the checks below show that linking replaces
    // both.
    first.obsidianLastKnownContent = "known";
    auto second = makeTask("AAAA2222-0000-4000-8000-000000000002", "Second");
    second.notes = "kept";
    storage.saveTasks({first, second});

    EXPECT_EQ(create({{"folder_path", "N"}, {"file_name", "a"}, {"content", "body"}, {"task_id", "AAAA"}}),
              "Obsidianファイルを作成しました: N/a.md\nタスク 'First' と紐付けました。");
    EXPECT_EQ(create({{"folder_path", "N"}, {"file_name", "b"}, {"task_id", "AAAA2"}}),
              "Obsidianファイルを作成しました: N/b.md\nタスク 'Second' と紐付けました。");
    // Lowercase aaaa links nothing, so prefixes match case-sensitively, and a numeric task_id is
    // ignored without an error.
    EXPECT_EQ(create({{"folder_path", "N"}, {"file_name", "c"}, {"content", "x"}, {"task_id", "aaaa"}}),
              "Obsidianファイルを作成しました: N/c.md");
    EXPECT_EQ(create({{"folder_path", "N"}, {"file_name", "d"}, {"task_id", 1}}),
              "Obsidianファイルを作成しました: N/d.md");

    // Linking changes the stored tasks in place, so the count stays at two and the order stays the
    // same.
    const auto tasks = storage.loadTasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].obsidianPath, "N/a.md");
    // Linking with content copies it into notes and into the last known note text.
    EXPECT_EQ(tasks[0].notes, "body");
    EXPECT_EQ(tasks[0].obsidianLastKnownContent, "body");
    EXPECT_EQ(tasks[1].obsidianPath, "N/b.md");
    EXPECT_EQ(tasks[1].notes, "kept");  // empty content leaves the notes

    // A task file that cannot be read is passed over and left as it is.
    fs::remove(root / "tasks.json");
    root.write("tasks.json", "{not json");
    EXPECT_EQ(create({{"folder_path", "N"}, {"file_name", "e"}, {"task_id", ""}}),
              "Obsidianファイルを作成しました: N/e.md");
    // The unreadable task file is neither overwritten nor repaired, and the note is still created.
    EXPECT_EQ(root.read("tasks.json"), "{not json");
}

// A missing or non-text mode means replace, and no content replaces with nothing. Unknown mode
// names, matched case-sensitively, fail and leave the note alone, and append and prepend join with
// one newline even when the note is empty.
TEST_F(MCPNoteTools, EditNoteModes) {
    const struct {
        std::string before;
        Object args;
        std::string result;
        std::string after;
    } cases[] = {
        {"old", {}, "ノートを更新しました: n.md (mode: replace)", ""},
        {"old", {{"content", "new"}, {"mode", 4}}, "ノートを更新しました: n.md (mode: replace)", "new"},
        {"old", {{"content", "new"}, {"mode", "Append"}}, "編集に失敗: 不明な編集モードです: Append", "old"},
        {"old", {{"content", "new"}, {"mode", "add"}}, "編集に失敗: 不明な編集モードです: add", "old"},
        {"old", {{"content", "new"}, {"mode", "append"}}, "ノートを更新しました: n.md (mode: append)", "old\nnew"},
        {"", {{"content", "new"}, {"mode", "append"}}, "ノートを更新しました: n.md (mode: append)", "\nnew"},
        {"old", {{"content", "new"}, {"mode", "prepend"}}, "ノートを更新しました: n.md (mode: prepend)", "new\nold"},
        {"# A\n## Plan\nold\n\n## Next\nx",
         {{"mode", "edit_section"}, {"section", "Plan"}, {"content", "new\nbody"}},
         "ノートを更新しました: n.md (mode: edit_section)",
         "# A\n## Plan\nnew\nbody\n## Next\nx"},
        {"a\nb\nc",
         {{"mode", "insert_at"}, {"content", "X"}, {"line", 2}},
         "ノートを更新しました: n.md (mode: insert_at)",
         "a\nX\nb\nc"},
    };
    for (const auto& [before, args, result, after] : cases) {
        // Each case rewrites n.md first, so no case builds on the text the one before it left.
        note("n.md", before);
        auto call = args;
        call["note_name"] = "n";
        EXPECT_EQ(edit(call), result) << JSONValue(args).toJson().dump();
        EXPECT_EQ(text("n.md"), after) << JSONValue(args).toJson().dump();
    }
}

// The note is looked up before the mode's own arguments are checked, and an empty section or find
// counts as missing.
TEST_F(MCPNoteTools, EditNoteRefusalsWriteNothing) {
    note("n.md", "keep");
    const struct {
        Object args;
        std::string result;
    } cases[] = {
        {{}, "error: note_name is required"},
        {{{"note_name", "missing"}, {"mode", "edit_section"}}, "ノート 'missing' が見つかりません。"},
        {{{"note_name", "n"}, {"mode", "edit_section"}, {"content", "c"}}, "error: section is required"},
        {{{"note_name", "n"}, {"mode", "edit_section"}, {"section", ""}, {"content", "c"}},
         "error: section is required"},
        {{{"note_name", "n"}, {"mode", "edit_section"}, {"section", "S"}}, "error: content is required"},
        {{{"note_name", "n"}, {"mode", "find_replace"}}, "error: find is required"},
        {{{"note_name", "n"}, {"mode", "find_replace"}, {"find", ""}}, "error: find is required"},
    };
    // Every refusal is checked against the same unchanged text, so a partial write by any case
    // would show.
    for (const auto& [args, result] : cases) {
        EXPECT_EQ(edit(args), result) << JSONValue(args).toJson().dump();
        EXPECT_EQ(text("n.md"), "keep");
    }
    EXPECT_EQ(MCPExecuteEditNote({{"note_name", "n"}}, ""), MCPToolResult::failure("Obsidian Vaultが設定されていません。"));
}

TEST_F(MCPNoteTools, EditNoteNeverRebuildsANoteThatIsNotUtf8) {
    // A lone 0xE9 byte is not valid UTF-8, so each mode that builds on the old text refuses and
    // keeps the bytes unchanged.
    const std::string bytes = "caf\xE9 latin-1";
    for (const auto* mode : {"append", "prepend", "edit_section", "find_replace", "insert_at"}) {
        note("latin.md", bytes);
        // The arguments of every mode are passed at once, so each mode finds what it needs and
        // only the unreadable note can make it fail.
        EXPECT_EQ(edit({{"note_name", "latin"}, {"mode", mode}, {"content", "c"}, {"section", "S"}, {"find", "a"}}),
                  "ファイルの読み取りに失敗しました。")
            << mode;
        EXPECT_EQ(text("latin.md"), bytes) << mode;
    }
    // Replacing does not build on the old text.
    EXPECT_EQ(edit({{"note_name", "latin"}, {"content", "fresh"}}), "ノートを更新しました: latin.md (mode: replace)");
    EXPECT_EQ(text("latin.md"), "fresh");
}

TEST_F(MCPNoteTools, EditNoteKeepsModeAndLinks) {
    const auto file = note("Real/n.md", "old");
    ::chmod(file.c_str(), 0600);
    fs::create_symlink(file, vault / "alias.md");
    EXPECT_EQ(edit({{"note_name", "alias"}, {"content", "new"}}), "ノートを更新しました: alias.md (mode: replace)");
    EXPECT_TRUE(fs::is_symlink(vault / "alias.md"));
    EXPECT_EQ(text("Real/n.md"), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(MCPNoteTools, NoteToolsTouchNothingOutsideTheVault) {
    root.write("outside/secret.md", "secret");
    fs::create_directory_symlink(outside, vault / "out");
    // A climbing path, a path through a linked folder and an absolute path all read as not found,
    // for both reading and editing.
    for (const auto* name : {"../outside/secret", "out/secret", "/etc/hostname"}) {
        EXPECT_EQ(read({{"note_name", name}}), "ノート '" + std::string(name) + "' が見つかりません。") << name;
        EXPECT_EQ(edit({{"note_name", name}, {"content", "x"}}),
                  "ノート '" + std::string(name) + "' が見つかりません。");
    }
    const struct {
        std::string folder;
        std::string fileName;
        std::string relative;
    } cases[] = {
        {"../outside", "new", "../outside/new.md"},
        {"out", "new", "out/new.md"},
        {"out/deeper", "new", "out/deeper/new.md"},
        {"", "../../outside/new", "../../outside/new.md"},
        {"/tmp", "new", "/tmp/new.md"},
    };
    // Create names the path it refused, built as folder and file name joined with .md.
    for (const auto& [folder, fileName, relative] : cases) {
        EXPECT_EQ(create({{"folder_path", folder}, {"file_name", fileName}}),
                  "ファイル作成に失敗: the path \"" + relative + "\" leads outside the vault")
            << relative;
    }
    // The file outside the vault is unchanged, and nothing new appeared there, not even a folder.
    EXPECT_EQ(root.read("outside/secret.md"), "secret");
    EXPECT_FALSE(fs::exists(outside / "new.md"));
    EXPECT_FALSE(fs::exists(outside / "deeper"));
    // Inside the vault ".." is fine.
    EXPECT_EQ(create({{"folder_path", "a/../b"}, {"file_name", "c"}}), "Obsidianファイルを作成しました: a/../b/c.md");
    EXPECT_TRUE(fs::exists(vault / "b" / "c.md"));
}

// One server keeps its vault setting, but the folder it names may change while it runs:
// here a link, pointed at another folder between calls.
TEST(MCPNoteToolsOfOneServer, ReadTheFolderTheVaultLeadsToAtEachCall) {
    McpHome home;
    const auto& root = home.root();
    root.write("first/Plan.md", "first");
    root.write("second/Plan.md", "second");
    root.write("outside/secret.md", "secret");
    fs::create_directory_symlink(root / "outside", root / "second" / "out");
    // The link target is relative, so it resolves against root, where first and second both lie.
    fs::create_directory_symlink("first", root / "vault-link");
    McpChild server({"--vault-path", (root / "vault-link").string()});

    EXPECT_EQ(server.call("read_obsidian_note", {{"note_name", "Plan"}}), "## Plan.md\n\nfirst");
    // Lookups through the out link find nothing; the read after the vault is repointed to second,
    // where out lies, checks the same.
    EXPECT_EQ(server.call("read_obsidian_note", {{"note_name", "out/secret"}}),
              "ノート 'out/secret' が見つかりません。");
    // The link is repointed between calls, so the second read shows the vault path being followed
    // again on each call.
    fs::remove(root / "vault-link");
    fs::create_directory_symlink("second", root / "vault-link");
    EXPECT_EQ(server.call("read_obsidian_note", {{"note_name", "Plan"}}), "## Plan.md\n\nsecond");
    EXPECT_EQ(server.call("read_obsidian_note", {{"note_name", "out/secret"}}),
              "ノート 'out/secret' が見つかりません。");
}

// Plain finds count non-overlapping matches from left to right, and is_regex counts only as a JSON
// true, so the string "true" still matches the dot plainly. In expressions $0 and $n insert groups
// and \$ a literal dollar, ^ and $ anchor only the whole text, a dot does not cross a newline, an
// invalid pattern replaces nothing, and 本. matches 本語 by whole characters.
TEST_F(MCPNoteTools, FindReplacePlainAndRegularExpressions) {
    const struct {
        std::string before;
        Object args;
        std::string count;
        std::string after;
    } cases[] = {
        {"a-b-a", {{"find", "a"}, {"replace", "x"}}, "2", "x-b-x"},
        {"aaaa", {{"find", "aa"}, {"replace", "b"}}, "2", "bb"},  // non-overlapping, left to right
        {"Aa", {{"find", "a"}, {"replace", "x"}}, "1", "Ax"},     // case-sensitive
        {"a-b-a", {{"find", "-"}}, "2", "aba"},                   // no replacement deletes
        {"a-b", {{"find", "z"}, {"replace", "x"}}, "0", "a-b"},
        {"a.b", {{"find", "."}, {"replace", "!"}, {"is_regex", "true"}}, "1", "a!b"},  // the flag only as a boolean
        {"ab-cd", {{"find", "(\\w)(\\w)"}, {"replace", "$2$1"}, {"is_regex", true}}, "2", "ba-dc"},
        {"ab", {{"find", "b"}, {"replace", "[$0]"}, {"is_regex", true}}, "1", "a[b]"},
        {"ab", {{"find", "(b)"}, {"replace", "\\$1"}, {"is_regex", true}}, "1", "a$1"},
        {"a\na", {{"find", "^a"}, {"replace", "x"}, {"is_regex", true}}, "1", "x\na"},
        {"a\na", {{"find", "a$"}, {"replace", "x"}, {"is_regex", true}}, "1", "a\nx"},
        {"a\nb", {{"find", "a.b"}, {"replace", "x"}, {"is_regex", true}}, "0", "a\nb"},
        {"Ab", {{"find", "a"}, {"replace", "x"}, {"is_regex", true}}, "0", "Ab"},
        {"a(b", {{"find", "("}, {"replace", "x"}, {"is_regex", true}}, "0", "a(b"},
        {"日本語", {{"find", "本."}, {"replace", "<$0>"}, {"is_regex", true}}, "1", "日<本語>"},
    };
    for (const auto& [before, args, count, after] : cases) {
        note("f.md", before);
        auto call = args;
        call["note_name"] = "f";
        call["mode"] = "find_replace";
        EXPECT_EQ(edit(call), "ノートを更新しました: f.md (mode: find_replace, " + count + "件置換)")
            << JSONValue(args).toJson().dump();
        EXPECT_EQ(text("f.md"), after) << JSONValue(args).toJson().dump();
    }
}

TEST_F(MCPNoteTools, AnEditWhoseNoteCouldNotBeReadBackIsRefused) {
    // An edit whose result would exceed readLimit is refused before anything is written. An append
    // to limit−3 bytes adds "\nxy" and lands exactly on the limit, while limit−2 bytes lands one
    // byte over. Sixteen b's per a in 1 MiB fill the limit exactly.
    constexpr auto limit = MCPVaultNote::readLimit;
    const std::string mebibyte(std::size_t{1} << 20, 'a');
    // In the UTF-8 case, limit/3 copies of あ take 3·(limit/3) bytes, and one more あ inserted at ^
    // puts the result past the limit, though its UTF-16 length stays far below it.
    const struct {
        const char* name;
        std::string before;
        Object args;
        bool refused;
    } cases[] = {
        {"a plain replacement a hundred times longer",
         mebibyte,
         {{"mode", "find_replace"}, {"find", "a"}, {"replace", std::string(100, 'b')}},
         true},
        {"the same as an expression",
         mebibyte,
         {{"mode", "find_replace"}, {"find", "a"}, {"replace", std::string(100, 'b')}, {"is_regex", true}},
         true},
        // Beyond the limit in UTF-8 only: each "あ" is three bytes but one unit of UTF-16.
        {"an expression whose result grows beyond in UTF-8 only",
         repeated("あ", limit / 3),
         {{"mode", "find_replace"}, {"find", "^"}, {"replace", "あ"}, {"is_regex", true}},
         true},
        {"an append one byte beyond", std::string(limit - 2, 'a'), {{"mode", "append"}, {"content", "xy"}}, true},
        {"an append up to the limit", std::string(limit - 3, 'a'), {{"mode", "append"}, {"content", "xy"}}, false},
        {"a replacement up to the limit",
         mebibyte,
         {{"mode", "find_replace"}, {"find", "a"}, {"replace", std::string(16, 'b')}},
         false},
    };
    for (const auto& [name, before, args, refused] : cases) {
        note("n.md", before);
        auto call = args;
        call["note_name"] = "n";
        const auto answer = MCPExecuteEditNote(call, vault.string());
        const auto& result = answer.text();
        // isError separates a refusal from a success, and a refused note must keep its old bytes.
        EXPECT_EQ(answer.isError(), refused) << name;
        if (refused) {
            EXPECT_EQ(result,
                      "編集に失敗: too large to be read back: " + (vault / "n.md").string() + ": File too large")
                << name;
            EXPECT_EQ(text("n.md"), before) << name;
        } else {
            EXPECT_TRUE(result.starts_with("ノートを更新しました: n.md")) << name << ": " << result;
            EXPECT_EQ(fs::file_size(vault / "n.md"), limit) << name;
            // A note of exactly readLimit bytes must still read back with its heading.
            EXPECT_TRUE(read({{"note_name", "n"}}).starts_with("## n.md\n\n")) << name;
        }
    }
}

// A section runs from the first heading whose trimmed title equals the name to the next heading of
// level 1 up to its own level. Its body is replaced by the new text, with a newline added before
// any following heading, and deeper headings inside it go too. A missing name appends a blank
// line, a level-2 heading, another blank line and the text.
TEST(MCPEditSection, ReplacesTheBodyUpToTheNextHeadingOfTheSameOrHigherLevel) {
    const struct {
        std::string note;
        std::string section;
        std::string result;
    } cases[] = {
        {"# A\n## Plan\nold\n\n## Next\nx", "Plan", "# A\n## Plan\nB\n## Next\nx"},
        {"  ## Plan\nold\n### Sub\ns\n## Next", "Plan", "  ## Plan\nB\n## Next"},  // indented; subsections go
        {"##Plan\t\nold\n# Top", "Plan", "##Plan\t\nB\n# Top"},                    // title trimmed, no space needed
        {"## Plan\nold\n#tag line\nx", "Plan", "## Plan\nB\n#tag line\nx"},        // every "#" line is a heading
        {"## Plan\n```\n# comment\n```", "Plan", "## Plan\nB\n# comment\n```"},    // even inside a code block
        {"## Plan\nold\n####### deep\nx", "Plan", "## Plan\nB"},                   // level 7 ends nothing of level 2
        {"intro\n## Plan", "Plan", "intro\n## Plan\nB"},                           // heading on the last line
        {"## plan\nx", "Plan", "## plan\nx\n\n## Plan\n\nB\n"},                    // case-sensitive
        {"####### Plan\nx", "Plan", "####### Plan\nx\n\n## Plan\n\nB\n"},          // sections are levels 1 to 6
        {"# A\r\n## Plan\r\nold\r\n", "Plan", "# A\r\n## Plan\r\nold\r\n\n\n## Plan\n\nB\n"},  // CR stays in titles
        {"## Plan\n1\n## Plan\n2", "Plan", "## Plan\nB\n## Plan\n2"},                          // the first match
        {"", "Plan", "\n\n## Plan\n\nB\n"},
    };
    // Every case replaces with the same "B", so the results differ only in where each section
    // ends.
    for (const auto& [note, section, result] : cases) EXPECT_EQ(mcpEditSection(note, section, "B"), result) << note;
    // Content that already ends with a newline still gets one more before the next heading,
    // leaving a blank line.
    EXPECT_EQ(mcpEditSection("## S\nx\n## T", "S", "1\n2\n"), "## S\n1\n2\n\n## T");
    EXPECT_EQ(mcpEditSection("## S \nx", " S", "B"), "## S \nx\n\n##  S\n\nB\n");  // the name is not trimmed
}

// line counts from 1 and inserts before that line, and one past the last line appends after it. A
// line that is out of range or not a whole number, and a heading that is missing, all append at
// the end after a newline. A usable line takes precedence over after_heading, but an out-of-range
// one leaves the choice to the heading.
TEST(MCPInsertAt, InsertsAtALineAfterAHeadingOrAtTheEnd) {
    const std::string note = "# T\na\n## H\nb";  // four lines
    const struct {
        Object args;
        std::string result;
    } cases[] = {
        {{{"line", 1}}, "X\nY\n# T\na\n## H\nb"},
        {{{"line", 4}}, "# T\na\n## H\nX\nY\nb"},
        {{{"line", 5}}, "# T\na\n## H\nb\nX\nY"},  // after the last line
        {{{"line", 0}}, "# T\na\n## H\nb\nX\nY"},
        {{{"line", 6}}, "# T\na\n## H\nb\nX\nY"},
        {{{"line", -3}}, "# T\na\n## H\nb\nX\nY"},
        {{{"line", 2.0}}, "# T\na\n## H\nb\nX\nY"},  // only whole numbers
        {{{"after_heading", "H"}}, "# T\na\n## H\nX\nY\nb"},
        {{{"after_heading", "T"}}, "# T\nX\nY\na\n## H\nb"},
        {{{"after_heading", "Missing"}}, "# T\na\n## H\nb\nX\nY"},
        {{{"line", 2}, {"after_heading", "H"}}, "# T\nX\nY\na\n## H\nb"},  // the line wins
        {{{"line", 9}, {"after_heading", "H"}}, "# T\na\n## H\nX\nY\nb"},
        {{}, "# T\na\n## H\nb\nX\nY"},
    };
    for (const auto& [args, result] : cases) {
        EXPECT_EQ(mcpInsertAt(note, "X\nY", args), result) << JSONValue(args).toJson().dump();
    }
    EXPECT_EQ(mcpInsertAt("", "X", {{"line", 1}}), "X\n");
    EXPECT_EQ(mcpInsertAt("a\n", "X", {{"line", 3}}), "a\n\nX");  // a final line break leaves an empty last line
}

}  // namespace
}  // namespace tavlen::testing
