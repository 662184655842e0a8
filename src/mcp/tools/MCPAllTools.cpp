#include "mcp/tools/MCPAllTools.h"

#include "mcp/tools/MCPExecuteAddTask.h"
#include "mcp/tools/MCPExecuteCreateCanvas.h"
#include "mcp/tools/MCPExecuteCreateNote.h"
#include "mcp/tools/MCPExecuteEditCanvas.h"
#include "mcp/tools/MCPExecuteEditNote.h"
#include "mcp/tools/MCPExecuteGetObsidianFilesByDate.h"
#include "mcp/tools/MCPExecuteGetPomodoroLogs.h"
#include "mcp/tools/MCPExecuteGetTaskNotesByDate.h"
#include "mcp/tools/MCPExecuteGetTasks.h"
#include "mcp/tools/MCPExecuteGetWorkSessions.h"
#include "mcp/tools/MCPExecuteLinkTaskObsidian.h"
#include "mcp/tools/MCPExecuteListStructure.h"
#include "mcp/tools/MCPExecuteReadCanvas.h"
#include "mcp/tools/MCPExecuteReadNote.h"
#include "mcp/tools/MCPExecuteUpdateTaskStatus.h"
#include "mcp/tools/MCPExecuteUpdateWorkHistory.h"

#include <initializer_list>
#include <utility>

