// list_obsidian_structure, get_obsidian_files_by_date, get_task_notes_by_date and
// create_canvas on a real temporary vault.
#include "ToolTestBed.h"
#include "clients/VaultTestSupport.h"
#include "model/JsonText.h"

#include <regex>

namespace tavlen::testing {
namespace {

namespace fs = std::filesystem;

// The vault holds notes at several depths, a canvas, a hidden .obsidian folder, an image and a
// note ending in upper-case .MD. The structure tests below show that only the folders and the
// lower-case .md notes are listed.
class VaultToolsTest : public ToolTestBed {
protected:
    void SetUp() override {
        vault.write("Daily/2025-01-01.md", "day");
        vault.write("Daily/Week/w.md", "week");
        vault.write("Projects/Plan.md", "plan");
        vault.write("Projects/board.canvas", "{}");
        vault.write(".obsidian/app.md", "hidden");
        vault.write("Inbox.md", "inbox");
        vault.write("image.png", "png");
        vault.write("archive/old.md", "old");
        vault.write("Note.MD", "upper");
    }
};

// Folders and notes are interleaved in one order by name, with upper case before lower, so
// "archive" comes after "Projects". Each level is indented two more spaces, and every folder
// except the root ends in "/".
TEST_F(VaultToolsTest, StructureListsFoldersAndNotesByName) {
    EXPECT_EQ(call("list_obsidian_structure"),
              "📁 /\n  📁 Daily/\n    📄 2025-01-01.md\n    📁 Week/\n  📄 Inbox.md\n  📁 Projects/\n    📄 Plan.md\n"
              "  📁 archive/\n    📄 old.md");
    // include_files given as the string "false" hides the notes, and max_depth 1 keeps only the
    // first level of folders.
    EXPECT_EQ(call("list_obsidian_structure", R"({"include_files": "false", "max_depth": 1})"),
              "📁 /\n  📁 Daily/\n  📁 Projects/\n  📁 archive/");
    // A path lists from that folder, and the root line shows the path as given, without a slash;
    // max_depth 5 reaches Week/w.md.
    EXPECT_EQ(call("list_obsidian_structure", R"({"path": "Daily", "include_files": false, "max_depth": 5})"),
              "📁 Daily\n  📄 2025-01-01.md\n  📁 Week/\n    📄 w.md");
    // A hidden folder is listed when it is named directly, although the root listing leaves it
    // out.
    EXPECT_EQ(call("list_obsidian_structure", R"({"path": ".obsidian"})"), "📁 .obsidian\n  📄 app.md");
    // Each of these ends in the empty-folder line: a depth of zero or below, a path naming a note
    // instead of a folder, and Projects with its notes hidden, since its canvas is never listed.
    for (const std::string arguments : {R"({"max_depth": 0})", R"({"max_depth": -3})", R"({"path": "Inbox.md"})",
                                        R"({"path": "Projects", "include_files": "false"})"}) {
        EXPECT_TRUE(call("list_obsidian_structure", arguments).ends_with("\n  (空のフォルダ)")) << arguments;
    }
}

// Going above the vault with "..", giving an absolute path, or following a link to a folder
// outside all give the not-found message, with the path quoted exactly as given.
TEST_F(VaultToolsTest, StructureStaysInsideTheVault) {
    TempDir outside;
    outside.write("secret.md", "x");
    fs::create_directory_symlink(outside.path(), vault / "linked");
    for (const std::string path : {"../", "..", "/etc", "linked", "Projects/../../"}) {
        EXPECT_EQ(call("list_obsidian_structure", R"({"path": ")" + path + "\"}"),
                  "❌ パス '" + path + "' が見つかりませんでした。")
            << path;
    }
    // A linked folder is listed by name but never opened.
    EXPECT_EQ(call("list_obsidian_structure").find("secret"), std::string::npos);
    // A vault setting naming a missing folder gives not-found with an empty path. An empty setting
    // gives the not-configured warning instead.
    vaultSetting = (vault / "missing").string();
    EXPECT_EQ(call("list_obsidian_structure"), "❌ パス '' が見つかりませんでした。");
    vaultSetting = "";
    EXPECT_EQ(call("list_obsidian_structure"), "⚠️ Obsidian Vaultが設定されていません。Settingsで設定してください。");
}

// Every fixture file is dated a day before 2025-01-15 in Berlin. Only today.md at 09:00 and
// Board.canvas at 10:05 fall on that day, and `now` at noon makes it the default date.
TEST_F(VaultToolsTest, FilesOfADayByType) {
    const auto berlin = *LocalCalendar::named("Europe/Berlin");
    const Date day = *berlin.date(2025, 1, 15);
    for (const auto& entry : fs::recursive_directory_iterator(vault.path())) setModified(entry.path(), day - 86400);
    // Making the note 2001 characters long exercises the cut: the listing shows the first 2000
    // characters and then an omission line.
    setModified(vault.write("Daily/today.md", std::string(2001, 'a')), day + 9 * 3600);
    // The content shown for the canvas is its card's text, "card", not the raw JSON.
    setModified(vault.write("Board.canvas", R"({"nodes":[{"id":"1","type":"text","text":"card","x":0,"y":0,"width":1,"height":1}],"edges":[]})"),
                day + 10 * 3600 + 5 * 60);
    now = day + 12 * 3600;

    // With no arguments both file types and their content are included. Each entry gives the type
    // and the local time of its last change.
    EXPECT_EQ(call("get_obsidian_files_by_date"),
              "# Obsidianファイル (2件)\n\n## Board.canvas\n- タイプ: Canvas\n- 更新時刻: 10:05\n\n```\ncard\n```\n\n"
              "## Daily/today.md\n- タイプ: Markdown\n- 更新時刻: 09:00\n\n```\n" +
                  std::string(2000, 'a') + "\n... (省略)\n```\n\n");
    // file_types is trimmed and compared without regard to case, and include_content false drops
    // the code blocks.
    EXPECT_EQ(call("get_obsidian_files_by_date", R"({"date": "2025-01-15", "file_types": " MARKDOWN ",
                                                    "include_content": false})"),
              "# Obsidianファイル (1件)\n\n## Daily/today.md\n- タイプ: Markdown\n- 更新時刻: 09:00\n\n");
    // Unknown types in a list are dropped, so "txt,md" keeps md, but a list with no known type
    // gives the valid-types message. 23:30 UTC on the 15th is 00:30 on the 16th in Berlin, so it
    // selects the 16th. A date that does not parse falls back to today.
    const struct {
        const char* arguments;
        const char* begins;
    } cases[] = {
        {R"({"file_types": "txt,md", "include_content": false})", "# Obsidianファイル (1件)\n\n## Daily/today.md"},
        {R"({"file_types": "Canvas, md", "include_content": false})", "# Obsidianファイル (2件)"},
        {R"({"file_types": "txt"})", "有効なファイルタイプを指定してください: md, canvas"},
        {R"({"date": "2025-01-16"})", "指定した日付（2025-01-16）に更新されたファイルはありませんでした。"},
        {R"({"date": "2025-01-15T23:30:00Z"})", "指定した日付（2025-01-16）に更新されたファイルはありませんでした。"},
        {R"({"date": "not a date", "file_types": "canvas"})", "# Obsidianファイル (1件)\n\n## Board.canvas"},
    };
    // rfind with position 0 returns 0 only when the output begins with the expected text.
    for (const auto& c : cases) {
        EXPECT_EQ(call("get_obsidian_files_by_date", c.arguments).rfind(c.begins, 0), 0u) << c.arguments;
    }
    // A configured vault that is missing is named in its message, and this check comes before
    // file_types; "txt" alone would otherwise give the type message.
    vaultSetting = (vault / "gone").string();
    EXPECT_EQ(call("get_obsidian_files_by_date", R"({"file_types": "txt"})"),
              "Obsidian vaultが見つかりません: " + vaultSetting);
    vaultSetting = "";
    EXPECT_EQ(call("get_obsidian_files_by_date"),
              "Obsidian vaultが設定されていません。Settingsでvaultを設定してください。");
}

