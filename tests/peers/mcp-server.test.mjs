// The official MCP client drives `tavlen --mcp`: serving by itself, and forwarding to a
// running application's socket (a test program that runs the socket server stands in
// for the application).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { isJSONRPCErrorResponse } from '@modelcontextprotocol/sdk/types.js';

const tavlen = process.env.TAVLEN_EXECUTABLE;
const standIn = process.env.TAVLEN_MCP_STANDIN;
if (!tavlen || !standIn) {
  throw new Error('TAVLEN_EXECUTABLE and TAVLEN_MCP_STANDIN must name the built tavlen and tests_mcp');
}

const taskTools = [
  ['get_tasks', 'tavlenのタスクを取得します。デフォルトでは進捗中(in_progress)のタスクのみ取得します。'],
  ['add_task', 'tavlenに新しいタスクを追加します。'],
  ['update_task_status', 'tavlenのタスクのステータスや進捗を更新します。'],
  ['update_work_history', '作業履歴にアクティビティを追加します。Gitコミットやファイル編集などをカレンダーのタイムラインに反映します。'],
  ['get_work_sessions', '作業セッション履歴を取得します。日付を指定して、その日の作業タイムラインを確認できます。'],
  ['get_pomodoro_logs', 'ポモドーロタイマーの履歴を取得します。フォーカス時間やタスク別の作業時間を確認できます。'],
];
const vaultToolNames = [
  'read_obsidian_note', 'create_obsidian_note', 'edit_obsidian_note', 'link_task_obsidian',
  'get_obsidian_files_by_date', 'get_task_notes_by_date', 'create_canvas', 'read_canvas', 'edit_canvas',
  'list_obsidian_structure',
];

// A temporary home: XDG folders for every process of one scenario, and a vault.
function makeHome() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tavlen-peer-'));
  for (const folder of ['data', 'config', 'vault']) fs.mkdirSync(path.join(root, folder));
  fs.mkdirSync(path.join(root, 'runtime'), { mode: 0o700 });
  return {
    root,
    vault: path.join(root, 'vault'),
    tasksFile: path.join(root, 'data', 'tasks.json'),
    sessionsFile: path.join(root, 'data', 'tavlen', 'session_records.json'),
    env: {
      ...process.env,
      XDG_DATA_HOME: path.join(root, 'data'),
      XDG_CONFIG_HOME: path.join(root, 'config'),
      XDG_RUNTIME_DIR: path.join(root, 'runtime'),
      TZ: 'Europe/Berlin',
    },
    remove() { fs.rmSync(root, { recursive: true, force: true }); },
  };
}

async function connect(home, extraArguments = []) {
  const transport = new StdioClientTransport({
    command: tavlen,
    args: ['--mcp', ...extraArguments],
    env: home.env,
    stderr: 'pipe',
  });
  let stderr = '';
  transport.stderr.on('data', (chunk) => { stderr += chunk; });
  const client = new Client({ name: 'tavlen-peer-test', version: '1.0.0' });
  await client.connect(transport);
  return { client, stderr: () => stderr };
}

// Starts the stand-in application and resolves once it listens.
function startApplication(home) {
  // A test program runs in a private home of its own: the stand-in is told this one.
  const child = spawn(standIn, ['--gtest_also_run_disabled_tests', '--gtest_filter=MCPSocketStandIn.DISABLED_ServeUntilInputEnds'], {
    env: { ...home.env, TAVLEN_STANDIN_DATA_HOME: home.env.XDG_DATA_HOME },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  return new Promise((resolve, reject) => {
    let stdout = '';
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      if (stdout.includes('stand-in ready\n')) resolve({
        stop: () => new Promise((done) => { child.once('close', () => done(stderr)); child.stdin.end(); }),
      });
    });
    child.once('exit', (code) => reject(new Error(`the stand-in ended early (${code}): ${stdout}${stderr}`)));
  });
}

// The text of a tool's answer; `isError` says whether the text is one of its failures.
async function text(client, name, args = {}, isError = undefined) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, isError, `${name} ${JSON.stringify(args)}`);
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

// A failure of the tool: flagged, so that a client can tell it from an answer.
const failure = (client, name, args = {}) => text(client, name, args, true);

