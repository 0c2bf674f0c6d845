// Keystrokes in the studio page's editor, in Chromium, on a Luau file of 200,000 characters:
// once as client/bench.luau (coloured) and once as client/bench.txt (the same text, plain). For
// each keystroke it measures the page's work for it: the input handlers, then the frame's
// animation callbacks (where the coloured copy is redrawn) with the style and layout they
// cause. Prints one line per keystroke: "coloured SECONDS" or "plain SECONDS".
//
//   node keys.cjs <studio_page program>
'use strict';

const {spawn, execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const {chromium} = require(path.join(__dirname, '../../deps/npm/node_modules/playwright-core'));

const KEYS = 120;
const SIZE = 200000;

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir, name);
    if (fs.existsSync(file)) return file;
  }
  return '';
}

// Ordinary Luau: functions, strings, comments, numbers and a long comment now and then.
function luau(size) {
  const head = 'local M = {}\n';
  const tail = 'return M\n';
  const parts = [head];
  let length = head.length + tail.length;
  for (let i = 0; ; i++) {
    const block = `-- ayuda ${i}: cuenta los puntos del jugador\nfunction M.puntos${i}(jugador, extra)\n` +
        `  local total = jugador.nivel * ${i % 97} + (extra or 0.5)\n  if total > 100 then\n` +
        `    print("mucho: " .. tostring(total))\n  end\n  return total\nend\n` +
        (i % 10 === 0 ? `--[[ bloque ${i}\n  viejo ]]\n` : '');
    if (length + block.length > size - 1) break;
    parts.push(block);
    length += block.length;
  }
  // A comment fills the rest, so that the text is exactly `size` characters and still compiles.
  parts.push('-'.repeat(size - length - 1) + '\n', tail);
  return parts.join('');
}

async function main() {
  const program = process.argv[2];
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'studio-keys-'));
  const bin = path.join(work, 'bin');
  fs.mkdirSync(bin);
  const opened = path.join(work, 'opened');
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s' "$1" > "${opened}.tmp" && mv "${opened}.tmp" "${opened}"\n`, {mode: 0o755});
  const harness = spawn(program, [path.join(work, 'run')], {env: {...process.env, PATH: bin + ':' + process.env.PATH}, stdio: ['pipe', 'pipe', 'inherit']});
  const lines = readline.createInterface({input: harness.stdout});
  await new Promise((resolve) => lines.once('line', resolve));
  while (!fs.existsSync(opened)) await new Promise((r) => setTimeout(r, 50));
  const handed = fs.readFileSync(opened, 'utf8');
  const context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: onPath('chromium'),
    headless: true,
    viewport: {width: 1280, height: 800},
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic'],
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto('file://' + handed);
    await page.getByText('Bienvenido a Studio').waitFor();
    const text = luau(SIZE);
    for (const name of ['client/bench.luau', 'client/bench.txt']) {
      const reply = await page.evaluate(async ([path, content]) => {
        const key = sessionStorage.getItem('studio.key');
        const r = await fetch('/api/call', {method: 'POST', headers: {'X-Studio-Key': key, 'Content-Type': 'application/json'},
          body: JSON.stringify({op: 'write', path, content, sha256: ''})});
        return r.json();
      }, [name, text]);
      if (!reply.ok) throw new Error(name + ': ' + reply.error);
    }
    await page.getByRole('button', {name: 'Actualizar'}).click();
    for (const [kind, name] of [['coloured', 'bench.luau'], ['plain', 'bench.txt']]) {
      await page.locator('.file-name', {hasText: name}).click();
      // Nothing typed is saved: the next file opens after the unsaved-changes question.
      if (kind === 'plain') await page.locator('.modal .btn.danger').click();
      await page.locator('.editor-path', {hasText: name}).waitFor();
      await page.evaluate(() => {
        const area = document.querySelector('textarea.src');
        const pre = document.querySelector('pre.hl');
        window.__work = [];
        let began = 0;
        let handlers = 0;
        let frameStart = 0;
        area.addEventListener('input', () => {
          began = performance.now();
          requestAnimationFrame(() => {
            frameStart = performance.now();
          });
        }, {capture: true});
        area.addEventListener('input', () => {
          handlers = performance.now() - began;
          requestAnimationFrame(() => {
            pre.getBoundingClientRect();
            void document.body.offsetHeight;
            window.__work.push(handlers + (performance.now() - frameStart));
          });
        });
        const middle = Math.floor(area.value.length / 2);
        area.focus();
        area.setSelectionRange(middle, middle);
      });
      for (let i = 0; i < KEYS; i++) {
        await page.keyboard.press(i % 15 === 14 ? 'Enter' : 'x');
        await page.waitForTimeout(25);
      }
      await page.waitForFunction((n) => window.__work.length >= n, KEYS);
      const work = await page.evaluate(() => window.__work);
      for (const ms of work) console.log(kind + ' ' + (ms / 1000).toFixed(7));
    }
  } finally {
    await context.close();
    harness.stdin.write('quit\n');
    await new Promise((r) => harness.once('exit', r));
    execFileSync('rm', ['-rf', work]);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