// A completion at 23:59 Berlin time on May 1 counts for that day, while one at midnight on May 2
// does not. The in-progress task without notes and the not-started task with notes are both absent
// from the two entries expected below.
TEST_F(VaultToolsTest, TaskNotesOfADay) {
    const auto berlin = *LocalCalendar::named("Europe/Berlin");
    auto done = makeTask("AAAAAAAA-0000-4000-8000-000000000001", "Done late", TaskStatus::completed, 1);
    done.completedAt = *berlin.date(2024, 5, 1, 23, 59);
    done.notes = "wrap up";
    done.obsidianPath = "Projects/Plan.md";
    auto nextDay = makeTask("BBBBBBBB-0000-4000-8000-000000000002", "Next day", TaskStatus::completed, 1);
    nextDay.completedAt = *berlin.date(2024, 5, 2);
    nextDay.notes = "x";
    auto running = makeTask("CCCCCCCC-0000-4000-8000-000000000003", "Running", TaskStatus::inProgress, 0.999);
    running.notes = "ongoing";
    running.obsidianPath = "missing.md";
    auto silent = makeTask("DDDDDDDD-0000-4000-8000-000000000004", "No notes", TaskStatus::inProgress, 0.5);
    auto waiting = makeTask("EEEEEEEE-0000-4000-8000-000000000005", "Not started", TaskStatus::notStarted);
    waiting.notes = "ignored";
    setTasks({done, nextDay, running, silent, waiting});
    // 1501 characters, so the linked note is shown cut at 1500 with an omission line.
    vault.write("Projects/Plan.md", std::string(1501, 'p'));

    // Running has no completion time, yet it is listed for May 1. Its progress of 0.999 shows as
    // 99%, so the percentage is cut and not rounded. Its linked note missing.md does not exist, so
    // that entry ends with a read-error line.
    const auto text = call("get_task_notes_by_date", R"({"date": "2024-05-01"})");
    EXPECT_TRUE(text.starts_with("# タスクメモ (2件)\n\n## Done late\n- ステータス: 完了\n- 進捗: 100%\n- 完了時刻: 23:59\n\n"
                                 "**メモ:**\nwrap up\n\n**紐付けノート (Projects/Plan.md):**\n```\n" +
                                 std::string(1500, 'p') + "\n... (省略)\n```\n\n"
                                 "## Running\n- ステータス: 進行中\n- 進捗: 99%\n\n**メモ:**\nongoing\n\n"
                                 "**紐付けノート:** 読み込みエラー: "))
        << text;
    // Every entry, the last one included, ends with a blank line.
    EXPECT_TRUE(text.ends_with("\n\n"));
    // include_obsidian_content false drops the linked-note block, and include_in_progress false
    // drops Running.
    EXPECT_EQ(call("get_task_notes_by_date", R"({"date": "2024-05-01", "include_obsidian_content": false,
                                                 "include_in_progress": false})"),
              "# タスクメモ (1件)\n\n## Done late\n- ステータス: 完了\n- 進捗: 100%\n- 完了時刻: 23:59\n\n"
              "**メモ:**\nwrap up\n\n");
    // With both kinds excluded no task qualifies, and the answer names the date that was asked
    // for.
    EXPECT_EQ(call("get_task_notes_by_date", R"({"date": "2024-05-01", "include_in_progress": false,
                                                 "include_completed": false})"),
              "指定した日付（2024-05-01）に対象となるタスクがありませんでした。");
    // With no vault set, the May 2 listing contains no linked-note line.
    vaultSetting = "";
    EXPECT_EQ(call("get_task_notes_by_date", R"({"date": "2024-05-02", "include_in_progress": 0})")
                  .find("紐付けノート"),
              std::string::npos);
}