// The same conversation, whichever way the client reaches the server.
async function converse(client, home) {
  assert.deepEqual(client.getServerVersion(), { name: 'tavlen', version: '0.3.0' });
  assert.deepEqual(client.getServerCapabilities(), { tools: {} });
  assert.deepEqual(await client.ping(), {});

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((tool) => [tool.name, tool.description]), taskTools);
  const addTask = tools.find((tool) => tool.name === 'add_task');
  assert.deepEqual(addTask.inputSchema.required, ['title']);
  assert.deepEqual(addTask.inputSchema.properties.type,
    { type: 'string', description: 'タスクタイプ (todo, not_todo)。デフォルト: todo', enum: ['todo', 'not_todo'] });
  assert.equal(tools.find((tool) => tool.name === 'get_tasks').inputSchema.required, undefined);

  assert.equal(await text(client, 'get_tasks'), 'タスクが見つかりませんでした。');
  assert.equal(await failure(client, 'add_task', { title: '' }), 'error: title is required');
  const added = await text(client, 'add_task', { title: 'Write report', notes: 'draft' });
  const match = /^タスクを追加しました: Write report \(ID: ([0-9A-F]{8})\)$/.exec(added);
  assert.ok(match, added);
  const id = match[1];
  assert.equal(await text(client, 'get_tasks'), 'タスクが見つかりませんでした。');
  assert.equal(await text(client, 'get_tasks', { status: 'not_started' }),
    `## タスク一覧 (1件)\n\n--- **Write report** (ToDo)\n- ID: ${id}\n- 進捗: 0%\n- メモ: draft`);
  assert.equal(await failure(client, 'update_task_status', { task_id: '', status: 'completed' }), 'error: task_id is required');
  // Identifiers are matched with their case; a random one made of digits alone has none.
  if (/[A-F]/.test(id)) {
    assert.equal(await failure(client, 'update_task_status', { task_id: id.toLowerCase() }),
      `タスクID '${id.toLowerCase()}' が見つかりません。`);
  }
  assert.equal(await text(client, 'update_task_status', { task_id: id, status: 'completed', progress: 0.5 }),
    'タスクを更新しました: Write report - 進行中 (50%)');
  assert.equal(await text(client, 'get_tasks'),
    `## タスク一覧 (1件)\n\n>>> **Write report** (ToDo)\n- ID: ${id}\n- 進捗: 50%\n- メモ: draft`);
  const stored = JSON.parse(fs.readFileSync(home.tasksFile, 'utf8'));
  assert.equal(stored.length, 1);
  assert.deepEqual(Object.keys(stored[0]), ['completionCriteria', 'id', 'notes', 'progress', 'status', 'title', 'type']);
  assert.equal(stored[0].status, 'inProgress');

  const activities = [
    { title: 'Commit', detail: 'abc123', timestamp: '2024-05-01T09:10:00+02:00', source_identifier: 'c1' },
    { title: 'Edit', timestamp: '2024-05-01T09:20:00', source_identifier: 'c2' },
    { title: 'Bad', timestamp: 'yesterday', source_identifier: 'c3' },
  ];
  assert.equal(await failure(client, 'update_work_history', { activities }), 'error: date is required');
  assert.equal(await failure(client, 'update_work_history', { date: '2024-05-01', activities: [] }), 'error: activities is required');
  assert.equal(await text(client, 'update_work_history', { date: '2024-05-01', activities }),
    '2024-05-01 に 2 件のアクティビティを追加しました（2件中）');
  assert.equal(await text(client, 'update_work_history', { date: '2024-05-01', activities }),
    '2024-05-01 に 0 件のアクティビティを追加しました（2件中）');
  assert.equal(await text(client, 'get_work_sessions', { date: '2024-05-01' }),
    '## 作業セッション (2件)\n\n' +
    '- **Commit**\n  2024-05-01 09:10 - 2024-05-01 09:25 (15分)\n  - Commit: abc123\n\n' +
    '- **Edit**\n  2024-05-01 09:20 - 2024-05-01 09:35 (15分)\n  - Edit');
  assert.equal(await text(client, 'get_work_sessions', { start_date: '2024-05-04', end_date: '2024-05-01' }),
    '指定期間に作業セッションがありません。');
  assert.equal(await text(client, 'get_pomodoro_logs', { start_date: '2024-04-30', end_date: '2024-05-02' }),
    '## ポモドーロ履歴\n\n### 2024-05-01 (2セッション, 30分)\n- Commit: 15分 (1回)\n- Edit: 15分 (1回)');
  assert.equal(await text(client, 'get_pomodoro_logs', { date: '2024-05-02' }), '指定期間にポモドーロ履歴はありません。');
  assert.equal(JSON.parse(fs.readFileSync(home.sessionsFile, 'utf8')).length, 2);

  // An unknown tool and arguments that are no object are errors of the call, not tool results.
  await assert.rejects(client.callTool({ name: 'Get_Tasks', arguments: {} }),
    { code: -32602, message: 'MCP error -32602: Unknown tool: Get_Tasks' });
  await assert.rejects(client.callTool({ name: 'add_task', arguments: 'oops' }),
    { code: -32602, message: 'MCP error -32602: Invalid params: arguments must be an object' });
  assert.equal(JSON.parse(fs.readFileSync(home.tasksFile, 'utf8')).length, 1);
  assert.equal(await failure(client, 'link_task_obsidian', { task_id: id, note_path: 'a.md' }), 'Obsidian Vaultが設定されていません。');
}