namespace tavlen {
namespace {

using Object = JSONValue::Object;
using Array = JSONValue::Array;
using Parameter = std::pair<std::string, JSONValue>;

JSONValue parameter(const char* type, const char* description) {
    return Object{{"type", type}, {"description", description}};
}

JSONValue text(const char* description) { return parameter("string", description); }
JSONValue number(const char* description) { return parameter("number", description); }
JSONValue boolean(const char* description) { return parameter("boolean", description); }

JSONValue choice(const char* description, std::initializer_list<const char*> values) {
    Array cases;
    for (const char* value : values) cases.emplace_back(value);
    return Object{{"type", "string"}, {"description", description}, {"enum", std::move(cases)}};
}

Array names(std::initializer_list<const char*> required) {
    Array list;
    for (const char* name : required) list.emplace_back(name);
    return list;
}

// An object schema; "required" only when a list is given.
JSONValue objectSchema(std::initializer_list<Parameter> properties, std::initializer_list<const char*> required = {}) {
    Object schema{{"type", "object"}, {"properties", Object(properties.begin(), properties.end())}};
    if (required.size() > 0) schema.emplace("required", names(required));
    return schema;
}

JSONValue listOf(const char* description, JSONValue items) {
    return Object{{"type", "array"}, {"description", description}, {"items", std::move(items)}};
}

JSONValue identifierList(const char* description) { return listOf(description, Object{{"type", "string"}}); }

JSONValue canvasNodes(const char* description) {
    return listOf(description, objectSchema({{"type", choice("ノードタイプ (text, file)", {"text", "file"})},
                                             {"content", text("テキスト内容またはファイルパス")},
                                             {"x", number("X座標（省略時は自動配置）")},
                                             {"y", number("Y座標（省略時は自動配置）")},
                                             {"width", number("幅（デフォルト: 400）")},
                                             {"height", number("高さ（デフォルト: 200）")}},
                                            {"type", "content"}));
}

std::vector<MCPTool> alwaysOffered() {
    std::vector<MCPTool> tools;
    tools.push_back(
        {{"get_tasks", "tavlenのタスクを取得します。デフォルトでは進捗中(in_progress)のタスクのみ取得します。",
          objectSchema(
              {{"status",
                choice("ステータスフィルタ (not_started, in_progress, completed, all)。デフォルト: in_progress",
                       {"not_started", "in_progress", "completed", "all"})},
               {"type", choice("タイプフィルタ (todo, not_todo)", {"todo", "not_todo"})},
               {"limit", number("最大取得件数 (デフォルト: 20)")}})},
         [](const Object& args, const MCPToolContext& context) {
             return MCPExecuteGetTasks(args, context.taskStorage);
         }});
    tools.push_back(
        {{"add_task", "tavlenに新しいタスクを追加します。",
          objectSchema({{"title", text("タスクのタイトル")},
                        {"type", choice("タスクタイプ (todo, not_todo)。デフォルト: todo", {"todo", "not_todo"})},
                        {"notes", text("タスクのメモ")},
                        {"obsidian_path", text("紐付けるObsidianファイルの相対パス（オプション）")}},
                       {"title"})},
         [](const Object& args, const MCPToolContext& context) {
             return MCPExecuteAddTask(args, context.taskStorage, context.vaultPath, context.makeUuid);
         }});
    tools.push_back({{"update_task_status", "tavlenのタスクのステータスや進捗を更新します。",
                      objectSchema({{"task_id", text("タスクID（UUIDの最初の8文字以上）")},
                                    {"status", choice("新しいステータス", {"not_started", "in_progress", "completed"})},
                                    {"progress", number("進捗度 (0.0 ~ 1.0)")}},
                                   {"task_id"})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteUpdateTaskStatus(args, context.taskStorage, context.now());
                     }});
    tools.push_back(
        {{"update_work_history",
          "作業履歴にアクティビティを追加します。Gitコミットやファイル編集などをカレンダーのタイムラインに反映します。",
          objectSchema({{"date", text("対象日（YYYY-MM-DD形式）")},
                        {"activities",
                         listOf("アクティビティの配列", objectSchema({{"title", text("活動タイトル")},
                                                                      {"detail", text("補足情報")},
                                                                      {"timestamp", text("発生時刻（ISO 8601形式）")},
                                                                      {"source_identifier", text("重複防止キー")}},
                                                                     {"title", "timestamp", "source_identifier"}))}},
                       {"date", "activities"})},
         [](const Object& args, const MCPToolContext& context) {
             return MCPExecuteUpdateWorkHistory(args, context.sessionStorage, context.calendar(), context.now(),
                                                context.makeUuid);
         }});
    tools.push_back({{"get_work_sessions",
                      "作業セッション履歴を取得します。日付を指定して、その日の作業タイムラインを確認できます。",
                      objectSchema({{"date", text("日付（YYYY-MM-DD形式）。省略時は今日")},
                                    {"start_date", text("開始日（YYYY-MM-DD形式）")},
                                    {"end_date", text("終了日（YYYY-MM-DD形式）")}})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteGetWorkSessions(args, context.sessionStorage, context.now(),
                                                          context.calendar());
                     }});
    tools.push_back({{"get_pomodoro_logs",
                      "ポモドーロタイマーの履歴を取得します。フォーカス時間やタスク別の作業時間を確認できます。",
                      objectSchema({{"date", text("特定の日付（YYYY-MM-DD形式）")},
                                    {"start_date", text("開始日（YYYY-MM-DD形式）")},
                                    {"end_date", text("終了日（YYYY-MM-DD形式）")}})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteGetPomodoroLogs(args, context.sessionStorage, context.now(),
                                                          context.calendar());
                     }});
    return tools;
}

std::vector<MCPTool> vaultTools() {
    std::vector<MCPTool> tools;
    tools.push_back(
        {{"read_obsidian_note", "Obsidianのノートをファイル名またはパスで読み取ります。",
          objectSchema({{"note_name", text("ノート名またはパス（.md拡張子は省略可）")},
                        {"max_length", number("最大文字数（デフォルト: 10000）")}},
                       {"note_name"})},
         [](const Object& args, const MCPToolContext& context) { return MCPExecuteReadNote(args, context.vault()); }});
    tools.push_back({{"create_obsidian_note", "Obsidianに新しいマークダウンファイルを作成します。",
                      objectSchema({{"folder_path", text("保存先フォルダの相対パス（例: Projects/tavlen）")},
                                    {"file_name", text("ファイル名（.md拡張子は自動付与）")},
                                    {"content", text("ファイルの初期内容（省略時は空）")},
                                    {"task_id", text("紐付けるtavlenタスクのID（省略可）")}},
                                   {"folder_path", "file_name"})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteCreateNote(args, context.vault(), context.taskStorage);
                     }});
    tools.push_back(
        {{"edit_obsidian_note",
          "既存のObsidianノートを編集します。全体置換、追記、先頭挿入、セクション編集、検索置換、位置指定挿入が可能です"
          "。",
          objectSchema(
              {{"note_name", text("ノート名またはパス")},
               {"content", text("書き込む内容")},
               {"mode",
                choice(
                    "編集モード (replace, append, prepend, edit_section, find_replace, insert_at)。デフォルト: replace",
                    {"replace", "append", "prepend", "edit_section", "find_replace", "insert_at"})},
               {"section", text("編集対象の見出し名（edit_section モードで使用）")},
               {"find", text("検索テキスト（find_replace モードで使用）")},
               {"replace", text("置換テキスト（find_replace モードで使用）")},
               {"line", number("挿入先の行番号・1始まり（insert_at モードで使用）")},
               {"after_heading", text("この見出しの後に挿入（insert_at モードで使用）")},
               {"is_regex", boolean("正規表現を使用（find_replace モード、デフォルト: false）")}},
              {"note_name"})},
         [](const Object& args, const MCPToolContext& context) { return MCPExecuteEditNote(args, context.vault()); }});
    tools.push_back({{"link_task_obsidian", "タスクとObsidianファイルを紐付け、ファイル内容をタスクメモに同期します。",
                      objectSchema({{"task_id", text("タスクID（UUIDの最初の8文字以上）")},
                                    {"note_path", text("Obsidianファイルの相対パス")}},
                                   {"task_id", "note_path"})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteLinkTaskObsidian(args, context.taskStorage, context.vault());
                     }});
    tools.push_back({{"get_obsidian_files_by_date", "指定した日付に更新されたObsidianファイルを取得します。",
                      objectSchema({{"date", text("日付（YYYY-MM-DD形式）。省略時は今日")},
                                    {"include_content", boolean("ファイル内容を含める（デフォルト: true）")}})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteGetObsidianFilesByDate(args, context.vault(), context.now(),
                                                                 context.calendar());
                     }});
    tools.push_back({{"get_task_notes_by_date", "指定した日付のタスクメモ・紐付けノートを取得します。",
                      objectSchema({{"date", text("日付（YYYY-MM-DD形式）。省略時は今日")},
                                    {"include_completed", boolean("完了したタスクを含める（デフォルト: true）")},
                                    {"include_in_progress", boolean("進行中のタスクを含める（デフォルト: true）")},
                                    {"include_obsidian_content",
                                     boolean("紐付けObsidianノート内容を含める（デフォルト: true）")}})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteGetTaskNotesByDate(args, context.taskStorage, context.vaultPath,
                                                             context.now(), context.calendar());
                     }});
    tools.push_back(
        {{"create_canvas",
          "Obsidianにキャンバスファイル(.canvas)を作成します。テキストノードやファイルリンクを配置できます。",
          objectSchema({{"folder_path", text("保存先フォルダの相対パス")},
                        {"file_name", text("ファイル名（.canvas拡張子は自動付与）")},
                        {"nodes", canvasNodes("キャンバスに配置するノードの配列")}},
                       {"folder_path", "file_name", "nodes"})},
         [](const Object& args, const MCPToolContext& context) {
             return MCPExecuteCreateCanvas(args, context.vault(), context.makeUuid);
         }});
    tools.push_back({{"read_canvas",
                      "既存のObsidianキャンバスファイル(.canvas)の内容を読み取ります。ノードとエッジの一覧を返します。",
                      objectSchema({{"canvas_name", text("キャンバス名（.canvas拡張子は省略可）または相対パス")}},
                                   {"canvas_name"})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteReadCanvas(args, context.vault());
                     }});
    tools.push_back(
        {{"edit_canvas",
          "既存のObsidianキャンバスファイル(.canvas)を編集します。ノードやエッジの追加・削除ができます。",
          objectSchema({{"canvas_name", text("キャンバス名（.canvas拡張子は省略可）または相対パス")},
                        {"add_nodes", canvasNodes("追加するノードの配列")},
                        {"remove_node_ids", identifierList("削除するノードIDの配列")},
                        {"add_edges", listOf("追加するエッジの配列",
                                             objectSchema({{"from_node", text("接続元ノードID")},
                                                           {"to_node", text("接続先ノードID")},
                                                           {"from_side", text("接続元側 (top, bottom, left, right)")},
                                                           {"to_side", text("接続先側 (top, bottom, left, right)")},
                                                           {"label", text("エッジのラベル")}},
                                                          {"from_node", "to_node"}))},
                        {"remove_edge_ids", identifierList("削除するエッジIDの配列")}},
                       {"canvas_name"})},
         [](const Object& args, const MCPToolContext& context) {
             return MCPExecuteEditCanvas(args, context.vault(), context.makeUuid);
         }});
    tools.push_back({{"list_obsidian_structure", "Obsidian Vaultのフォルダ・ファイル構成を一覧表示します。",
                      objectSchema({{"path", text("探索する相対パス（デフォルト: ルート）")},
                                    {"include_files", text("ファイルも表示するか (true/false)。デフォルト: true")},
                                    {"max_depth", number("探索深度（デフォルト: 2）")}})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteListStructure(args, context.vault());
                     }});
    return tools;
}

std::vector<MCPTool> makeTable() {
    auto tools = alwaysOffered();
    for (auto& tool : vaultTools()) {
        tool.vaultOnly = true;
        tools.push_back(std::move(tool));
    }
    return tools;
}

}  // namespace

const std::vector<MCPTool>& MCPAllTools() {
    static const std::vector<MCPTool> table = makeTable();
    return table;
}

std::vector<MCPToolDef> MCPOfferedTools(bool hasVault) {
    std::vector<MCPToolDef> offered;
    for (const auto& tool : MCPAllTools()) {
        if (hasVault || !tool.vaultOnly) offered.push_back(tool.definition);
    }
    return offered;
}

}  // namespace tavlen
