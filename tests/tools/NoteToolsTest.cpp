// read_obsidian_note, create_obsidian_note, edit_obsidian_note and link_task_obsidian on a
// real temporary vault and a real task file.
#include "ToolTestBed.h"
#include "model/JsonError.h"
#include "support/TestTaskIds.h"
#include "support/TestText.h"

#include <thread>

namespace tavlen::testing {
namespace {

namespace fs = std::filesystem;

// This is the answer of the vault tools when no vault is set; edit_obsidian_note answers the same
// text without the warning sign.
const std::string noVault = "⚠️ Obsidian Vaultが設定されていません。Settingsで設定してください。";

class NoteToolsTest : public ToolTestBed {
protected:
    // Alpha starts with notes and a last known note content, so the tests can see when a tool
    // replaces them and when it leaves them. Beta gives the task file a second task.
    void SetUp() override {
        auto alpha = makeTask(idA, "Alpha");
        alpha.notes = "old notes";
        alpha.obsidianLastKnownContent = "old note";
        setTasks({alpha, makeTask(idB, "Beta")});
    }
    // Returns Alpha as the task file holds it now, read again on every call, so it reflects what
    // the tools wrote.
    TavlenTask alpha() { return taskFileContent()[0]; }
    // symlink_status makes a dangling link count as existing, so no leftover of any kind escapes
    // the checks.
    bool exists(const std::string& relative) const { return fs::exists(fs::symlink_status(vault / relative)); }
};

TEST_F(NoteToolsTest, ReadFindsANoteAndCutsItToTheMaximumLength) {
    // The note is 100 characters of three bytes each, so a cut made by bytes would split a
    // character; the expected texts count characters.
    vault.write("Projects/Plan.md", characters(100));
    const auto read = [&](const std::string& extra) {
        return call("read_obsidian_note", R"({"note_name": "Plan")" + extra + "}");
    };
    // Builds the expected answer showing the first count characters. The cut notice names cut, and
    // it is left out only when all 100 characters show with cut 0.
    const auto shown = [](std::size_t count, std::size_t cut) {
        return "## ノート: Plan\nパス: Projects/Plan.md\n\n```\n" + characters(count) +
               (cut == 0 && count == 100 ? "" : "\n\n...(内容が長すぎるため" + std::to_string(cut) + "文字で切り捨てられました)") +
               "\n```";
    };
    EXPECT_EQ(read(""), shown(100, 0));
    EXPECT_EQ(read(R"(, "max_length": 100)"), shown(100, 0));
    // A limit one below the length shows 99 characters and a notice that names 99.
    EXPECT_EQ(read(R"(, "max_length": 99)"), shown(99, 99));
    // A numeric limit takes precedence over max_length: 50 applies although max_length is 80.
    EXPECT_EQ(read(R"(, "limit": 50, "max_length": 80)"), shown(50, 50));
    // A limit given as a string is ignored, so max_length 80 applies.
    EXPECT_EQ(read(R"(, "limit": "50", "max_length": 80)"), shown(80, 80));
    // Zero shows no content, but it still adds a notice naming 0.
    EXPECT_EQ(read(R"(, "max_length": 0)"), shown(0, 0));
    // A negative length and one too large for an integer both act as no limit, so the whole note
    // shows with no notice.
    EXPECT_EQ(read(R"(, "max_length": -5)"), shown(100, 0));
    EXPECT_EQ(read(R"(, "max_length": 1e300)"), shown(100, 0));
    // A name with its folder finds the same note, and the heading repeats the name as it was
    // given.
    EXPECT_EQ(call("read_obsidian_note", R"({"note_name": "Projects/Plan"})"),
              "## ノート: Projects/Plan\nパス: Projects/Plan.md\n\n```\n" + characters(100) + "\n```");
}

TEST_F(NoteToolsTest, ReadAnswersMissingNotesInText) {
    // This byte is not valid UTF-8, so reading the note fails rather than showing broken text.
    vault.write("broken.md", "caf\xE9");
    // This note lies one folder above the vault, and no name may reach it.
    vault.write("../outside.md", "secret");
    EXPECT_EQ(call("read_obsidian_note", R"({"note_name": "none"})"), "ノート 'none' が見つかりませんでした。");
    EXPECT_EQ(call("read_obsidian_note", R"({"note_name": "../outside"})"),
              "ノート '../outside' が見つかりませんでした。");
    // rfind at position 0 checks only that the answer starts with the read failure.
    EXPECT_EQ(call("read_obsidian_note", R"({"note_name": "broken"})").rfind("ノートの読み取りに失敗しました: ", 0), 0u);
    // Without note_name, the call fails on its arguments before any note is looked up.
    EXPECT_EQ(failure("read_obsidian_note", R"({"max_length": 5})"), "引数エラー: 'note_name' は文字列ではありません。");
    // An empty vault setting counts as no vault.
    vaultSetting = "";
    EXPECT_EQ(call("read_obsidian_note", R"({"note_name": "none"})"), noVault);
}

TEST_F(NoteToolsTest, CreateMakesANewNoteInItsFolder) {
    EXPECT_EQ(call("create_obsidian_note", R"({"folder_path": "Projects/tavlen", "file_name": "Plan.md",
                                               "content": "# Plan"})"),
              "✅ Obsidianファイルを作成しました:\n**パス**: Projects/tavlen/Plan.md");
    EXPECT_EQ(vault.read("Projects/tavlen/Plan.md"), "# Plan");
    // An empty folder puts the note at the vault root. .MD in upper case is not taken as the
    // extension, so .md is added, and a call without content writes an empty file.
    call("create_obsidian_note", R"({"folder_path": "", "file_name": "Plan.MD"})");
    EXPECT_EQ(vault.read("Plan.MD.md"), "");

