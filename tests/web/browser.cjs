// What the page's tests share: the system opener stand-in that hands the address it gets to the
// test, Debian's Chromium started the way the page is meant to be seen (fresh profile, nothing
// fetched in the background), and small waits and checks.
'use strict';

const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {chromium} = require(path.join(__dirname, '../../deps/npm/node_modules/playwright-core'));

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch (e) {
      // not here
    }
  }
  return '';
}

async function waitFor(fn, ms = 10000, what = 'condition') {
  const until = Date.now() + ms;
  for (;;) {
    const got = await fn();
    if (got) return got;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Runs the named checks, each reported on its own line; `failures` lists the names that failed.
function checker() {
  const failures = [];
  const check = (name, fn) => Promise.resolve().then(fn).then(() => console.log('ok   ' + name), (e) => {
    failures.push(name);
    const where = e && e.stack ? e.stack.split('\n').filter((l) => /^\s+at /.test(l)).slice(0, 2) : [];
    console.log('FAIL ' + name + '\n     ' + [String(e && e.message ? e.message : e), ...where].join('\n     '));
  });
  return {check, failures};
}

// The system opener the program starts, first on the search path in `bin`: it writes what it
// was handed into the file `opened` names.
function opener(work) {
  const bin = path.join(work, 'bin');
  fs.mkdirSync(bin, {recursive: true});
  const opened = path.join(work, 'opened');
  fs.writeFileSync(path.join(bin, 'xdg-open'),
      `#!/bin/sh\nprintf '%s' "$1" > "${opened}.tmp" && mv "${opened}.tmp" "${opened}"\n`, {mode: 0o755});
  return {bin, opened};
}

function commandLines() {
  const out = [];
  for (const pid of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      out.push(fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1'));
    } catch (e) {
      // gone
    }
  }
  return out;
}

async function launch(profile) {
  const browser = onPath('chromium');
  if (!browser) throw new Error('chromium is not on the search path');
  return chromium.launchPersistentContext(profile, {
    executablePath: browser,
    headless: true,
    viewport: {width: 1280, height: 800},
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
      '--no-first-run', '--disable-default-apps'],
  });
}

// Collects the page's CSP refusals and script errors into `violations`.
function watch(page, violations) {
  page.on('console', (m) => {
    if (/Content Security Policy|Refused to/i.test(m.text())) violations.push(m.text());
  });
  page.on('pageerror', (e) => violations.push('page error: ' + e.message));
}

// Removes the work folder and reports the checks: the closing line, and a failing exit when any
// failed.
function finish(work, failures) {
  try {
    execFileSync('rm', ['-rf', work]);
  } catch (e) {
    // left behind
  }
  if (failures.length) {
    console.log(failures.length + ' failed: ' + failures.join(', '));
    process.exit(1);
  }
  console.log('all passed');
}

module.exports = {onPath, waitFor, checker, opener, commandLines, launch, watch, finish};
