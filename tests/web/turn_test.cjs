// A turn of the assistant asked from the studio page in a real Chromium, through the real
// driver: the page's server runs over the stand-in game server, the driver runs the stand-in
// assistant program (first on the search path) against the stand-in model service, the program
// calls the game's tool through the real relay and edits a rules file, and the page draws the
// run's events as they come, ending with the upload and "listo".
//
//   node turn_test.cjs <studio_page program> <program with the studio-mcp mode> [screenshots]
'use strict';

const assert = require('node:assert/strict');
const {spawn} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const {waitFor, checker, opener, commandLines, launch, watch, finish} = require('./browser.cjs');

const [program, relay, shots] = process.argv.slice(2).map((arg) => path.resolve(arg));
if (!program || !relay) {
  console.error('usage: node turn_test.cjs <studio_page> <relay program> [screenshots]');
  process.exit(2);
}

const root = path.join(__dirname, '../..');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'studio-turn-'));
const run = path.join(work, 'run');
const {bin, opened} = opener(work);
const token = 'sk-ant-oat01-' + 'Qw7_'.repeat(6);
const {check, failures} = checker();
const children = [];

// The lines a child prints, one at a time.
function linesOf(child) {
  const reader = readline.createInterface({input: child.stdout});
  const queue = [];
  const waiting = [];
  reader.on('line', (line) => (waiting.length ? waiting.shift()(line) : queue.push(line)));
  return () => (queue.length ? Promise.resolve(queue.shift()) : new Promise((r) => waiting.push(r)));
}

function start(file, args, env) {
  const child = spawn(file, args, {env, stdio: ['pipe', 'pipe', 'inherit']});
  children.push(child);
  return {child, next: linesOf(child)};
}

// The first line of the sample base's rules file that sets a key, and the file's text.
function movement() {
  const file = path.join(run, 'base', 'rules', 'intervals.toml');
  const text = fs.readFileSync(file, 'utf8');
  const line = text.split('\n').find((l) => /^move_ms = \d+$/.test(l));
  assert.ok(line, 'the sample base sets no move_ms');
  return {file, text, line};
}

// Processes of the run still there: the assistant program, in the mirror, and the relay, by the
// socket folder in its environment.
function leftovers() {
  const found = [];
  for (const pid of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(pid) || Number(pid) === process.pid) continue;
    try {
      if (/^\d+ \(.*\) Z/.test(fs.readFileSync(`/proc/${pid}/stat`, 'latin1'))) continue;
      const cwd = fs.readlinkSync(`/proc/${pid}/cwd`);
      const env = fs.readFileSync(`/proc/${pid}/environ`, 'latin1');
      if (cwd === path.join(run, 'mirror') || env.includes(path.join(run, 'tmp'))) found.push(pid);
    } catch (e) {
      // gone, or not ours to read
    }
  }
  return found;
}