    const std::string refusal = "' は既に存在します。既存ファイルとの紐付けには link_task_obsidian を使用してください。";
    // A name without .md still finds the existing Plan.md, and the call is refused; the file keeps
    // its content.
    EXPECT_EQ(call("create_obsidian_note", R"({"folder_path": "Projects/tavlen", "file_name": "Plan"})"),
              "❌ ファイル 'Projects/tavlen/Plan.md" + refusal);
    EXPECT_EQ(vault.read("Projects/tavlen/Plan.md"), "# Plan");
    // A folder that bears the note's file name also counts as existing.
    fs::create_directory(vault / "Folder.md");
    EXPECT_EQ(call("create_obsidian_note", R"({"folder_path": "", "file_name": "Folder"})"),
              "❌ ファイル 'Folder.md" + refusal);
    // The folder stays made when the note is refused.
    vault.write("New/Existing.md", "x");
    fs::remove(vault / "New/Existing.md");
    fs::create_directory(vault / "New/Existing.md");
    call("create_obsidian_note", R"({"folder_path": "New", "file_name": "Existing"})");
    EXPECT_TRUE(fs::is_directory(vault / "New"));
}

TEST_F(NoteToolsTest, CreateRefusesWhatWouldLeaveTheVaultOrMakeAHiddenFile) {
    const std::string failed = "❌ ファイルの作成に失敗しました: ";
    const struct {
        const char* arguments;
    } refused[] = {
        {R"({"folder_path": "", "file_name": ".md"})"},
        {R"({"folder_path": "Projects", "file_name": ""})"},
        {R"({"folder_path": "", "file_name": "../escape"})"},
        {R"({"folder_path": "", "file_name": "sub/Plan"})"},  // no folder is made for the name
        {R"({"folder_path": "", "file_name": "/tmp/escape"})"},
    };
    // Each of these is answered with the creation failure, checked only by its start.
    for (const auto& c : refused) {
        EXPECT_EQ(call("create_obsidian_note", c.arguments).rfind(failed, 0), 0u) << c.arguments;
    }
    // A folder path that leaves the vault throws a system_error instead of answering in text.
    EXPECT_THROW(call("create_obsidian_note", R"({"folder_path": "../outside", "file_name": "x"})"),
                 std::system_error);
    // None of the refused calls left a file or a folder behind, inside the vault or beside it.
    EXPECT_FALSE(exists(".md"));
    EXPECT_FALSE(exists("../escape.md"));
    EXPECT_FALSE(exists("../outside"));
    EXPECT_FALSE(exists("sub"));
    // Without folder_path, the call fails on its arguments.
    EXPECT_EQ(failure("create_obsidian_note", R"({"file_name": "x"})"),
              "引数エラー: 'folder_path' は文字列ではありません。");
    vaultSetting = "";
    // With no vault, a valid call is answered with the no-vault text.
    EXPECT_EQ(call("create_obsidian_note", R"({"folder_path": "", "file_name": "x"})"), noVault);
}

// A vault on a drive that is not mounted: each tool that needs its folder says so.
TEST_F(NoteToolsTest, TheVaultToolsSayThatTheVaultFolderCannotBeOpened) {
    vault.write("Projects/Plan.md", "note");
    // The setting names a folder that does not exist below the temporary vault, as an unmounted
    // drive would.
    vaultSetting = (vault / "unmounted").string();
    // The error names the configured path and the system's message for a missing folder.
    const auto cannotOpen = "cannot open the vault folder " + vaultSetting + ": No such file or directory";
    const struct {
        const char* tool;
        const char* arguments;
        std::string answer;
    } cases[] = {
        {"create_obsidian_note", R"({"folder_path": "Projects", "file_name": "New"})",
         "❌ ファイルの作成に失敗しました: " + cannotOpen},
        {"create_obsidian_note", R"({"folder_path": "", "file_name": "New"})",
         "❌ ファイルの作成に失敗しました: " + cannotOpen},
        {"create_canvas", R"({"folder_path": "Boards", "file_name": "New", "nodes": [{"content": "a"}]})",
         "キャンバス作成に失敗: " + cannotOpen},
        {"link_task_obsidian", R"({"task_id": "AAAAAAAA", "note_path": "Projects/Plan.md"})",
         "❌ ファイルの読み取りに失敗しました: " + cannotOpen},
    };
    // create_canvas is checked here too, since it also needs the vault folder.
    for (const auto& c : cases) EXPECT_EQ(call(c.tool, c.arguments), c.answer) << c.tool << " " << c.arguments;
    // No tool created the missing vault folder while failing.
    EXPECT_FALSE(exists("unmounted"));
    // The failed link left Alpha without a note.
    EXPECT_EQ(alpha().obsidianPath, std::nullopt);
}

TEST_F(NoteToolsTest, CreateLinksTheNoteToATask) {
    // AAAA is a prefix of Alpha's identifier, so it finds Alpha.
    EXPECT_EQ(call("create_obsidian_note", R"({"folder_path": "P", "file_name": "A", "task_id": "AAAA"})"),
              "✅ Obsidianファイルを作成しました:\n**パス**: P/A.md\n**紐付けタスク**: Alpha");
    EXPECT_EQ(alpha().obsidianPath, "P/A.md");
    // The empty content leaves the notes as they were, but the link is still made.
    EXPECT_EQ(alpha().notes, "old notes");  // empty content leaves the notes
    // Non-empty content replaces both the notes and the last known content, and a second note
    // replaces the first link.
    call("create_obsidian_note", R"({"folder_path": "P", "file_name": "B", "content": "new", "task_id": "AAAA"})");
    EXPECT_EQ(alpha().obsidianPath, "P/B.md");
    EXPECT_EQ(alpha().notes, "new");
    EXPECT_EQ(alpha().obsidianLastKnownContent, "new");

    // Neither lower case nor an empty identifier finds a task, so matching is case-sensitive. The
    // note is still made, and the link is skipped with a warning.
    for (const std::string taskID : {"aaaa", ""}) {
        EXPECT_EQ(call("create_obsidian_note", R"({"folder_path": "Q", "file_name": "N)" + taskID +
                                                   R"(", "task_id": ")" + taskID + "\"}"),
                  "✅ Obsidianファイルを作成しました:\n**パス**: Q/N" + taskID + ".md\n⚠️ タスクID '" + taskID +
                      "' が見つからず、紐付けはスキップされました。");
    }
    // The skipped links did not change Alpha's note.
    EXPECT_EQ(alpha().obsidianPath, "P/B.md");
}

