/*
 * Builds the server's single table of tools and hands out the parts "tools/list" offers. Each
 * entry pairs a ToolDefinition with a handler. The definition holds a name, a Japanese description
 * and an argument schema with its required names. The handler is a lambda that takes what its
 * executor needs from MCPToolContext and forwards the call to one MCPExecute function.
 * alwaysOffered and vaultTools each build an ordered list, and makeTable joins them, marking only
 * the second list vaultOnly. MCPAllTools keeps the result in a function-local static that is never
 * changed, so MCPOfferedTools can return pointers into it.
 */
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
#include "protocol/ToolSchema.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavlen {
namespace {

using Object = JSONValue::Object;
using Property = ToolSchema::Property;
using Names = std::vector<std::string>;

// Schema for a list of canvas node objects; each object must carry "type" and "content", while
// position and size may be left out. Both "nodes" of create_canvas and "add_nodes" of edit_canvas
// use it, so the two tools accept the same node shape and one change here alters both.
Property canvasNodes(const char* description) {
    return ToolSchema::list(
        description, ToolSchema::item(std::nullopt,
                                      {{"type", ToolSchema::oneOf("ノードタイプ (text, file)", {"text", "file"})},
                                       {"content", ToolSchema::text("テキスト内容またはファイルパス")},
                                       {"x", ToolSchema::number("X座標（省略時は自動配置）")},
                                       {"y", ToolSchema::number("Y座標（省略時は自動配置）")},
                                       {"width", ToolSchema::number("幅（デフォルト: 400）")},
                                       {"height", ToolSchema::number("高さ（デフォルト: 200）")}},
                                      {"type", "content"}));
}

// A list of identifiers: its items have a type and nothing else.
Property identifierList(const char* description) { return ToolSchema::list(description, Property("string")); }

// The task and work-session tools, in the order "tools/list" shows them; none of them needs a
// vault folder. Each element is brace-initialised as {definition, handler}, and the definition as
// {name, description, schema}.
std::vector<MCPTool> alwaysOffered() {
    std::vector<MCPTool> tools;
    tools.push_back(
        {{"get_tasks", "tavlenのタスクを取得します。デフォルトでは進捗中(in_progress)のタスクのみ取得します。",
          ToolSchema::arguments(
              {{"status", ToolSchema::oneOf(
                              "ステータスフィルタ (not_started, in_progress, completed, all)。デフォルト: in_progress",
                              {"not_started", "in_progress", "completed", "all"})},
               {"type", ToolSchema::oneOf("タイプフィルタ (todo, not_todo)", {"todo", "not_todo"})},
               {"limit", ToolSchema::number("最大取得件数 (デフォルト: 20)")}},
              std::nullopt)},
         [](const Object& args, const MCPToolContext& context) {
             // The handler reads the context only when the tool is called, not when the table is
             // built, so each call uses the context passed to it.
             return MCPExecuteGetTasks(args, context.taskStorage);
         }});
    tools.push_back(
        {{"add_task", "tavlenに新しいタスクを追加します。",
          ToolSchema::arguments(
              {{"title", ToolSchema::text("タスクのタイトル")},
               {"type", ToolSchema::oneOf("タスクタイプ (todo, not_todo)。デフォルト: todo", {"todo", "not_todo"})},
               {"notes", ToolSchema::text("タスクのメモ")},
               {"obsidian_path", ToolSchema::text("紐付けるObsidianファイルの相対パス（オプション）")}},
              Names{"title"})},
         [](const Object& args, const MCPToolContext& context) {
             // Gets the optional vaultPath rather than vault(), so a task can be added without a
             // vault; the executor then reads no linked note and leaves the notes as given.
             return MCPExecuteAddTask(args, context.taskStorage, context.vaultPath, context.makeUuid);
         }});
    tools.push_back({{"update_task_status", "tavlenのタスクのステータスや進捗を更新します。",
                      ToolSchema::arguments({{"task_id", ToolSchema::text("タスクID（UUIDの最初の8文字以上）")},
                                             {"status", ToolSchema::oneOf("新しいステータス",
                                                                          {"not_started", "in_progress", "completed"})},
                                             {"progress", ToolSchema::number("進捗度 (0.0 ~ 1.0)")}},
                                            Names{"task_id"})},
                     [](const Object& args, const MCPToolContext& context) {
                         // The current time comes from the context at each call, not from a clock
                         // inside the executor.
                         return MCPExecuteUpdateTaskStatus(args, context.taskStorage, context.now());
                     }});
    // Each activity must carry "title", "timestamp" and "source_identifier"; the schema describes
    // the last one as the key that stops duplicates. Both "date" and "activities" are required.
    tools.push_back(
        {{"update_work_history",
          "作業履歴にアクティビティを追加します。Gitコミットやファイル編集などをカレンダーのタイムラインに反映します。",
          ToolSchema::arguments(
              {{"date", ToolSchema::text("対象日（YYYY-MM-DD形式）")},
               {"activities",
                ToolSchema::list("アクティビティの配列",
                                 ToolSchema::item(std::nullopt,
                                                  {{"title", ToolSchema::text("活動タイトル")},
                                                   {"detail", ToolSchema::text("補足情報")},
                                                   {"timestamp", ToolSchema::text("発生時刻（ISO 8601形式）")},
                                                   {"source_identifier", ToolSchema::text("重複防止キー")}},
                                                  {"title", "timestamp", "source_identifier"}))}},
              Names{"date", "activities"})},
         [](const Object& args, const MCPToolContext& context) {
             // The UUID maker is passed as a function rather than as one identifier, so the
             // executor can make as many as it needs. The argument order here (storage, calendar,
             // now, maker) differs from the readers below, so each call must follow its own
             // executor's signature.
             return MCPExecuteUpdateWorkHistory(args, context.sessionStorage, context.calendar(), context.now(),
                                                context.makeUuid);
         }});
    tools.push_back({{"get_work_sessions",
                      "作業セッション履歴を取得します。日付を指定して、その日の作業タイムラインを確認できます。",
                      ToolSchema::arguments({{"date", ToolSchema::text("日付（YYYY-MM-DD形式）。省略時は今日")},
                                             {"start_date", ToolSchema::text("開始日（YYYY-MM-DD形式）")},
                                             {"end_date", ToolSchema::text("終了日（YYYY-MM-DD形式）")}},
                                            std::nullopt)},
                     [](const Object& args, const MCPToolContext& context) {
                         // No argument is required; this executor takes the current time before
                         // the calendar, the reverse of update_work_history.
                         return MCPExecuteGetWorkSessions(args, context.sessionStorage, context.now(),
                                                          context.calendar());
                     }});
    tools.push_back({{"get_pomodoro_logs",
                      "ポモドーロタイマーの履歴を取得します。フォーカス時間やタスク別の作業時間を確認できます。",
                      ToolSchema::arguments({{"date", ToolSchema::text("特定の日付（YYYY-MM-DD形式）")},
                                             {"start_date", ToolSchema::text("開始日（YYYY-MM-DD形式）")},
                                             {"end_date", ToolSchema::text("終了日（YYYY-MM-DD形式）")}},
                                            std::nullopt)},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteGetPomodoroLogs(args, context.sessionStorage, context.now(),
                                                          context.calendar());
                     }});
    return tools;
}