// Defaults are 400 by 200, and nodes are placed by index in rows of three, 450 apart across and
// 250 down. Index 5 lands at column 5 % 3 = 2 and row 1, giving x 900 and y 250. Index 3 keeps its
// own values cut toward zero: 10.7 becomes 10, -10.7 becomes -10 and 300.9 becomes 300. Its height
// "tall" is not a number, so it takes 200.
TEST_F(VaultToolsTest, CanvasLaysOutCardsInRowsOfThree) {
    EXPECT_EQ(call("create_canvas", R"({"folder_path": "Boards/New", "file_name": "Board.canvas", "nodes": [
        {"type": "text", "content": "one"}, {"type": "file", "content": "Projects/Plan.md"}, {"type": "group"},
        {"content": "four", "x": 10.7, "y": -10.7, "width": 300.9, "height": "tall"}, {"x": 5},
        {"x": 1e300, "y": -9007199254740992, "width": 1e19, "height": -1e300}]})"),
              "キャンバスを作成しました:\n**パス**: Boards/New/Board.canvas\n**ノード数**: 6");
    // In the written file "edges" comes before "nodes", and the text spans several lines.
    const auto text = vault.read("Boards/New/Board.canvas");
    EXPECT_LT(text.find("\"edges\""), text.find("\"nodes\""));
    EXPECT_NE(text.find('\n'), std::string::npos);
    const auto canvas = JsonText::parse(text);
    EXPECT_EQ(canvas["edges"], Json::array());
    const auto& nodes = canvas["nodes"];
    ASSERT_EQ(nodes.size(), 6u);
    // Each id is eight lower-case hexadecimal characters, and the set shows that all six differ.
    const std::regex id("[0-9a-f]{8}");
    std::set<std::string> ids;
    for (const auto& node : nodes) {
        EXPECT_TRUE(std::regex_match(node["id"].get<std::string>(), id)) << node.dump();
        ids.insert(node["id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), 6u);
    // Removes the random id so that the remaining fields can be compared as fixed text.
    const auto without = [](Json node) {
        node.erase("id");
        return node.dump();
    };
    EXPECT_EQ(without(nodes[0]), R"({"height":200,"text":"one","type":"text","width":400,"x":0,"y":0})");
    // Type "file" stores its content under "file"; a group stores no text; a node with no type
    // becomes text with empty text.
    EXPECT_EQ(without(nodes[1]), R"({"file":"Projects/Plan.md","height":200,"type":"file","width":400,"x":450,"y":0})");
    EXPECT_EQ(without(nodes[2]), R"({"height":200,"type":"group","width":400,"x":900,"y":0})");
    EXPECT_EQ(without(nodes[3]), R"({"height":200,"text":"four","type":"text","width":300,"x":10,"y":-10})");
    EXPECT_EQ(without(nodes[4]), R"({"height":200,"text":"","type":"text","width":400,"x":5,"y":250})");
    // Numbers beyond the integer range take the defaults, never an undefined conversion.
    EXPECT_EQ(without(nodes[5]), R"({"height":200,"text":"","type":"text","width":400,"x":900,"y":250})");
}

TEST_F(VaultToolsTest, CanvasIsNeverWrittenOverAnythingOrOutsideTheVault) {
    // An empty folder_path writes at the vault root, and ".canvas" is added to a name that lacks
    // it.
    EXPECT_EQ(call("create_canvas", R"({"folder_path": "", "file_name": "Board", "nodes": []})"),
              "キャンバスを作成しました:\n**パス**: Board.canvas\n**ノード数**: 0");
    EXPECT_EQ(JsonText::parse(vault.read("Board.canvas")), JsonText::parse(R"({"edges": [], "nodes": []})"));
    // An existing file is not replaced; the tool answers that it already exists.
    EXPECT_EQ(call("create_canvas", R"({"folder_path": "", "file_name": "Board.canvas", "nodes": []})"),
              "ファイル 'Board.canvas' は既に存在します。");
    // nodes must be an array of objects. A string holding JSON, an array holding a number, null
    // and a missing nodes all give the parse message.
    for (const std::string nodes : {R"("[]")", R"([1])", "null"}) {
        EXPECT_EQ(call("create_canvas", R"({"folder_path": "B", "file_name": "x", "nodes": )" + nodes + "}"),
                  "nodes パラメータの解析に失敗しました。");
    }
    EXPECT_EQ(call("create_canvas", R"({"folder_path": "B", "file_name": "y"})"),
              "nodes パラメータの解析に失敗しました。");
    // The folder B exists after these refusals, so it is created before nodes are checked, yet no
    // x.canvas is written.
    EXPECT_TRUE(fs::is_directory(vault / "B"));
    EXPECT_FALSE(fs::exists(vault / "B/x.canvas"));
    // A name that is only the extension, an empty name, and names with a relative or an absolute
    // path each give the creation-failure message and write no file.
    for (const std::string name : {".canvas", "", "../escape", "/tmp/escape"}) {
        EXPECT_EQ(call("create_canvas", R"({"folder_path": "", "file_name": ")" + name + R"(", "nodes": []})")
                      .rfind("キャンバス作成に失敗: ", 0),
                  0u)
            << name;
    }
    EXPECT_FALSE(fs::exists(vault / ".canvas"));
    EXPECT_FALSE(fs::exists(vault / "../escape.canvas"));
    EXPECT_THROW(call("create_canvas", R"({"folder_path": "../out", "file_name": "x", "nodes": []})"),
                 std::system_error);
    // failure returns the exception text: a missing file_name throws an argument error instead of
    // returning text.
    EXPECT_EQ(failure("create_canvas", R"({"folder_path": ""})"), "引数エラー: 'file_name' は文字列ではありません。");
    // With no vault set, even valid arguments get the not-configured message.
    vaultSetting = "";
    EXPECT_EQ(call("create_canvas", R"({"folder_path": "", "file_name": "x", "nodes": []})"),
              "Obsidian Vaultが設定されていません。Settingsで設定してください。");
}

}  // namespace
}  // namespace tavlen::testing