describe('tavlen --mcp serving by itself', () => {
  let home;
  before(() => { home = makeHome(); });
  after(() => home.remove());

  test('answers the official client', async () => {
    const { client, stderr } = await connect(home);
    try {
      await converse(client, home);
    } finally {
      await client.close();
    }
    assert.equal(stderr(), 'MCP: warning - no Obsidian vault path found. Obsidian tools will be unavailable.\n');
  });

  test('offers the vault tools with a vault and links a task to a note', async () => {
    fs.mkdirSync(path.join(home.vault, 'Projects'));
    fs.writeFileSync(path.join(home.vault, 'Projects', 'plan.md'), '# Plan\n\nShip it.');
    const { client, stderr } = await connect(home, ['--vault-path', home.vault]);
    try {
      const { tools } = await client.listTools();
      assert.deepEqual(tools.map((tool) => tool.name), [...taskTools.map(([name]) => name), ...vaultToolNames]);
      const added = await text(client, 'add_task', { title: 'Linked', obsidian_path: 'Projects/plan.md' });
      const id = /\(ID: ([0-9A-F]{8})\)/.exec(added)[1];
      assert.equal(added, `タスクを追加しました: Linked (ID: ${id})\nObsidianファイルと紐付けました: Projects/plan.md`);
      assert.equal(await text(client, 'link_task_obsidian', { task_id: id, note_path: 'Projects/plan.md' }),
        "タスク 'Linked' とObsidianファイル 'Projects/plan.md' を紐付けました。\n\n内容プレビュー:\n# Plan\n\nShip it.");
      assert.equal(await failure(client, 'link_task_obsidian', { task_id: id, note_path: '../data/tasks.json' }),
        "ファイル '../data/tasks.json' の読み取りに失敗しました。");
    } finally {
      await client.close();
    }
    assert.equal(stderr(), `MCP: vault path detected: ${home.vault}\n`);
  });
});

describe('tavlen --mcp forwarding to the running application', () => {
  let home;
  let application;
  before(async () => {
    home = makeHome();
    application = await startApplication(home);
  });
  after(async () => {
    await application.stop();
    home.remove();
  });

  test('answers the official client through the socket', async () => {
    // The forwarder's own --vault-path has no effect: the application's command line counts,
    // and the forwarder says so.
    const { client, stderr } = await connect(home, ['--vault-path', home.vault]);
    try {
      await converse(client, home);
    } finally {
      await client.close();
    }
    assert.equal(stderr(), 'MCP: forwarding to the running tavlen, which serves with its own vault setting: '
      + '--vault-path has no effect here\n');
  });
});

// Lines no client library would send: each one that a client could wait on is answered.
describe('tavlen --mcp answering malformed lines', () => {
  let home;
  before(() => { home = makeHome(); });
  after(() => home.remove());

  test('answers lines that are not JSON or carry an id but no request', { timeout: 60000 }, async () => {
    const child = spawn(tavlen, ['--mcp'], { env: home.env, stdio: ['pipe', 'pipe', 'ignore'] });
    const lines = [];
    let pending = '';
    child.stdout.on('data', (chunk) => {
      pending += chunk;
      for (let end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        lines.push(JSON.parse(pending.slice(0, end)));
        pending = pending.slice(end + 1);
      }
    });
    const ended = new Promise((resolve) => child.once('close', resolve));
    child.stdin.end([
      'not json',
      '{"jsonrpc":"2.0","id":1,"method":',
      '{"jsonrpc":"2.0","id":2}',
      '{"jsonrpc":"2.0","id":"three","method":3}',
      '{"jsonrpc":"2.0","method":5}',
      '{"jsonrpc":"2.0","method":"notifications/initialized"}',
      '{"jsonrpc":"2.0","id":4,"method":"ping"}',
      '',
    ].join('\n'));
    await ended;
    const parseError = { jsonrpc: '2.0', id: null, error: { code: -32700, message: 'Parse error' } };
    const invalidRequest = (id) => ({ jsonrpc: '2.0', id, error: { code: -32600, message: 'Invalid Request' } });
    assert.deepEqual(lines, [parseError, parseError, invalidRequest(2), invalidRequest('three'),
      { jsonrpc: '2.0', id: 4, result: {} }]);
    // The answers with an id are error responses as the client library reads them.
    assert.ok(isJSONRPCErrorResponse(lines[2]) && isJSONRPCErrorResponse(lines[3]));
  });
});