TEST_F(NoteToolsTest, EditWritesByModeAndNothingForAnUnknownMode) {
    const struct {
        const char* mode;  // null: not given
        const char* after;
        const char* shown;
    } cases[] = {
        {nullptr, "B", "replace"},  {"\"replace\"", "B", "replace"}, {"\"append\"", "A\nB", "append"},
        {"\"prepend\"", "B\nA", "prepend"}, {"5", "B", "replace"},
    };
    // Each case starts from "A" and writes "B". A mode that is not a string, such as the number 5,
    // counts as replace.
    for (const auto& c : cases) {
        vault.write("Notes/Day.md", "A");
        const std::string mode = c.mode ? std::string(R"(, "mode": )") + c.mode : "";
        EXPECT_EQ(call("edit_obsidian_note", R"({"note_name": "Day", "content": "B")" + mode + "}"),
                  std::string("ノートを更新しました:\n**パス**: Notes/Day.md\n**モード**: ") + c.shown);
        EXPECT_EQ(vault.read("Notes/Day.md"), c.after) << c.shown;
    }
    // Unknown modes, including a different case and an empty mode, write nothing and name the
    // mode.
    for (const std::string mode : {"Append", "add", ""}) {
        vault.write("Notes/Day.md", "A");
        EXPECT_EQ(call("edit_obsidian_note", R"({"note_name": "Day", "content": "B", "mode": ")" + mode + "\"}"),
                  "編集に失敗しました: 不明な編集モードです: " + mode);
        EXPECT_EQ(vault.read("Notes/Day.md"), "A");
    }
}