async function main() {
  fs.writeFileSync(path.join(bin, 'claude'),
      `#!/bin/sh\nexec '${process.execPath}' '${path.join(root, 'sample/assistant/claude.mjs')}' "$@"\n`, {mode: 0o755});
  const env = {
    ...process.env,
    PATH: bin + ':' + process.env.PATH,
    ASSISTANT_STATE: path.join(work, 'conversaciones'),
    TARVIK_NPM: path.join(root, 'deps/npm'),
  };
  delete env.ASSISTANT_LOGGED_IN;
  delete env.ASSISTANT_WHOLE;

  const harness = start(program, [run, '--assistant', relay], env);
  assert.match(await harness.next(), /^ready 127\.0\.0\.1:\d+$/);
  const {line} = movement();
  await waitFor(() => fs.existsSync(opened), 10000, 'the first opener');
  fs.rmSync(opened);

  // The model's replies: ask where the game master is, slow the walk down and leave a note in a
  // file the studio does not edit, and say so; then, told twice that the note was not sent, answer.
  const script = [
    {content: [{type: 'tool_use', id: 't1', name: 'mcp__estudio__donde_estoy', input: {}}], stop_reason: 'tool_use'},
    {content: [
      {type: 'tool_use', id: 't2', name: 'Edit',
        input: {file_path: 'rules/intervals.toml', old_string: line, new_string: 'move_ms = 260'}},
      {type: 'tool_use', id: 't3', name: 'Edit', input: {file_path: 'notas.txt', old_string: '', new_string: 'más lento\n'}},
    ], stop_reason: 'tool_use'},
    {content: [{type: 'text', text: 'Listo: ahora **caminan** más lento (`move_ms = 260`).'}], stop_reason: 'end_turn',
      usage: {input_tokens: 1200, output_tokens: 80}},
    {content: [{type: 'text', text: 'La nota no se puede subir; la dejo.'}], stop_reason: 'end_turn'},
    {content: [{type: 'text', text: 'Sigue sin subirse.'}], stop_reason: 'end_turn'},
    // The second turn: a change, then a tool that waits until the run is stopped.
    {content: [
      {type: 'tool_use', id: 's1', name: 'Edit',
        input: {file_path: 'rules/intervals.toml', old_string: 'move_ms = 260', new_string: 'move_ms = 270'}},
      {type: 'tool_use', id: 's2', name: 'mcp__estudio__espera', input: {}},
    ], stop_reason: 'tool_use'},
  ];
  fs.writeFileSync(path.join(work, 'script.json'), JSON.stringify(script));
  const record = path.join(work, 'record.jsonl');
  const model = start(process.execPath, [path.join(root, 'sample/assistant/model.mjs'), path.join(work, 'script.json'), record],
      process.env);
  env.ASSISTANT_MODEL_URL = 'http://127.0.0.1:' + (await model.next());
  // That first start wrote the sample base, for the line the edit replaces; the program takes the
  // model's address from the environment the driver hands down, so the harness runs again with it.
  harness.child.stdin.write('quit\n');
  assert.equal(await harness.next(), 'closed');
  const again = start(program, [run, '--assistant', relay], env);
  const ready = await again.next();
  assert.match(ready, /^ready 127\.0\.0\.1:\d+$/);
  const address = 'http://' + ready.split(' ')[1];

  const handed = await waitFor(() => fs.existsSync(opened) && fs.readFileSync(opened, 'utf8'), 10000, 'the opener');
  const context = await launch(path.join(work, 'profile'));
  const requests = [];
  const violations = [];
  context.on('request', (r) => requests.push(r.url()));
  try {
    const page = context.pages()[0] || (await context.newPage());
    watch(page, violations);
    await page.goto('file://' + handed);
    await page.waitForURL(address + '/');
    await page.getByText('Bienvenido a Studio').waitFor();

    await check('the token pasted in the page signs the real program in', async () => {
      await page.getByText('Conectá tu cuenta de Claude').waitFor();
      await page.locator('.guide input[type=password]').fill(token);
      await page.getByRole('button', {name: 'Conectar'}).click();
      await page.locator('.toast', {hasText: 'Token guardado en esta computadora.'}).waitFor();
      await page.getByText('Conectado con token (Claude Code 0.9.3).').waitFor();
    });

    await check('a turn asked in the page runs the program, calls the game tool and uploads the edit', async () => {
      const input = page.locator('.composer-input');
      await input.fill('Hacé que caminen más lento');
      await input.press('Enter');
      await page.locator('.msg.user', {hasText: 'caminen más lento'}).waitFor();
      await page.locator('.line.tool .tool-name', {hasText: 'mcp__estudio__donde_estoy'}).waitFor({timeout: 60000})
          .catch(async (e) => {
            throw new Error(e.message.split('\n')[0] + '; drawn:\n' + (await drawnLines(page)).join('\n'));
          });
      await page.locator('.line.result').waitFor({timeout: 60000});
      await page.locator('#agent-state', {hasText: 'listo'}).waitFor({timeout: 30000});
      await shot(page, 'turn-done');
      await page.emulateMedia({colorScheme: 'dark'});
      await page.setViewportSize({width: 800, height: 800});
      await shot(page, 'turn-done-800-dark');
      await page.emulateMedia({colorScheme: 'light'});
      await page.setViewportSize({width: 1280, height: 800});
      const drawn = await drawnLines(page);
      const refused = /^line sync bad: ✗ no se sube: notas\.txt: Studio edita lo que está en .*$/;
      const want = [
        /^msg user: Hacé que caminen más lento$/,
        /^line status: Trayendo los archivos del juego…$/,
        /^line tool: ⚙mcp__estudio__donde_estoy$/,
        /^line tool: ✎Editrules\/intervals\.toml$/,
        /^line tool: ✎Editnotas\.txt$/,
        /^msg bot: Listo: ahora caminan más lento \(move_ms = 260\)\.$/,
        /^line result: 3 turnos · /,
        refused,
        /^line sync: ↑ (aplicado en vivo|se aplica al reiniciar el servidor|guardado en la base)rules\/intervals\.toml$/,
        /^line status: El servidor rechazó cambios: le pido a Claude que los corrija\.$/,
        /^msg bot: La nota no se puede subir; la dejo\.$/,
        /^line result: 1 turnos · /,
        refused,
        /^line status: El servidor rechazó cambios: le pido a Claude que los corrija\.$/,
        /^msg bot: Sigue sin subirse\.$/,
        /^line result: 1 turnos · /,
        refused,
        /^line error: Quedaron cambios que el servidor rechazó; siguen en el espejo y se vuelven a intentar en el próximo pedido\.$/,
        /^line status: listo$/,
      ];
      assert.equal(drawn.length, want.length, drawn.join('\n'));
      want.forEach((re, i) => assert.match(drawn[i], re));
      assert.match(fs.readFileSync(movement().file, 'utf8'), /^move_ms = 260$/m);
      // The file's link opens it with the uploaded value.
      await page.locator('.line.sync:not(.bad) .link.path').first().click();
      const entry = page.locator('.entry', {has: page.locator('.entry-key', {hasText: /^move_ms$/})});
      await waitFor(async () => (await entry.locator('input').inputValue()) === '260', 5000, 'the uploaded value');
    });

    await check('the model saw the brief, the game tool and its answer, and the reruns resumed', async () => {
      const asked = fs.readFileSync(record, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
      assert.equal(asked.length, 5);
      assert.equal(asked[0].authorized, true);
      assert.ok(asked[0].system.includes('Leé CLAUDE.md antes de empezar.'));
      assert.ok(asked[0].tools.some((t) => t.name === 'mcp__estudio__donde_estoy'));
      // The web page's turn carries no situation block.
      assert.deepEqual(asked[0].messages, [{role: 'user', content: 'Hacé que caminen más lento'}]);
      const answer = asked[1].messages[2].content[0];
      assert.equal(answer.type, 'tool_result');
      assert.equal(answer.is_error, false);
      const text = typeof answer.content === 'string' ? answer.content : answer.content.map((c) => c.text).join('');
      assert.deepEqual(JSON.parse(text), {modo_estudio: true, mapa: 1, nombre_mapa: 'Pueblo', x: 50, y: 50, mira: 'norte'});
      // Each rerun resumes the conversation with the rejection as its prompt.
      for (const [i, before] of [[3, 6], [4, 8]]) {
        const messages = asked[i].messages;
        assert.equal(messages.length, before + 1);
        assert.match(messages[before].content,
            /^Studio intentó subir tus cambios al servidor y rechazó estos:\n\n- notas\.txt: no se sube: /);
      }
      assert.ok(fs.existsSync(path.join(run, 'mirror', 'CLAUDE.md')));
      assert.ok(fs.statSync(path.join(run, 'mirror', '.claude', 'skills')).isDirectory());
    });

    await check('stop in the middle of a run ends it and all it started within a second, and still uploads', async () => {
      const before = (await drawnLines(page)).length;
      const input = page.locator('.composer-input');
      await input.fill('Un poco más');
      await input.press('Enter');
      await page.locator('.line.tool .tool-name', {hasText: 'mcp__estudio__espera'}).waitFor({timeout: 60000});
      const stopped = Date.now();
      await page.getByRole('button', {name: 'Detener'}).click();
      await waitFor(() => leftovers().length === 0, 1000, 'the program and the relay to end');
      const took = Date.now() - stopped;
      assert.ok(took < 1000, took + ' ms');
      await page.locator('.line.status', {hasText: 'Cortaste el turno'}).waitFor({timeout: 10000});
      await waitFor(async () => (await drawnLines(page)).at(-1) === 'line status: listo', 10000, 'the end of the turn');
      const drawn = (await drawnLines(page)).slice(before);
      const tail = drawn.slice(drawn.indexOf('line status: Cortaste el turno; subo lo que haya cambiado hasta acá.'));
      assert.equal(tail.length, 5, drawn.join('\n'));
      assert.match(tail[1], /^line sync bad: ✗ no se sube: notas\.txt/);
      assert.match(tail[2], /^line sync: ↑ .*rules\/intervals\.toml$/);
      assert.match(tail[3], /^line error: Quedaron cambios que el servidor rechazó/);
      assert.equal(tail[4], 'line status: listo');
      assert.match(fs.readFileSync(movement().file, 'utf8'), /^move_ms = 270$/m);
      // A stopped turn never runs the program again.
      assert.equal(fs.readFileSync(record, 'utf8').trim().split('\n').length, 6);
    });

    await check('nothing of the run outlives it; the token is not on disk in the clear', async () => {
      await waitFor(() => leftovers().length === 0, 2000, 'the run\'s processes to end');
      assert.deepEqual(fs.readdirSync(path.join(run, 'tmp')), []);
      const secret = token.slice('sk-ant-'.length);
      const walk = (dir) => fs.readdirSync(dir, {withFileTypes: true}).flatMap((e) =>
        e.isDirectory() ? walk(path.join(dir, e.name)) : [path.join(dir, e.name)]);
      for (const file of walk(run)) {
        if (fs.statSync(file).isFile()) assert.equal(fs.readFileSync(file, 'latin1').includes(secret), false, file);
      }
      for (const cmd of commandLines()) assert.equal(cmd.includes(secret), false);
    });

    await check('no request left 127.0.0.1 and no CSP violation', async () => {
      assert.deepEqual(requests.filter((u) => !/^(http:\/\/127\.0\.0\.1:\d+\/|file:\/\/|data:)/.test(u)), []);
      assert.deepEqual(violations, []);
    });
  } finally {
    await context.close();
  }
  again.child.stdin.write('quit\n');
  assert.equal(await again.next(), 'closed');
}

// The chat as drawn: each message and line as its classes and text.
function drawnLines(page) {
  return page.locator('.messages > .msg, .messages > .line').evaluateAll((nodes) =>
    nodes.map((n) => n.className + ': ' + n.textContent.trim()));
}

async function shot(page, name) {
  if (!shots) return;
  fs.mkdirSync(shots, {recursive: true});
  await page.waitForTimeout(300);  // a narrower layout slides the file list away
  await page.screenshot({path: path.join(shots, name + '.png')});
}

main().catch((e) => {
  failures.push('run');
  console.error(e);
}).finally(() => {
  for (const child of children) if (child.exitCode === null) child.kill();
  finish(work, failures);
});
