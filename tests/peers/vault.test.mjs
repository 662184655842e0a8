// The vault tools of `tavlen --mcp --vault-path <vault>`, called through the official MCP SDK
// client over standard input and output. TAVLEN_EXECUTABLE names the built program.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const executable = process.env.TAVLEN_EXECUTABLE;
if (!executable) throw new Error('TAVLEN_EXECUTABLE must name the built tavlen');

let home;
let vault;
let client;

const file = (relative) => path.join(vault, relative);
const readFile = (relative) => fs.readFileSync(file(relative), 'utf8');
const writeFile = (relative, content, modified) => {
  fs.mkdirSync(path.dirname(file(relative)), { recursive: true });
  fs.writeFileSync(file(relative), content);
  if (modified) fs.utimesSync(file(relative), modified, modified);
};

// The text of a tool's answer; `isError` says whether the text is one of its failures.
async function call(name, args = {}, isError = undefined) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, isError, `${name} ${JSON.stringify(args)}`);
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

const failure = (name, args = {}) => call(name, args, true);

before(async () => {
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'tavlen-vault-peer-'));
  vault = path.join(home, 'vault');
  fs.mkdirSync(vault);
  fs.mkdirSync(path.join(home, 'outside'));
  fs.mkdirSync(path.join(home, 'runtime'), { mode: 0o700 });
  fs.writeFileSync(path.join(home, 'outside', 'secret.md'), 'secret');
  const transport = new StdioClientTransport({
    command: executable,
    args: ['--mcp', '--vault-path', vault],
    env: {
      ...process.env,
      XDG_DATA_HOME: path.join(home, 'data'),
      XDG_CONFIG_HOME: path.join(home, 'config'),
      XDG_RUNTIME_DIR: path.join(home, 'runtime'),
      TZ: 'Europe/Berlin',
    },
    stderr: 'ignore',
  });
  client = new Client({ name: 'tavlen-vault-peer', version: '1.0.0' });
  await client.connect(transport);
});

after(async () => {
  await client?.close();
  fs.rmSync(home, { recursive: true, force: true });
});

test('the vault tools are offered with a vault', async () => {
  const { tools } = await client.listTools();
  const names = tools.map((tool) => tool.name);
  for (const name of ['read_obsidian_note', 'create_obsidian_note', 'edit_obsidian_note', 'get_obsidian_files_by_date',
    'get_task_notes_by_date', 'create_canvas', 'read_canvas', 'edit_canvas', 'list_obsidian_structure']) {
    assert.ok(names.includes(name), name);
  }
});

// Failure texts come flagged with isError, so a client can tell them from answers; a search
// that finds nothing is an answer.
test('create_obsidian_note writes a new note once and links a task', async () => {
  const added = await call('add_task', { title: 'Write report' });
  const id = added.match(/\(ID: ([0-9A-F]{8})\)/)[1];
  assert.equal(
    await call('create_obsidian_note', { folder_path: 'Projects', file_name: 'Report.md', content: 'Report outline', task_id: id }),
    "Obsidianファイルを作成しました: Projects/Report.md\nタスク 'Write report' と紐付けました。");
  assert.equal(readFile('Projects/Report.md'), 'Report outline');
  assert.equal(
    await failure('create_obsidian_note', { folder_path: 'Projects', file_name: 'Report', content: 'other' }),
    "ファイル 'Projects/Report.md' は既に存在します。edit_obsidian_note で編集してください。");
  assert.equal(readFile('Projects/Report.md'), 'Report outline');
  assert.equal(await failure('create_obsidian_note', { file_name: 'x' }), 'error: folder_path is required');
  assert.equal(
    await failure('create_obsidian_note', { folder_path: '../outside', file_name: 'new' }),
    'ファイル作成に失敗: the path "../outside/new.md" leads outside the vault');
  assert.ok(!fs.existsSync(path.join(home, 'outside', 'new.md')));

  const notes = await call('get_task_notes_by_date', { date: '2024-05-01' });
  assert.equal(notes,
    '## 2024-05-01 のタスクメモ (1件)\n\n### Write report (未着手, 0%)\n\nReport outline\n\n' +
    '**Obsidian: Projects/Report.md**\nReport outline');
});

