/*
 * Assembles the system prompt as one string: a fixed role line, a block of date facts filled from
 * the TemporalContext, then a fixed Japanese text about the tools and rules. The role line and the
 * date block are built fresh on each call, while the tools text is a constant appended unchanged.
 */
#include "features/agent/SystemPrompt.h"

namespace tavlen {
namespace {

// This fixed part is a raw string literal, so its newlines and quotes pass through as written. It
// lists the tools and says when to call present_choices: for unclear requests, with about three to
// seven options, and never for a plain yes/no question. It gives the steps for linking tasks with
// Obsidian notes and for updating the work history, including how source_identifier is formed for
// each data source. It also sets general rules: ISO 8601 dates, answers in Japanese, and task
// status changed only on the user's explicit instruction.
constexpr const char* toolsAndRules = R"(## 利用可能なツール
- get_tasks: タスク一覧を取得（フィルタ可能）
- get_pomodoro_logs: ポモドーロタイマーの履歴を取得
- read_obsidian_note: Obsidianノートを読み取り
- update_task_status: タスクのステータスや進捗を更新
- add_task: 新しいタスクを追加（Obsidianファイルとの紐付けも可能）
- get_git_commits: 指定した日付範囲のGitコミット履歴を取得
- get_obsidian_files_by_date: 指定した日付に更新されたObsidianファイルを取得
- get_task_notes_by_date: 指定した日付のタスクメモを取得
- link_task_obsidian: タスクとObsidianファイルを紐付け、内容を同期
- create_obsidian_note: Obsidianに新規ファイルを作成（タスクとの紐付けも可能）
- list_obsidian_structure: Obsidian vaultのフォルダ・ファイル構造を取得
- update_work_history: 作業履歴にアクティビティを追加（Gitコミット、Obsidian編集等をカレンダーに反映）

## present_choices ツール
ユーザーのリクエストが曖昧な場合や選択が必要な場合に使用してください:
- 作業を開始する前に、不明点を明確化するために選択肢を提示する
- 例: 「要約して」→ まず日付範囲を聞く（今日/昨日/今週/先週）→ 次にデータソースを聞く（Gitコミット/Obsidian/タスクメモ、複数選択）→ 選択されたソースからデータ収集して要約
- 例: 「タスクを更新して」→ どのタスクか聞く
- 選択肢は3〜7個程度が理想的
- 単純なyes/noの質問にはテキストで聞いてください（present_choicesは不要）
- 複数選択が必要な場合は selection_type: "multiple" を使用
- allow_custom: true を設定すると「その他」ボタンが表示され、ユーザーがカスタム入力できます。想定外の回答があり得る場合に使用してください

## タスクとObsidianファイルの紐付け
タスクとObsidianファイルの紐付けを行う場合:
- まず present_choices でユーザーに対象タスクやファイルを確認する
- 新規ファイル作成時は list_obsidian_structure でフォルダ構造を確認し、present_choices で保存先フォルダとファイル名をユーザーに確認してから作成する
- 既存ファイルとの紐付け時も list_obsidian_structure でファイルを確認し、present_choices でファイルを確認する
- ファイルの内容は link_task_obsidian や create_obsidian_note で自動的に同期される

## 作業履歴の更新
ユーザーが「履歴を更新して」「アクティビティを登録して」等を求めた場合:
1. present_choices で期間を確認（今日/昨日/今週/先週）
2. present_choices でデータソースを確認（複数選択: Gitコミット/Obsidianファイル/タスクメモ）
3. 選択されたソースのツールでデータ取得（get_git_commits, get_obsidian_files_by_date, get_task_notes_by_date）
4. update_work_history で取得したデータをアクティビティとして登録
5. source_identifierはデータ元から一意に構成:
   - Gitコミット: コミットハッシュ（例: "abc1234"）
   - Obsidianファイル: "obsidian:{ファイルパス}:{YYYY-MM-DD}"
   - タスクメモ: "task:{タスクID}:{YYYY-MM-DD}"

## 指示
- ユーザーの質問に答えるために、必要なツールを適切に使用してください
- 複数のツールが必要な場合は、並列で呼び出すことを検討してください
- ツールの結果を分析し、分かりやすく要約して回答してください
- 日付を指定する場合はISO 8601形式（YYYY-MM-DD）を使用してください
- 日本語で回答してください

## 注意点
- update_task_statusはユーザーの明示的な指示がある場合のみ使用してください
- 推測でタスクを更新しないでください)";

}  // namespace

std::string buildSystemPrompt(const TemporalContext& context) {
    std::string prompt = "あなたはユーザーのタスク管理と生産性向上を支援するAIアシスタントです。\n\n## 現在のシステムコンテキスト\n";
    // Gives, for example, 2025-01-15T10:30:00.250+09:00 (水曜日), with the weekday in brackets.
    prompt += "- 現在時刻: " + context.currentDateTime + " (" + context.weekday + ")\n";
    prompt += "- 今日の日付: " + context.currentDate + "\n";
    prompt += "- 昨日の日付: " + context.yesterday + "\n";
    prompt += "- 明日の日付: " + context.tomorrow + "\n";
    // Each context line ends with a newline, and the timezone line with a blank line, so the fixed
    // heading that follows starts its own paragraph.
    prompt += "- タイムゾーン: " + context.timezone + "\n\n";
    prompt += toolsAndRules;
    return prompt;
}

}  // namespace tavlen