// The ten tools that work on the vault; makeTable marks every one of them vaultOnly. All handlers
// here except get_task_notes_by_date pass context.vault().
std::vector<MCPTool> vaultTools() {
    std::vector<MCPTool> tools;
    tools.push_back(
        {{"read_obsidian_note", "Obsidianのノートをファイル名またはパスで読み取ります。",
          ToolSchema::arguments({{"note_name", ToolSchema::text("ノート名またはパス（.md拡張子は省略可）")},
                                 {"max_length", ToolSchema::number("最大文字数（デフォルト: 10000）")}},
                                Names{"note_name"})},
         [](const Object& args, const MCPToolContext& context) { return MCPExecuteReadNote(args, context.vault()); }});
    tools.push_back(
        {{"create_obsidian_note", "Obsidianに新しいマークダウンファイルを作成します。",
          ToolSchema::arguments({{"folder_path", ToolSchema::text("保存先フォルダの相対パス（例: Projects/tavlen）")},
                                 {"file_name", ToolSchema::text("ファイル名（.md拡張子は自動付与）")},
                                 {"content", ToolSchema::text("ファイルの初期内容（省略時は空）")},
                                 {"task_id", ToolSchema::text("紐付けるtavlenタスクのID（省略可）")}},
                                Names{"folder_path", "file_name"})},
         [](const Object& args, const MCPToolContext& context) {
             // Also gets the task storage, because an optional "task_id" links the new note to a
             // task.
             return MCPExecuteCreateNote(args, context.vault(), context.taskStorage);
         }});
    // Only "note_name" is required. The schema cannot say which of the other arguments each mode
    // uses, so the descriptions name the mode that reads each one.
    tools.push_back(
        {{"edit_obsidian_note",
          "既存のObsidianノートを編集します。全体置換、追記、先頭挿入、セクション編集、検索置換、位置指定挿入が可能です"
          "。",
          ToolSchema::arguments(
              {{"note_name", ToolSchema::text("ノート名またはパス")},
               {"content", ToolSchema::text("書き込む内容")},
               {"mode",
                ToolSchema::oneOf(
                    "編集モード (replace, append, prepend, edit_section, find_replace, insert_at)。デフォルト: replace",
                    {"replace", "append", "prepend", "edit_section", "find_replace", "insert_at"})},
               {"section", ToolSchema::text("編集対象の見出し名（edit_section モードで使用）")},
               {"find", ToolSchema::text("検索テキスト（find_replace モードで使用）")},
               {"replace", ToolSchema::text("置換テキスト（find_replace モードで使用）")},
               {"line", ToolSchema::number("挿入先の行番号・1始まり（insert_at モードで使用）")},
               {"after_heading", ToolSchema::text("この見出しの後に挿入（insert_at モードで使用）")},
               {"is_regex", ToolSchema::boolean("正規表現を使用（find_replace モード、デフォルト: false）")}},
              Names{"note_name"})},
         [](const Object& args, const MCPToolContext& context) { return MCPExecuteEditNote(args, context.vault()); }});
    // Both the task and the note path are required; the handler needs both the task storage and
    // the vault.
    tools.push_back({{"link_task_obsidian", "タスクとObsidianファイルを紐付け、ファイル内容をタスクメモに同期します。",
                      ToolSchema::arguments({{"task_id", ToolSchema::text("タスクID（UUIDの最初の8文字以上）")},
                                             {"note_path", ToolSchema::text("Obsidianファイルの相対パス")}},
                                            Names{"task_id", "note_path"})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteLinkTaskObsidian(args, context.taskStorage, context.vault());
                     }});
    tools.push_back(
        {{"get_obsidian_files_by_date", "指定した日付に更新されたObsidianファイルを取得します。",
          ToolSchema::arguments({{"date", ToolSchema::text("日付（YYYY-MM-DD形式）。省略時は今日")},
                                 {"include_content", ToolSchema::boolean("ファイル内容を含める（デフォルト: true）")}},
                                std::nullopt)},
         [](const Object& args, const MCPToolContext& context) {
             return MCPExecuteGetObsidianFilesByDate(args, context.vault(), context.now(), context.calendar());
         }});
    tools.push_back({{"get_task_notes_by_date", "指定した日付のタスクメモ・紐付けノートを取得します。",
                      ToolSchema::arguments(
                          {{"date", ToolSchema::text("日付（YYYY-MM-DD形式）。省略時は今日")},
                           {"include_completed", ToolSchema::boolean("完了したタスクを含める（デフォルト: true）")},
                           {"include_in_progress", ToolSchema::boolean("進行中のタスクを含める（デフォルト: true）")},
                           {"include_obsidian_content",
                            ToolSchema::boolean("紐付けObsidianノート内容を含める（デフォルト: true）")}},
                          std::nullopt)},
                     [](const Object& args, const MCPToolContext& context) {
                         // Unlike the other vault tools, this one gets the optional vaultPath
                         // together with the task storage, as add_task does.
                         return MCPExecuteGetTaskNotesByDate(args, context.taskStorage, context.vaultPath,
                                                             context.now(), context.calendar());
                     }});
    // "nodes" is required here as well as checked by the executor, so a client that follows the
    // schema never reaches the missing-argument answer.
    tools.push_back(
        {{"create_canvas",
          "Obsidianにキャンバスファイル(.canvas)を作成します。テキストノードやファイルリンクを配置できます。",
          ToolSchema::arguments({{"folder_path", ToolSchema::text("保存先フォルダの相対パス")},
                                 {"file_name", ToolSchema::text("ファイル名（.canvas拡張子は自動付与）")},
                                 {"nodes", canvasNodes("キャンバスに配置するノードの配列")}},
                                Names{"folder_path", "file_name", "nodes"})},
         [](const Object& args, const MCPToolContext& context) {
             return MCPExecuteCreateCanvas(args, context.vault(), context.makeUuid);
         }});
    tools.push_back({{"read_canvas",
                      "既存のObsidianキャンバスファイル(.canvas)の内容を読み取ります。ノードとエッジの一覧を返します。",
                      ToolSchema::arguments(
                          {{"canvas_name", ToolSchema::text("キャンバス名（.canvas拡張子は省略可）または相対パス")}},
                          Names{"canvas_name"})},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteReadCanvas(args, context.vault());
                     }});
    // Only "canvas_name" is required; all four change lists are optional. The executor answers
    // with a failure when the call changes nothing.
    tools.push_back(
        {{"edit_canvas",
          "既存のObsidianキャンバスファイル(.canvas)を編集します。ノードやエッジの追加・削除ができます。",
          ToolSchema::arguments(
              {{"canvas_name", ToolSchema::text("キャンバス名（.canvas拡張子は省略可）または相対パス")},
               {"add_nodes", canvasNodes("追加するノードの配列")},
               {"remove_node_ids", identifierList("削除するノードIDの配列")},
               {"add_edges",
                ToolSchema::list(
                    "追加するエッジの配列",
                    ToolSchema::item(std::nullopt,
                                     {{"from_node", ToolSchema::text("接続元ノードID")},
                                      {"to_node", ToolSchema::text("接続先ノードID")},
                                      {"from_side", ToolSchema::text("接続元側 (top, bottom, left, right)")},
                                      {"to_side", ToolSchema::text("接続先側 (top, bottom, left, right)")},
                                      {"label", ToolSchema::text("エッジのラベル")}},
                                     {"from_node", "to_node"}))},
               {"remove_edge_ids", identifierList("削除するエッジIDの配列")}},
              Names{"canvas_name"})},
         [](const Object& args, const MCPToolContext& context) {
             return MCPExecuteEditCanvas(args, context.vault(), context.makeUuid);
         }});
    // "include_files" is declared as text with "true"/"false" in its description, not as a boolean
    // like the flags of the other tools, so clients are told to send a string.
    tools.push_back({{"list_obsidian_structure", "Obsidian Vaultのフォルダ・ファイル構成を一覧表示します。",
                      ToolSchema::arguments(
                          {{"path", ToolSchema::text("探索する相対パス（デフォルト: ルート）")},
                           {"include_files", ToolSchema::text("ファイルも表示するか (true/false)。デフォルト: true")},
                           {"max_depth", ToolSchema::number("探索深度（デフォルト: 2）")}},
                          std::nullopt)},
                     [](const Object& args, const MCPToolContext& context) {
                         return MCPExecuteListStructure(args, context.vault());
                     }});
    return tools;
}

// The always-offered tools come first and the vault tools after them, which fixes the order of
// "tools/list". Only the entries from vaultTools are marked vaultOnly here.
std::vector<MCPTool> makeTable() {
    auto tools = alwaysOffered();
    for (auto& tool : vaultTools()) {
        // Setting the mark here, rather than in each entry of vaultTools, means a vault tool added
        // to that list cannot be left unmarked.
        tool.vaultOnly = true;
        tools.push_back(std::move(tool));
    }
    return tools;
}

}  // namespace

const std::vector<MCPTool>& MCPAllTools() {
    // A function-local static is initialised once, even when several threads call at the same
    // time. The vector is never changed afterwards, so references and pointers to its elements
    // stay valid for the rest of the program.
    static const std::vector<MCPTool> table = makeTable();
    return table;
}

// Returns pointers into the static table in its order, so they never dangle. With hasVault true
// every definition is returned; with false only those whose tool is not vaultOnly are returned.
std::vector<const ToolDefinition*> MCPOfferedTools(bool hasVault) {
    std::vector<const ToolDefinition*> offered;
    for (const auto& tool : MCPAllTools()) {
        if (hasVault || !tool.vaultOnly) offered.push_back(&tool.definition);
    }
    return offered;
}

}  // namespace tavlen