test('read_obsidian_note finds notes by name and cuts them', async () => {
  writeFile('Daily/Plan.md', 'abcdefghijk');
  assert.equal(await call('read_obsidian_note', { note_name: 'Plan' }), '## Daily/Plan.md\n\nabcdefghijk');
  assert.equal(await call('read_obsidian_note', { note_name: 'Daily/Plan.md', max_length: 10 }),
    '## Daily/Plan.md\n\nabcdefghij\n...(truncated)');
  assert.equal(await failure('read_obsidian_note', { note_name: 'Nope' }), "ノート 'Nope' が見つかりません。");
  assert.equal(await failure('read_obsidian_note', { note_name: '../outside/secret' }),
    "ノート '../outside/secret' が見つかりません。");
  assert.equal(await failure('read_obsidian_note', {}), 'error: note_name is required');
});

test('edit_obsidian_note changes notes in each mode', async () => {
  writeFile('Edit.md', '# Title\n## Plan\nold\n\n## Next\nx');
  const steps = [
    [{ mode: 'edit_section', section: 'Plan', content: 'new' }, '(mode: edit_section)', '# Title\n## Plan\nnew\n## Next\nx'],
    [{ mode: 'append', content: 'end' }, '(mode: append)', '# Title\n## Plan\nnew\n## Next\nx\nend'],
    [{ mode: 'prepend', content: 'top' }, '(mode: prepend)', 'top\n# Title\n## Plan\nnew\n## Next\nx\nend'],
    [{ mode: 'insert_at', content: 'after', after_heading: 'Next' }, '(mode: insert_at)',
      'top\n# Title\n## Plan\nnew\n## Next\nafter\nx\nend'],
    [{ mode: 'insert_at', content: 'first', line: 1 }, '(mode: insert_at)',
      'first\ntop\n# Title\n## Plan\nnew\n## Next\nafter\nx\nend'],
    [{ mode: 'find_replace', find: '(\\w+)\\n(top)', replace: '$2-$1', is_regex: true }, '(mode: find_replace, 1件置換)',
      'top-first\n# Title\n## Plan\nnew\n## Next\nafter\nx\nend'],
    [{ mode: 'find_replace', find: 'after', replace: 'later' }, '(mode: find_replace, 1件置換)',
      'top-first\n# Title\n## Plan\nnew\n## Next\nlater\nx\nend'],
    [{ mode: 'find_replace', find: '(', is_regex: true }, '(mode: find_replace, 0件置換)',
      'top-first\n# Title\n## Plan\nnew\n## Next\nlater\nx\nend'],
    [{ content: 'whole' }, '(mode: replace)', 'whole'],
  ];
  for (const [args, mode, after] of steps) {
    assert.equal(await call('edit_obsidian_note', { note_name: 'Edit', ...args }), `ノートを更新しました: Edit.md ${mode}`);
    assert.equal(readFile('Edit.md'), after, JSON.stringify(args));
  }
  assert.equal(await failure('edit_obsidian_note', { note_name: 'Edit', mode: 'edit_section', content: 'c' }),
    'error: section is required');
  fs.writeFileSync(file('Latin.md'), Buffer.from([0x63, 0x61, 0x66, 0xe9]));
  assert.equal(await failure('edit_obsidian_note', { note_name: 'Latin', mode: 'append', content: 'x' }),
    'ファイルの読み取りに失敗しました。');
  assert.deepEqual(fs.readFileSync(file('Latin.md')), Buffer.from([0x63, 0x61, 0x66, 0xe9]));
});

test('list_obsidian_structure shows the tree in name order', async () => {
  const listing = await call('list_obsidian_structure', { path: 'Projects' });
  assert.equal(listing, '## Vault Structure: Projects\n\nfile: Report.md');
  writeFile('Tree/b.md', '');
  writeFile('Tree/A/inner.md', '');
  writeFile('Tree/10.canvas', '{}');
  writeFile('Tree/image.png', '');
  writeFile('Tree/.hidden.md', '');
  assert.equal(await call('list_obsidian_structure', { path: 'Tree' }),
    '## Vault Structure: Tree\n\nfile: 10.canvas\ndir: A/\n  file: inner.md\nfile: b.md');
  assert.equal(await call('list_obsidian_structure', { path: 'Tree', include_files: 'false' }),
    '## Vault Structure: Tree\n\ndir: A/');
  assert.equal(await call('list_obsidian_structure', { path: 'Tree', max_depth: 1 }),
    '## Vault Structure: Tree\n\nfile: 10.canvas\ndir: A/\nfile: b.md');
  assert.equal(await failure('list_obsidian_structure', { path: '../outside' }), "パス '../outside' が見つかりません。");
});