TEST_F(NoteToolsTest, EditLeavesNotesItCannotReadAlone) {
    // A byte that is not valid UTF-8 makes the note unreadable, so the edit must fail before it
    // writes anything.
    vault.write("Latin.md", std::string("caf\xE9"));
    EXPECT_EQ(call("edit_obsidian_note", R"({"note_name": "Latin", "content": "B"})").rfind("編集に失敗しました: ", 0),
              0u);
    // The failed edit left the note's bytes as they were.
    EXPECT_EQ(vault.read("Latin.md"), std::string("caf\xE9"));
    // A missing note is answered in text, not with a failure.
    EXPECT_EQ(call("edit_obsidian_note", R"({"note_name": "none", "content": "B"})"), "ノート 'none' が見つかりません。");
    vaultSetting = "";
    // The arguments are checked before the vault: with no vault, a missing content is still an
    // argument error.
    EXPECT_EQ(failure("edit_obsidian_note", R"({"note_name": "Day"})"), "引数エラー: 'content' は文字列ではありません。");
    EXPECT_EQ(call("edit_obsidian_note", R"({"note_name": "Day", "content": "B"})"),
              "Obsidian Vaultが設定されていません。Settingsで設定してください。");
}

TEST_F(NoteToolsTest, EditsOfOneNoteAtTheSameTimeKeepEveryLine) {
    vault.write("Log.md", "start");
    // The threads share one registry, and each appends its own line to the same note at the same
    // time.
    const auto registry = this->registry();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&registry, i] {
            registry.execute("edit_obsidian_note",
                             R"({"note_name": "Log", "mode": "append", "content": "line )" + std::to_string(i) + "\"}", {});
        });
    }
    for (auto& thread : threads) thread.join();
    const auto text = vault.read("Log.md");
    // Every line survives, so concurrent appends do not overwrite each other; their order is not
    // checked.
    for (int i = 0; i < 8; ++i) EXPECT_NE(text.find("line " + std::to_string(i)), std::string::npos) << text;
}

TEST_F(NoteToolsTest, LinkCopiesTheNoteIntoTheTask) {
    // This note is one character longer than the preview shows, while the other is exactly as
    // long.
    vault.write("Projects/notes.md", characters(201));
    vault.write("Projects/short.md", characters(200));
    // The preview stops after 200 characters and adds "...", while the task's notes and last known
    // content get the whole note.
    EXPECT_EQ(call("link_task_obsidian", R"({"task_id": "AAAA", "note_path": "Projects/notes.md"})"),
              "✅ タスクとObsidianファイルを紐付けました:\n\n**タスク**: Alpha\n**ファイル**: Projects/notes.md"
              "\n**同期した内容** (プレビュー):\n" +
                  characters(200) + "...");
    EXPECT_EQ(alpha().notes, characters(201));
    EXPECT_EQ(alpha().obsidianPath, "Projects/notes.md");
    EXPECT_EQ(alpha().obsidianLastKnownContent, characters(201));
    // A note of exactly 200 characters is shown whole, without "...".
    EXPECT_TRUE(call("link_task_obsidian", R"({"task_id": "AAAA", "note_path": "Projects/short.md"})")
                    .ends_with("\n" + characters(200)));
}

TEST_F(NoteToolsTest, LinkChangesNothingWhenTheTaskOrNoteIsMissing) {
    vault.write("Projects/notes.md", "text");
    vault.write("../outside.md", "secret");
    // An empty identifier matches no task, although it is a prefix of every identifier.
    EXPECT_EQ(call("link_task_obsidian", R"({"task_id": "", "note_path": "Projects/notes.md"})"),
              "❌ タスクID '' のタスクが見つかりませんでした。");
    // A path without .md, a path that leaves the vault and an absolute path each fail to read,
    // because the note path is taken as given below the vault.
    for (const std::string path : {"Projects/notes", "../outside.md", "/etc/passwd"}) {
        EXPECT_EQ(call("link_task_obsidian", R"({"task_id": "AAAA", "note_path": ")" + path + "\"}")
                      .rfind("❌ ファイルの読み取りに失敗しました: ", 0),
                  0u)
            << path;
    }
    // None of the failed links touched Alpha's notes or note.
    EXPECT_EQ(alpha().notes, "old notes");
    EXPECT_EQ(alpha().obsidianPath, std::nullopt);
    vaultSetting = "";
    // Without a vault, linking is answered with the no-vault text.
    EXPECT_EQ(call("link_task_obsidian", R"({"task_id": "AAAA", "note_path": "x"})"), noVault);
}

}  // namespace
}  // namespace tavlen::testing