test('get_obsidian_files_by_date lists the day newest first', async () => {
  // 2024-05-01 in Europe/Berlin runs from 2024-04-30T22:00Z to 2024-05-01T22:00Z.
  writeFile('Day/start.md', 'at midnight', new Date('2024-04-30T22:00:00Z'));
  writeFile('Day/board.canvas', JSON.stringify({ nodes: [{ id: 'a', type: 'text', text: 'A' },
    { id: 'b', type: 'file', file: 'x.md' }, { id: 'c', type: 'text', text: 'B' }], edges: [] }),
  new Date('2024-05-01T10:00:00Z'));
  writeFile('Day/next.md', 'next day', new Date('2024-05-01T22:00:00Z'));
  assert.equal(await call('get_obsidian_files_by_date', { date: '2024-05-01' }),
    '## 2024-05-01 に更新されたファイル (2件)\n\n' +
    '### Day/board.canvas\n更新: 2024-05-01 12:00\n\nA\n\nB\n\n' +
    '### Day/start.md\n更新: 2024-05-01 00:00\n\nat midnight');
  assert.equal(await call('get_obsidian_files_by_date', { date: '2024-05-01', include_content: false }),
    '## 2024-05-01 に更新されたファイル (2件)\n\n### Day/board.canvas\n更新: 2024-05-01 12:00\n\n' +
    '### Day/start.md\n更新: 2024-05-01 00:00');
  assert.equal(await call('get_obsidian_files_by_date', { date: '2000-01-01' }), '2000-01-01 に更新されたファイルはありません。');
});

test('create_canvas, edit_canvas and read_canvas work on one board', async () => {
  assert.equal(await call('create_canvas', {
    folder_path: 'Boards', file_name: 'map', nodes: [{ type: 'text', content: 'Idea' }, { type: 'file', content: 'Plan.md' }],
  }), 'キャンバスを作成しました: Boards/map.canvas (2ノード)');
  const created = JSON.parse(readFile('Boards/map.canvas'));
  const [idea, plan] = created.nodes.map((node) => node.id);
  assert.deepEqual(created, {
    edges: [],
    nodes: [
      { height: 200, id: idea, text: 'Idea', type: 'text', width: 400, x: 0, y: 0 },
      { file: 'Plan.md', height: 200, id: plan, type: 'file', width: 400, x: 450, y: 0 },
    ],
  });
  assert.equal(await failure('create_canvas', { folder_path: 'Boards', file_name: 'map.canvas', nodes: [] }),
    "ファイル 'Boards/map.canvas' は既に存在します。");

  // A member the tools do not know survives an edit.
  fs.writeFileSync(file('Boards/map.canvas'), JSON.stringify({ ...created, theme: 'dark' }));
  assert.equal(await call('edit_canvas', {
    canvas_name: 'map',
    add_nodes: [{ type: 'text', content: 'More' }],
    add_edges: [{ from_node: idea, to_node: plan, from_side: 'right', to_side: 'left', label: 'uses' }],
  }), 'キャンバス更新: Boards/map.canvas (1ノード追加, 1エッジ追加)\n現在: 3ノード, 1エッジ');
  const edited = JSON.parse(readFile('Boards/map.canvas'));
  assert.equal(edited.theme, 'dark');
  const more = edited.nodes[2];
  assert.deepEqual(more, { height: 200, id: more.id, text: 'More', type: 'text', width: 400, x: 900, y: 0 });
  const edge = edited.edges[0];
  assert.match(edge.id, /^[0-9a-f]{8}$/);

  assert.equal(await call('read_canvas', { canvas_name: 'Boards/map' }),
    'キャンバス: Boards/map.canvas\nノード数: 3, エッジ数: 1\n\n## ノード\n' +
    `- [${idea}] text @ (0,0) 400x200\n  text: Idea\n` +
    `- [${plan}] file @ (450,0) 400x200\n  file: Plan.md\n` +
    `- [${more.id}] text @ (900,0) 400x200\n  text: More\n` +
    `\n## エッジ\n- [${edge.id}] ${idea}(right) → ${plan}(left) label: uses\n`);

  assert.equal(await call('edit_canvas', { canvas_name: 'map', remove_node_ids: [plan] }),
    'キャンバス更新: Boards/map.canvas (1ノード削除)\n現在: 2ノード, 0エッジ');
  assert.equal(await failure('edit_canvas', { canvas_name: 'map' }),
    '変更が指定されていません。add_nodes, remove_node_ids, add_edges, remove_edge_ids のいずれかを指定してください。');
  assert.equal(await failure('read_canvas', { canvas_name: 'nowhere' }), "キャンバス 'nowhere' が見つかりませんでした。");
  assert.equal(await failure('read_canvas', {}), 'error: canvas_name is required');
});
