// The page in a real browser: headless Chromium, driven through its DevTools
// protocol, runs the editor from a page served on 127.0.0.1 and is typed at
// key by key. At every look the canvas is read back and compared pixel for
// pixel with the shot the script runner takes after the same keys; files go
// in through the page's picker and drop, and come out through its download.
//
//   node page_test.mjs PAGE_DIR SPRITE16_BINARY KEYS_TSV
//
// Exit code 0 when every case passes, 1 when one fails, 77 (skipped) when no
// Chromium is found (CHROMIUM names one; otherwise `chromium` on PATH).
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, truncateSync, readFileSync, rmSync, writeFileSync, readdirSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, delimiter, resolve, dirname } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { readIndexedPng } from './png.mjs';

const [pageDir, sprite16, keysTsv] = process.argv.slice(2).map(p => resolve(p));
if (process.argv.length < 5) {
  console.error('usage: node page_test.mjs PAGE_DIR SPRITE16_BINARY KEYS_TSV');
  process.exit(2);
}
const WIDTH = 320, HEIGHT = 200;
const LOOK_TIMEOUT = 5000;
const scratch = mkdtempSync(join(tmpdir(), 'sprite16-page-'));

function findProgram(name) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    const path = join(dir, name);
    if (existsSync(path)) return path;
  }
  return null;
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return findProgram('chromium') || findProgram('chromium-browser');
}

// A case that cannot run here says why, and is counted as skipped.
class Skip extends Error {}

// --- Keys: the page's key by its code, the script's by its name. ---
const KEYS = {
  esc: 'Escape', space: 'Space', enter: 'Enter', ins: 'Insert', pause: 'Pause', backspace: 'Backspace',
  lshift: 'ShiftLeft', rshift: 'ShiftRight', ctrl: 'ControlLeft', alt: 'AltLeft',
  up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End',
  pgup: 'PageUp', pgdn: 'PageDown', kpminus: 'NumpadSubtract', kpplus: 'NumpadAdd',
  f5: 'F5', f6: 'F6', slash: 'Slash', period: 'Period',
};
// The keys that type `text` (small letters, '.' and '/').
const keysOf = text => [...text].map(c => c === '.' ? 'period' : c === '/' ? 'slash' : c);
function codeOf(name) {
  if (KEYS[name]) return KEYS[name];
  if (/^[a-z]$/.test(name)) return 'Key' + name.toUpperCase();
  throw new Error('no key ' + name);
}

// A session: what a person does, and the script that says the same.
class Session {
  constructor() { this.actions = []; }
  hold(m) { this.actions.push({ kind: 'hold', key: m }); return this; }
  release(m) { this.actions.push({ kind: 'release', key: m }); return this; }
  tap(...keys) { for (const k of keys) this.actions.push({ kind: 'tap', key: k }); return this; }
  look(sight) { this.actions.push({ kind: 'look', sight }); return this; }
  // Runs `act(page)` in the browser; the script says `script` for it.
  other(what, act, script = '') { this.actions.push({ kind: 'other', what, act, script }); return this; }
  // Ctrl+Break: Pause with Ctrl held.
  ctrlBreak() { this.actions.push({ kind: 'break' }); return this; }
  // A modifier held for one key, let go once the key has shown what it did.
  with(m, key, sight) { return this.hold(m).tap(key).look(sight).release(m); }

  script(count, shot) {
    let text = '';
    for (const a of this.actions.slice(0, count)) {
      if (a.kind === 'hold') text += `hold ${a.key}\n`;
      else if (a.kind === 'release') text += `release ${a.key}\n`;
      else if (a.kind === 'tap') text += `key ${a.key}\n`;
      else if (a.kind === 'break') text += 'ctrlbreak\n';
      else if (a.kind === 'other') text += a.script;
    }
    // One idle step lets the program act on a modifier the last step changed.
    return text + `idle 1\nshot ${shot}\n`;
  }
}

// --- The script runner's side. ---
let shotCount = 0;
// `files` maps a name to its bytes, or to null for a directory.
function putFiles(dir, files) {
  for (const [name, bytes] of Object.entries(files)) {
    if (bytes === null) mkdirSync(join(dir, name));
    else writeFileSync(join(dir, name), bytes);
  }
}

function scriptShot(session, count, files) {
  const dir = mkdtempSync(join(scratch, 'script-'));
  putFiles(dir, files);
  const shot = join(dir, `shot${shotCount++}.png`);
  writeFileSync(join(dir, 'run.txt'), session.script(count, shot));
  const run = spawnSync(sprite16, ['--headless', '--script', 'run.txt'], { cwd: dir, encoding: 'latin1' });
  if (run.status !== 0 || !existsSync(shot)) throw new Error('the script runner failed: ' + run.stderr);
  const png = readIndexedPng(shot);
  const written = {};
  for (const name of readdirSync(dir))
    if (name.endsWith('.dat') && statSync(join(dir, name)).isFile()) written[name] = readFileSync(join(dir, name));
  rmSync(dir, { recursive: true, force: true });
  return { png, written };
}

// The script runner after the whole session, which ends the program: its
// exit code, standard error and the files it left.
function scriptEnd(session, files) {
  const dir = mkdtempSync(join(scratch, 'script-'));
  putFiles(dir, files);
  let text = session.script(session.actions.length, 'x.png');
  text = text.slice(0, text.lastIndexOf('idle 1\n'));
  writeFileSync(join(dir, 'run.txt'), text);
  const run = spawnSync(sprite16, ['--headless', '--script', 'run.txt'], { cwd: dir, encoding: 'latin1' });
  const written = {};
  for (const name of readdirSync(dir)) if (name.endsWith('.dat')) written[name] = readFileSync(join(dir, name));
  rmSync(dir, { recursive: true, force: true });
  return { code: run.status, stderr: run.stderr.trimEnd(), written };
}

const blinksOrCycles = i => (i >= 64 && i <= 79) || (i >= 224 && i <= 254);

// The cell whose 9 x 9 cursor box the shot shows in one blink colour.
function cursorInShot(png) {
  for (let cy = 0; cy < 16; cy++)
    for (let cx = 0; cx < 16; cx++) {
      const at = (x, y) => png.index[(12 * cy + 2 + y) * WIDTH + 12 * cx + 2 + x];
      const first = at(0, 0);
      if (first < 64 || first > 79) continue;
      let box = true;
      for (let y = 0; y < 9 && box; y++) for (let x = 0; x < 9 && box; x++) box = at(x, y) === first;
      if (box) return { x: cx, y: cy };
    }
  return null;
}

// Left out: what depends on how many passes ran (the blink, the colour
// cycling, the cursor box that comes and goes with the passes).
function masked(png, cursor, x, y) {
  if (blinksOrCycles(png.index[y * WIDTH + x])) return true;
  const left = 12 * cursor.x + 2, top = 12 * cursor.y + 2;
  return x >= left && x < left + 9 && y >= top && y < top + 9;
}

// How many compared pixels of the canvas differ from the shot, and the first.
function compare(png, cursor, rgba) {
  let wrong = 0, first = null;
  for (let y = 0; y < HEIGHT; y++)
    for (let x = 0; x < WIDTH; x++) {
      if (masked(png, cursor, x, y)) continue;
      const [r, g, b] = png.rgb(png.index[y * WIDTH + x]);
      const at = 4 * (y * WIDTH + x);
      if (rgba[at] !== r || rgba[at + 1] !== g || rgba[at + 2] !== b) {
        wrong++;
        if (!first) first = `(${x}, ${y}) is ${rgba[at]},${rgba[at + 1]},${rgba[at + 2]}, not ${r},${g},${b}`;
      }
    }
  return { wrong, first };
}

// --- The page's side. ---
function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
    '.webmanifest': 'application/manifest+json' };
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const path = join(dir, name);
    if (name.includes('..') || !existsSync(path) || !statSync(path).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream' });
    response.end(readFileSync(path));
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function canvasPixels(page) {
  const text = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let s = '';
    for (let i = 0; i < data.length; i += 8192) s += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return btoa(s);
  });
  return Buffer.from(text, 'base64');
}

// A returning visitor's folder, from which the example banks have gone:
// every case but the examples' own starts with an empty folder.
const EXAMPLES_GIVEN = () => {
  try { localStorage.setItem('sprite16.examples', '1'); } catch (e) { /* no site data */ }
};

// `before(page)` runs before the page is loaded; `examples` leaves the
// folder as a first visit finds it.
async function openPage(context, url, before = async () => {}, { examples = false } = {}) {
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 640 });
  if (!examples) await page.evaluateOnNewDocument(EXAMPLES_GIVEN);
  await before(page);
  page.on('pageerror', error => console.error('page error:', error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.sprite16 && window.sprite16.started);
  return page;
}

async function addThroughPicker(page, files) {
  const stores = await page.evaluate(() => window.sprite16.stores);
  const paths = Object.entries(files).map(([name, bytes]) => {
    const path = join(mkdtempSync(join(scratch, 'add-')), name);
    writeFileSync(path, bytes);
    return path;
  });
  const picker = await page.$('#picker');
  await picker.uploadFile(...paths);
  await page.waitForFunction(n => window.sprite16.stores > n, {}, stores);
}

async function addByDropping(page, name, bytes) {
  const stores = await page.evaluate(() => window.sprite16.stores);
  await page.evaluate((name, base64) => {
    const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name));
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, name, Buffer.from(bytes).toString('base64'));
  await page.waitForFunction(n => window.sprite16.stores > n, {}, stores);
}

// Keys typed on the page without a look in between: 'alt+s' holds Alt for S.
async function typeKeys(page, ...names) {
  for (const name of names) {
    const parts = name.split('+');
    const key = codeOf(parts.pop());
    for (const m of parts) await page.keyboard.down(codeOf(m));
    await page.keyboard.press(key);
    for (const m of parts.reverse()) await page.keyboard.up(codeOf(m));
    await new Promise(r => setTimeout(r, 40));
  }
}

// Saves the bank under `name` (at most eight letters) and waits until the
// page has an answer from the browser.
async function saveOnPage(page, name) {
  await page.bringToFront();
  const stores = await page.evaluate(() => window.sprite16.stores);
  await typeKeys(page, 'alt+s', ...name, 'enter', 'y');
  await page.waitForFunction(n => window.sprite16.stores > n, { timeout: 5000 }, stores);
}

const fileNames = page => page.evaluate(() => [...document.querySelectorAll('#files button[data-file]')].map(b => b.dataset.file).join());
const fileOnPage = (page, name) => page.evaluate(async name => {
  try { return btoa(String.fromCharCode(...await window.sprite16.bytesOf(name))); } catch (e) { return null; }
}, name).then(b => b === null ? null : Buffer.from(b, 'base64'));
const problemOnPage = page => page.evaluate(() => document.getElementById('problem').textContent);

async function reloadPage(page) {
  await Promise.all([page.waitForNavigation(), page.reload()]);
  await page.waitForFunction(() => window.sprite16 && window.sprite16.started);
}

async function ctrlBreak(page) {
  await page.keyboard.down('ControlLeft');
  await page.keyboard.press('Pause');
  await page.keyboard.up('ControlLeft');
}

// Plays the session on the page, comparing every look with the script
// runner's shot after the same actions; `files` is the folder both start
// with.
async function play(page, session, files) {
  let cursor = { x: 0, y: 0 };
  let last = null;
  for (let i = 0; i < session.actions.length; i++) {
    const a = session.actions[i];
    if (a.kind === 'hold') await page.keyboard.down(codeOf(a.key));
    else if (a.kind === 'release') await page.keyboard.up(codeOf(a.key));
    else if (a.kind === 'tap') await page.keyboard.press(codeOf(a.key));
    else if (a.kind === 'break') await ctrlBreak(page);
    else if (a.kind === 'other') await a.act(page);
    if (a.kind !== 'look') continue;
    const { png } = scriptShot(session, i, files);
    cursor = cursorInShot(png) || cursor;
    if (last && compare(png, cursor, last).wrong === 0)
      throw new Error(`look "${a.sight}" shows nothing that the look before did not: the session cannot tell them apart`);
    const deadline = Date.now() + LOOK_TIMEOUT;
    let result;
    for (;;) {
      last = await canvasPixels(page);
      result = compare(png, cursor, last);
      if (result.wrong === 0) break;
      if (Date.now() > deadline)
        throw new Error(`look "${a.sight}": ${result.wrong} pixels differ from the script's shot; ${result.first}`);
      await new Promise(r => setTimeout(r, 30));
    }
    // The look's picture, as the next look must not still show it.
    last = Buffer.from(last);
  }
}

// --- The folders. ---
const PATTERN = [1, 2, 4, 6, 9, 12, 32, 40, 48, 100, 120, 150, 180, 200];
function bank(count, pattern) {
  const bytes = Buffer.alloc(count * 256);
  for (let s = 0; s < count; s++)
    for (let y = 0; y < 16; y++)
      for (let x = 0; x < 16; x++) bytes[s * 256 + y * 16 + x] = PATTERN[pattern(s, x, y) % PATTERN.length];
  return bytes;
}
const blocks = bank(3, (s, x, y) => (x >> 2) + 2 * (y >> 2) + 3 * s);
const stripes = bank(2, (s, x, y) => y + 5 * s + (x >> 3));

// --- The cases. ---
const cases = [];
const test = (name, run) => cases.push({ name, run });

test('the screens equal the script runner\'s shots after the same keys', async ({ context, url }) => {
  const page = await openPage(context, url);
  const s = new Session()
    .look('the about box over the empty editor')
    .tap('space').look('the empty editor')
    .hold('rshift').look('the colour panel').tap('left').look('colour 14 framed').release('rshift')
    .look('the panel closed')
    .hold('ctrl').look('the sprite strip').release('ctrl').look('the strip closed')
    .tap('ins').look('colour 14 plotted')
    .hold('lshift').tap('right').look('painted on to (1, 0)').tap('down').look('painted on to (1, 1)')
    .release('lshift').tap('right').look('the cursor at (2, 1), nothing painted')
    .tap('esc').look('the exit question').tap('n').look('editing again');
  await play(page, s, {});
});

test('keys the browser acts on reach the editor, and the page stays', async ({ context, url }) => {
  const page = await openPage(context, url);
  // A listener after the page's own: whether the page kept the browser's action.
  await page.evaluate(() => {
    window.stayed = true;
    window.prevented = {};
    window.addEventListener('keydown', e => { window.prevented[e.code + (e.altKey ? '+alt' : '')] = e.defaultPrevented; });
  });
  const s = new Session()
    .tap('space').tap('ins').look('a pixel plotted at (0, 0)')
    .tap('f5').look('mirrored left to right')
    .tap('f6').look('mirrored top to bottom')
    .with('alt', 'f', 'the fill question').tap('y').look('filled');
  await play(page, s, {});
  const after = await page.evaluate(() => ({ stayed: window.stayed, prevented: window.prevented }));
  if (!after.stayed) throw new Error('the page was reloaded');
  for (const key of ['F5', 'F6', 'KeyF+alt', 'AltLeft+alt', 'Space', 'Insert'])
    if (after.prevented[key] !== true) throw new Error(`the browser's action for ${key} was not prevented`);
});

test('leaving the page with unsaved work asks first; saved work goes without a question', async ({ context, url }) => {
  const page = await openPage(context, url);
  const asked = [];
  page.on('dialog', dialog => {
    asked.push(dialog.type());
    dialog.dismiss();
  });
  await page.evaluate(() => { window.stayed = true; });
  const s = new Session()
    .tap('space').tap('ins').look('a pixel plotted')
    .other('a reload, declined', async p => {
      await p.reload({ timeout: 1000 }).catch(() => {});
      if (asked.join() !== 'beforeunload' || !(await p.evaluate(() => window.stayed)))
        throw new Error('unsaved work: asked ' + JSON.stringify(asked) + ', and the page did not stay');
    })
    .with('alt', 's', 'the name entry').tap('a', 'enter', 'y').look('saved as a.dat');
  await play(page, s, {});
  await Promise.all([page.waitForNavigation(), page.reload()]);
  if (asked.length !== 1) throw new Error('saved work: asked again');
});

test('losing the focus with left Shift held leaves the pen off', async ({ context, url }) => {
  const page = await openPage(context, url);
  const s = new Session()
    .tap('space').look('the empty editor')
    .hold('lshift').tap('right').look('painted on to (1, 0)')
    // The release happens elsewhere: the page sees only that it lost the focus.
    .other('the focus goes to another page', async p => {
      const other = await context.newPage();
      await other.bringToFront();
      await p.bringToFront();
      await other.close();
    }, 'release lshift\n')
    .tap('right').look('moved to (2, 0), nothing painted');
  // The page's own keyboard still thinks Shift is down: moving must not paint.
  await play(page, s, {});
});

test('banks added through the page load with Alt+L; a saved bank downloads and stays', async ({ browser, context, url }) => {
  let page = await openPage(context, url);
  await addThroughPicker(page, { 'blocks.dat': blocks });
  await addByDropping(page, 'stripes.dat', stripes);
  const files = { 'blocks.dat': blocks, 'stripes.dat': stripes };
  const s = new Session()
    .tap('space').look('the empty editor')
    .with('alt', 'l', 'the file chooser').tap('down').look('stripes.dat highlighted')
    .tap('enter').look('the question to load stripes.dat').tap('y').look('sprite 0 of stripes.dat')
    .tap('kpplus').look('sprite 1 of stripes.dat')
    .tap('ins').look('a pixel plotted')
    .other('the title marks the unsaved work', async p => {
      const title = await p.evaluate(() => document.title);
      if (!title.startsWith('sprite16 - stripes.dat* - sprite 2 of 2 - '))
        throw new Error('the page\'s title is ' + title);
    })
    .with('alt', 's', 'the name entry').tap('w', 'a', 'l', 'k').look('walk typed')
    .tap('enter').look('the question to save walk.dat').tap('y').look('saved');
  await play(page, s, files);
  // The page's title is the window's: the bank's file, unsaved work marked.
  const title = await page.evaluate(() => document.title);
  if (!title.startsWith('sprite16 - walk.dat - ')) throw new Error('the page\'s title is ' + title);
  const { written } = scriptShot(s, s.actions.length, files);
  const want = written['walk.dat'];
  if (!want) throw new Error('the script runner saved no walk.dat');

  // The save was stored in IndexedDB before the editor went on, so the
  // download button is there at once.
  const downloads = mkdtempSync(join(scratch, 'downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
  await page.click('button[data-file="walk.dat"]');
  const path = join(downloads, 'walk.dat');
  const deadline = Date.now() + 5000;
  while (!(existsSync(path) && statSync(path).size === want.length)) {
    if (Date.now() > deadline) throw new Error('walk.dat was not downloaded');
    await new Promise(r => setTimeout(r, 50));
  }
  if (!readFileSync(path).equals(want)) throw new Error('the downloaded walk.dat differs from what the script runner saved');

  await page.reload();
  await page.waitForFunction(() => window.sprite16 && window.sprite16.started);
  const kept = await page.evaluate(() => [...document.querySelectorAll('#files button[data-file]')].map(b => b.dataset.file));
  if (kept.join() !== 'blocks.dat,stripes.dat,walk.dat') throw new Error('after a reload the folder holds ' + kept.join());
  const bytes = await fileOnPage(page, 'walk.dat');
  if (!bytes.equals(want)) throw new Error('after a reload walk.dat differs');
});

test('the page says how the program ended, starts it again and keeps the folder', async ({ context, url }) => {
  const ends = [
    { keys: new Session().tap('space', 'esc', 'y'), code: 1, says: 'confirmed exit' },
    { keys: new Session().tap('space').hold('ctrl').tap('pause').release('ctrl'), code: 255, says: 'Ctrl+Break' },
    { keys: new Session().tap('space').hold('ctrl').tap('c').release('ctrl'), code: 255, says: 'Ctrl+C' },
    // A font file too short: the next start ends with the run-time error.
    { add: { 'FONTDAT5.DAT': Buffer.alloc(100) }, keys: new Session().tap('space', 'esc', 'y'), code: 1, says: 'exit' },
    { keys: new Session(), code: 100, says: 'run-time error', report: 'Runtime error 100: disk read error' },
  ];
  const page = await openPage(context, url);
  page.on('dialog', dialog => dialog.accept());
  await addThroughPicker(page, { 'blocks.dat': blocks });
  const folder = () => page.evaluate(() => [...document.querySelectorAll('#files button[data-file]')].map(b => b.dataset.file).join());
  for (const end of ends) {
    if (end.add) await addThroughPicker(page, end.add);
    for (const a of end.keys.actions) {
      if (a.kind === 'hold') await page.keyboard.down(codeOf(a.key));
      else if (a.kind === 'release') await page.keyboard.up(codeOf(a.key));
      else await page.keyboard.press(codeOf(a.key));
    }
    await page.waitForFunction(() => window.sprite16.ended !== null, { timeout: 5000 });
    const shown = await page.evaluate(() => ({
      ended: window.sprite16.ended,
      title: document.getElementById('end-title').textContent,
      report: document.getElementById('end-report').textContent,
      visible: getComputedStyle(document.getElementById('end')).display !== 'none',
    }));
    if (shown.ended.code !== end.code) throw new Error(`the program ended with ${shown.ended.code}, not ${end.code}`);
    if (!shown.visible || !shown.title.includes(end.says) || !shown.title.includes(`exit code ${end.code}`))
      throw new Error('the page says: ' + shown.title);
    if (shown.report !== (end.report || '')) throw new Error('the page reports: ' + shown.report);
    await Promise.all([page.waitForNavigation(), page.click('#restart')]);
    await page.waitForFunction(() => window.sprite16 && window.sprite16.started);
    const kept = await folder();
    if (!kept.split(',').includes('blocks.dat')) throw new Error('after the restart the folder holds ' + kept);
  }
  // The bad font goes through the page, and the editor starts again.
  await page.click('button[data-remove="FONTDAT5.DAT"]');
  await page.waitForFunction(() => !document.querySelector('button[data-remove="FONTDAT5.DAT"]'));
  await Promise.all([page.waitForNavigation(), page.reload()]);
  await page.waitForFunction(() => window.sprite16 && window.sprite16.started);
  await new Promise(r => setTimeout(r, 300));
  if (await page.evaluate(() => window.sprite16.ended !== null)) throw new Error('the editor did not start again');
  if ((await folder()) !== 'blocks.dat') throw new Error('the folder holds ' + (await folder()));
});

test('a stopped program keeps the unsaved bank in a rescue file of the folder', async ({ context, url }) => {
  const page = await openPage(context, url);
  await addThroughPicker(page, { 'blocks.dat': blocks });
  const files = { 'blocks.dat': blocks };
  const s = new Session()
    .tap('space').with('alt', 'l', 'the file chooser').tap('enter', 'y').look('sprite 0 of blocks.dat')
    .tap('ins').look('a pixel plotted')
    .ctrlBreak();
  await play(page, s, files);
  const want = scriptEnd(s, files);
  if (want.code !== 255 || !want.written['rescue01.dat'])
    throw new Error(`the script runner ended with ${want.code} and kept no rescue file: ${want.stderr}`);
  await page.waitForFunction(() => window.sprite16.ended !== null, { timeout: 5000 });
  const ended = await page.evaluate(() => window.sprite16.ended);
  if (ended.code !== want.code || ended.report !== want.stderr)
    throw new Error(`the page ended with ${ended.code} and "${ended.report}", not ${want.code} and "${want.stderr}"`);
  await Promise.all([page.waitForNavigation(), page.click('#restart')]);
  await page.waitForFunction(() => window.sprite16 && window.sprite16.started);
  const kept = await page.evaluate(() => Object.fromEntries(
    FS.readdir('/sprites').filter(n => n.endsWith('.dat')).map(n => [n, null])));
  for (const name of Object.keys(kept)) kept[name] = (await fileOnPage(page, name)).toString('base64');
  if (Object.keys(kept).sort().join() !== 'blocks.dat,rescue01.dat') throw new Error('the folder holds ' + Object.keys(kept));
  if (!Buffer.from(kept['rescue01.dat'], 'base64').equals(want.written['rescue01.dat']))
    throw new Error('rescue01.dat differs from the script runner\'s');
});

test('a save the browser has no room for is a failed save, and says so', async ({ context, url }) => {
  // Chromium takes a quota for an origin only before the origin stores anything.
  const page = await openPage(context, url, async p => {
    const cdp = await p.createCDPSession();
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(url).origin, quotaSize: 1 });
  });
  const asked = [];
  page.on('dialog', dialog => { asked.push(dialog.type()); dialog.accept(); });
  // The script runner cannot write nodir/k.dat (there is no such directory):
  // the same error box.
  const s = new Session()
    .tap('space', 'ins').look('a pixel plotted')
    .other('saved as keep.dat', p => typeKeys(p, 'alt+s', ...keysOf('keep'), 'enter', 'y'),
      'key alt+s\ntype nodir/k\nkey enter\nkey y\n')
    .look('the error box')
    .tap('space').look('the bank, unsaved');
  await play(page, s, {});
  const title = await page.evaluate(() => document.title);
  if (!title.startsWith('sprite16 - new bank* - ')) throw new Error('the page\'s title is ' + title);
  if (!/^keep\.dat was not saved: the browser has no room left/.test(await problemOnPage(page)))
    throw new Error('the page says: ' + (await problemOnPage(page)));
  if ((await fileNames(page)) !== '') throw new Error('the folder lists ' + (await fileNames(page)));
  // A bank added under the quota is refused in so many words.
  const stores = await page.evaluate(() => window.sprite16.stores);
  const path = join(mkdtempSync(join(scratch, 'add-')), 'more.dat');
  writeFileSync(path, stripes);
  await (await page.$('#picker')).uploadFile(path);
  await page.waitForFunction(n => window.sprite16.stores > n, {}, stores);
  if (!/^Not added: more\.dat \(the browser has no room left/.test(await problemOnPage(page)))
    throw new Error('adding under the quota, the page says: ' + (await problemOnPage(page)));
  if ((await fileNames(page)) !== '') throw new Error('the folder lists ' + (await fileNames(page)));
  await reloadPage(page);
  if (asked.join() !== 'beforeunload') throw new Error('leaving the unsaved bank asked ' + JSON.stringify(asked));
  if ((await fileNames(page)) !== '') throw new Error('after a reload the folder holds ' + (await fileNames(page)));
});

test('a save over a file that the browser refuses leaves the file as it was stored', async ({ context, url }) => {
  const page = await openPage(context, url);
  await addThroughPicker(page, { 'blocks.dat': blocks });
  const files = { 'blocks.dat': blocks };
  // From here on every store fails as a full quota fails (Chromium takes a
  // quota override only before an origin stores anything).
  const refuse = p => p.evaluate(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('full', 'QuotaExceededError'); };
  });
  // The script runner cannot write nodir/k.dat: the same error box, and
  // its blocks.dat stays as it was.
  const s = new Session()
    .tap('space').with('alt', 'l', 'the file chooser').tap('enter', 'y').look('sprite 0 of blocks.dat')
    .tap('ins').look('a pixel plotted')
    .other('blocks.dat saved over, refused', async p => {
      await refuse(p);
      await typeKeys(p, 'alt+s', ...keysOf('blocks'), 'enter', 'y');
    }, 'key alt+s\ntype nodir/k\nkey enter\nkey y\n')
    .look('the error box')
    .tap('space').look('the bank, unsaved')
    .with('alt', 'l', 'the file chooser').tap('enter', 'y').look('blocks.dat loaded again, as it was');
  await play(page, s, files);
  if (!/^blocks\.dat was not saved: the browser has no room left/.test(await problemOnPage(page)))
    throw new Error('the page says: ' + (await problemOnPage(page)));
  await reloadPage(page);
  if (!(await fileOnPage(page, 'blocks.dat')).equals(blocks)) throw new Error('after a reload blocks.dat differs');
});

test('two tabs saving keep every file the last save of each left', async ({ context, url }) => {
  const a = await openPage(context, url);
  const b = await openPage(context, url);
  await a.bringToFront();
  await typeKeys(a, 'space', 'ins');
  await b.bringToFront();
  await typeKeys(b, 'space', 'right', 'ins');
  await saveOnPage(a, 'shared');
  await saveOnPage(b, 'shared');
  await saveOnPage(a, 'aaa');
  await saveOnPage(b, 'bbb');
  const fromA = await fileOnPage(a, 'aaa.dat'), fromB = await fileOnPage(b, 'shared.dat');
  if (!fromA || !fromB || fromA.equals(fromB)) throw new Error('the two tabs\' banks cannot be told apart');
  // Each tab's list follows the other's saves.
  for (const [tab, page] of [['the first', a], ['the second', b]]) {
    await page.waitForFunction(() => document.querySelectorAll('#files button[data-file]').length === 3, { timeout: 5000 })
      .catch(() => {});
    if ((await fileNames(page)) !== 'aaa.dat,bbb.dat,shared.dat') throw new Error(`${tab} tab lists ` + (await fileNames(page)));
    if (!(await fileOnPage(page, 'shared.dat')).equals(fromB)) throw new Error(`${tab} tab's shared.dat is not the last save`);
  }
  await b.close();
  await reloadPage(a);
  if ((await fileNames(a)) !== 'aaa.dat,bbb.dat,shared.dat') throw new Error('after a reload the folder holds ' + (await fileNames(a)));
  if (!(await fileOnPage(a, 'shared.dat')).equals(fromB)) throw new Error('after a reload shared.dat is not the last save');
  if (!(await fileOnPage(a, 'aaa.dat')).equals(fromA)) throw new Error('after a reload aaa.dat differs');
});

test('where the browser keeps no site data the page says so at once, and a saved bank stays unsaved', async ({ url }) => {
  // Blocking cookies blocks every kind of site data, IndexedDB included.
  const profile = mkdtempSync(join(scratch, 'blocked-'));
  mkdirSync(join(profile, 'Default'));
  writeFileSync(join(profile, 'Default', 'Preferences'),
    JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  const browser = await launchChromium(profile);
  try {
    const page = await openPage(browser.defaultBrowserContext(), url);
    const asked = [];
    page.on('dialog', dialog => { asked.push(dialog.type()); dialog.dismiss(); });
    const warning = () => page.evaluate(() => {
      const keep = document.getElementById('keep');
      return keep.hidden ? '' : keep.textContent.replace(/\s+/g, ' ');
    });
    if (!/keeps no files for this page/.test(await warning())) throw new Error('before any save the page says: ' + (await warning()));
    if ((await problemOnPage(page)) !== '') throw new Error('the page says: ' + (await problemOnPage(page)));
    // The warning is in sight at once, whatever the window's size, and
    // the canvas still whole; the panel starts with it.
    for (const [width, height] of [[1280, 800], [400, 300], [700, 420]]) {
      await page.setViewport({ width, height });
      await page.waitForFunction(w => window.innerWidth === w, {}, width);
      await new Promise(r => setTimeout(r, 100));
      const { keep, canvas, first } = await page.evaluate(() => {
        const box = id => {
          const r = document.getElementById(id).getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        };
        return { keep: box('keep'), canvas: box('screen'), first: document.getElementById('side').firstElementChild.id };
      });
      const at = `at ${width} x ${height}: `;
      if (keep.top < 0 || keep.left < 0 || keep.bottom > height || keep.right > width)
        throw new Error(at + 'the warning is out of sight: ' + JSON.stringify(keep));
      if (canvas.top < 0 || canvas.bottom > height || canvas.right > width) throw new Error(at + 'the canvas is cut: ' + JSON.stringify(canvas));
      if (first !== 'keep') throw new Error(at + 'the panel begins with #' + first);
      if (process.env.PAGE_TEST_SHOTS) await page.screenshot({ path: join(process.env.PAGE_TEST_SHOTS, `blocked-${width}x${height}.png`) });
    }
    await page.setViewport({ width: 1000, height: 640 });
    const s = new Session()
      .tap('space', 'ins').look('a pixel plotted')
      .with('alt', 's', 'the name entry').tap('k', 'e', 'e', 'p', 'enter', 'y').look('saved as keep.dat');
    await play(page, s, {});
    const title = await page.evaluate(() => document.title);
    if (!title.startsWith('sprite16 - keep.dat* - ')) throw new Error('the page\'s title is ' + title);
    // A newcomer all the same: the examples are in the folder, in the page only.
    if ((await fileNames(page)) !== 'examples.dat,icon.dat,keep.dat') throw new Error('the folder lists ' + (await fileNames(page)));
    await page.reload({ timeout: 1000 }).catch(() => {});
    if (asked.join() !== 'beforeunload') throw new Error('leaving asked ' + JSON.stringify(asked));
  } finally {
    await browser.close();
  }
});

test('a name that leads out of the folder cannot be written', async ({ context, url }) => {
  const page = await openPage(context, url);
  const s = new Session().tap('space', 'ins').look('a pixel plotted');
  // The script runner cannot write into a directory that is not there.
  for (const name of ['../lost', '/abs']) {
    s.other('saved as ' + name, p => typeKeys(p, 'alt+s', ...keysOf(name), 'enter', 'y'),
      'key alt+s\ntype nodir/k\nkey enter\nkey y\n')
      .look('the error box for ' + name).tap('space').look('the bank, unsaved');
  }
  await play(page, s, {});
  const title = await page.evaluate(() => document.title);
  if (!title.startsWith('sprite16 - new bank* - ')) throw new Error('the page\'s title is ' + title);
  const everywhere = await page.evaluate(() => ['/lost.dat', '/abs.dat', '/sprites/lost.dat'].filter(p => {
    try { FS.stat(p); return true; } catch (e) { return false; }
  }));
  if (everywhere.length) throw new Error('written: ' + everywhere.join());
});

test('the canvas is whole and whole-pixel scaled at 400 x 300 and at 1280 x 800, the panel beside or under it', async ({ context, url }) => {
  const page = await openPage(context, url);
  for (const [width, height, panel] of [[400, 300, 'under'], [1280, 800, 'beside'], [614, 480, 'under'], [700, 420, 'beside']]) {
    await page.setViewport({ width, height });
    await page.waitForFunction(w => window.innerWidth === w, {}, width);
    await new Promise(r => setTimeout(r, 100));
    const box = await page.evaluate(() => {
      const c = document.getElementById('screen').getBoundingClientRect();
      const p = document.getElementById('side').getBoundingClientRect();
      return { c: { left: c.left, top: c.top, right: c.right, bottom: c.bottom, width: c.width, height: c.height },
               p: { left: p.left, top: p.top }, scrollX: document.documentElement.scrollWidth };
    });
    const at = `at ${width} x ${height}: `;
    const { c, p } = box;
    if (c.left < 0 || c.top < 0 || c.right > width || c.bottom > height)
      throw new Error(at + 'the canvas is cut: ' + JSON.stringify(c));
    const scale = c.width / 320;
    if (scale < 1 || !Number.isInteger(scale) || c.height !== 200 * scale)
      throw new Error(at + `the canvas is ${c.width} x ${c.height} CSS pixels, no whole scale`);
    if (box.scrollX > width) throw new Error(at + 'the page is wider than the window');
    if (panel === 'under' ? p.top < c.bottom : p.left < c.right)
      throw new Error(at + `the panel is not ${panel} the canvas: ` + JSON.stringify(p));
  }
  // The picture is the editor's at the smallest size too.
  await page.setViewport({ width: 400, height: 300 });
  await play(page, new Session().look('the about box').tap('space').look('the empty editor'), {});
});

test('the panel is reached without Tab: its buttons add, download and remove from the keyboard', async ({ browser, context, url }) => {
  const page = await openPage(context, url);
  const asked = [];
  page.on('dialog', dialog => { asked.push(dialog.message()); dialog.accept(); });
  const longName = 'a_rather_long_sprite_bank_name.dat';
  await addThroughPicker(page, { 'blocks.dat': blocks, [longName]: stripes });
  await play(page, new Session().look('the about box'), {});
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    return e && e.closest('#side') ? e.getAttribute('aria-label') || e.textContent : null;
  });
  await page.keyboard.press('ContextMenu');
  if ((await focused()) !== 'Download a_rather_long_sprite_bank_name.dat') throw new Error('the menu key focused ' + (await focused()));
  const label = await page.evaluate(n => document.querySelector(`#files button[data-file="${n}"]`).closest('li').querySelector('.name').title, longName);
  if (label !== longName) throw new Error('the long name\'s tooltip is ' + label);

  const downloads = mkdtempSync(join(scratch, 'downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  if ((await focused()) !== 'Download blocks.dat') throw new Error('two Tabs on, the focus is on ' + (await focused()));
  await page.keyboard.press('Enter');
  const path = join(downloads, 'blocks.dat');
  for (const deadline = Date.now() + 5000; !(existsSync(path) && statSync(path).size === blocks.length);) {
    if (Date.now() > deadline) throw new Error('blocks.dat was not downloaded');
    await new Promise(r => setTimeout(r, 50));
  }
  await page.keyboard.press('Tab');
  if ((await focused()) !== 'Remove blocks.dat') throw new Error('the focus is on ' + (await focused()));
  await page.keyboard.press('Space');
  await page.waitForFunction(() => !document.querySelector('button[data-file="blocks.dat"]'));
  if (asked.length !== 1 || !asked[0].includes('blocks.dat')) throw new Error('asked ' + JSON.stringify(asked));
  if ((await focused()) !== 'Add banks…') throw new Error('after the removal the focus is on ' + (await focused()));
  // Enter on Add opens the file picker (kept from showing here); the files
  // chosen come in as through a click.
  await page.evaluate(() => document.getElementById('picker').addEventListener('click', event => {
    window.pickerOpened = true;
    event.preventDefault();
  }));
  await page.keyboard.press('Enter');
  if (!(await page.evaluate(() => window.pickerOpened))) throw new Error('Enter on Add opened no file picker');
  await addThroughPicker(page, { 'more.dat': blocks });
  if ((await fileNames(page)) !== `${longName},more.dat`) throw new Error('the folder lists ' + (await fileNames(page)));
  await page.keyboard.press('Escape');
  if ((await focused()) !== null) throw new Error('after Esc the focus is on ' + (await focused()));
  // None of the panel's keys reached the editor: the about box is still up.
  await play(page, new Session().look('the about box, still').tap('space').look('the empty editor'), {});
});

test('the panel holds the key table, folded at the visits after the editor was used', async ({ context, url }) => {
  const want = readFileSync(keysTsv, 'utf8').split('\n').filter(l => l && !l.startsWith('#')).map(l => l.replace('\t', ' | '));
  const page = await openPage(context, url);
  const shown = () => page.evaluate(() => ({
    open: document.getElementById('keys').open,
    rows: [...document.querySelectorAll('#keys tr')].map(tr => tr.cells[0].textContent + ' | ' + tr.cells[1].textContent),
    begin: document.getElementById('begin').textContent.replace(/\s+/g, ' '),
  }));
  let now = await shown();
  if (now.rows.join('\n') !== want.join('\n')) throw new Error('the page\'s key table is\n' + now.rows.join('\n'));
  if (!now.open) throw new Error('at the first visit the key table is folded');
  if (!/Any key closes the box; Alt\+L loads a bank/.test(now.begin)) throw new Error('the panel begins: ' + now.begin);
  await reloadPage(page);
  if (!(await shown()).open) throw new Error('folded before the editor was used');
  await play(page, new Session().tap('space').look('the empty editor'), {});
  if (!(await shown()).open) throw new Error('folded while the visitor uses the editor');
  await reloadPage(page);
  if ((await shown()).open) throw new Error('still open at the next visit');
  await page.click('#keys summary');
  if (!(await shown()).open) throw new Error('a click does not open it');
});

test('the page\'s icon is the program\'s, and nothing the page asks for is missing', async ({ context, url }) => {
  const missing = [];
  const page = await openPage(context, url, async p => {
    p.on('response', response => { if (response.status() >= 400) missing.push(response.status() + ' ' + response.url()); });
  });
  await play(page, new Session().look('the about box'), {});
  if (missing.length) throw new Error('missing: ' + missing.join(', '));
  // The icon drawn at 16 x 16 is sprite 0 of the icon's bank as the program exports it.
  const dir = mkdtempSync(join(scratch, 'icon-'));
  const run = spawnSync(sprite16, ['export', join(dirname(sprite16), 'icon.dat'), '--sprite', '0', '-o', join(dir, 'icon.png')],
    { encoding: 'latin1' });
  if (run.status !== 0) throw new Error('the export of the icon failed: ' + run.stderr);
  const want = readIndexedPng(join(dir, 'icon.png'));
  const drawn = Buffer.from(await page.evaluate(async () => {
    const image = new Image();
    image.src = document.querySelector('link[rel="icon"]').href;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 16;
    const c = canvas.getContext('2d');
    c.drawImage(image, 0, 0, 16, 16);
    return btoa(String.fromCharCode(...c.getImageData(0, 0, 16, 16).data));
  }), 'base64');
  for (let i = 0; i < 256; i++) {
    const index = want.index[i];
    const rgba = [...drawn.subarray(4 * i, 4 * i + 4)];
    const expected = index === 0 ? [0, 0, 0, 0] : [...want.rgb(index), 255];
    if (index === 0 ? rgba[3] !== 0 : rgba.join() !== expected.join())
      throw new Error(`the icon's pixel (${i % 16}, ${i >> 4}) is ${rgba}, not ${expected}`);
  }
});

test('the served page opens with the network cut once it has been visited', async ({ context }) => {
  const own = await serve(pageDir);
  const ownUrl = `http://127.0.0.1:${own.address().port}/index.html`;
  let page = await openPage(context, ownUrl);
  const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel="manifest"]').href)).json());
  if (manifest.name !== 'sprite16' || manifest.display !== 'standalone' || !manifest.icons.length)
    throw new Error('the manifest is ' + JSON.stringify(manifest));
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
  own.closeAllConnections();
  await new Promise(r => own.close(r));
  await reloadPage(page);
  await play(page, new Session().look('the about box').tap('space').look('the empty editor'), {});
});

test('sprite16.html opens from disk, and its folder is still there after a reload', async ({ context }) => {
  const fileUrl = pathToFileURL(join(pageDir, 'sprite16.html')).href;
  const page = await openPage(context, fileUrl);
  const asked = [];
  page.on('request', request => { if (!/^(file|data|blob):/.test(request.url())) asked.push(request.url()); });
  if (await page.evaluate(() => window.sprite16.keptInPage)) throw new Error('from disk the page keeps no files');
  await addThroughPicker(page, { 'blocks.dat': blocks });
  const files = { 'blocks.dat': blocks };
  const s = new Session()
    .tap('space').with('alt', 'l', 'the file chooser').tap('enter', 'y').look('sprite 0 of blocks.dat')
    .tap('ins').look('a pixel plotted')
    .with('alt', 's', 'the name entry').tap('w', 'a', 'l', 'k', 'enter', 'y').look('saved as walk.dat');
  await play(page, s, files);
  const want = scriptShot(s, s.actions.length, files).written['walk.dat'];
  await reloadPage(page);
  if ((await fileNames(page)) !== 'blocks.dat,walk.dat') throw new Error('after a reload the folder holds ' + (await fileNames(page)));
  if (!(await fileOnPage(page, 'walk.dat')).equals(want)) throw new Error('after a reload walk.dat differs');
  if (asked.length) throw new Error('the one-file page asked the network for ' + asked.join(', '));
});

test('sprite16.html from disk shows the about box in Firefox', async () => {
  const firefox = ['firefox-esr', 'firefox'].map(name => findProgram(name)).find(Boolean);
  if (!firefox) throw new Skip('no firefox-esr (scripts/install-deps.sh test installs it)');
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true,
    userDataDir: mkdtempSync(join(scratch, 'firefox-')) });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 640 });
    await page.goto(pathToFileURL(join(pageDir, 'sprite16.html')).href);
    await page.waitForFunction(() => window.sprite16 && window.sprite16.started, { timeout: 20000 });
    await play(page, new Session().look('the about box'), {});
  } finally {
    await browser.close();
  }
});

test('a file over 64 MiB is refused with a sentence, and the rest of the files added come in', async ({ context, url }) => {
  const page = await openPage(context, url);
  const dir = mkdtempSync(join(scratch, 'big-'));
  const big = join(dir, 'huge.dat');
  writeFileSync(big, '');
  truncateSync(big, 100 * 1024 * 1024);
  const small = join(dir, 'blocks.dat');
  writeFileSync(small, blocks);
  const stores = await page.evaluate(() => window.sprite16.stores);
  await (await page.$('#picker')).uploadFile(big, small);
  await page.waitForFunction(n => window.sprite16.stores > n, { timeout: 10000 }, stores);
  if (!/^Not added: huge\.dat \(larger than 64 MiB/.test(await problemOnPage(page)))
    throw new Error('the page says: ' + (await problemOnPage(page)));
  if ((await fileNames(page)) !== 'blocks.dat') throw new Error('the folder lists ' + (await fileNames(page)));
  await reloadPage(page);
  if ((await fileNames(page)) !== 'blocks.dat') throw new Error('after a reload the folder holds ' + (await fileNames(page)));
});

test('a start reads the names of the folder, and a file\'s bytes only when the program opens it', async ({ context, url }) => {
  // Every read of a stored file's bytes is counted, before the page's own script runs.
  const page = await openPage(context, url, p => p.evaluateOnNewDocument(() => {
    window.bytesRead = 0;
    const arrayBuffer = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () {
      window.bytesRead += this.size;
      return arrayBuffer.call(this);
    };
  }));
  await addThroughPicker(page, { 'blocks.dat': blocks });
  await addByDropping(page, 'stripes.dat', stripes);
  const read = () => page.evaluate(() => window.bytesRead);
  if ((await read()) !== 0) throw new Error(`adding read ${await read()} bytes`);
  await reloadPage(page);
  const sizes = await page.evaluate(() => [...document.querySelectorAll('#files .size')].map(e => e.textContent).join());
  if ((await fileNames(page)) !== 'blocks.dat,stripes.dat' || sizes !== `${blocks.length},${stripes.length}`)
    throw new Error(`after a reload the folder lists ${await fileNames(page)} of ${sizes} bytes`);
  if ((await read()) !== 0) throw new Error(`the start read ${await read()} bytes`);
  const files = { 'blocks.dat': blocks, 'stripes.dat': stripes };
  await play(page, new Session()
    .tap('space').with('alt', 'l', 'the file chooser').tap('down').look('stripes.dat highlighted')
    .tap('enter', 'y').look('sprite 0 of stripes.dat'), files);
  if ((await read()) !== stripes.length) throw new Error(`loading stripes.dat read ${await read()} bytes`);
});

// The speaker: every oscillator the page starts is recorded, before the
// page's own script runs.
test('each error box starts one oscillator of the BIOS bell, and a key typed while it sounds is kept', async ({ context, url }) => {
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 640 });
  page.on('pageerror', error => console.error('page error:', error.message));
  await page.evaluateOnNewDocument(() => {
    window.tones = [];
    const start = OscillatorNode.prototype.start, stop = OscillatorNode.prototype.stop;
    window.contexts = [];
    OscillatorNode.prototype.start = function (...args) {
      const tone = { hertz: this.frequency.value, type: this.type, at: args.length ? args[0] : this.context.currentTime };
      window.tones.push(tone);
      if (!window.contexts.includes(this.context)) window.contexts.push(this.context);
      // Sounding, not held back by the browser.
      const context = this.context;
      setTimeout(() => { tone.state = context.state; }, 100);
      return start.apply(this, args);
    };
    OscillatorNode.prototype.stop = function (when) {
      const tone = window.tones[window.tones.length - 1];
      tone.seconds = when - tone.at;
      return stop.call(this, when);
    };
  });
  await page.goto(url);
  await page.waitForFunction(() => window.sprite16 && window.sprite16.started);
  // Enter comes while the beep sounds; the box closes once it has ended.
  const s = new Session()
    .tap('space').look('the empty editor')
    .with('alt', 'd', 'the delete question').tap('y').look('the error box')
    .tap('enter').look('the editor after the first box')
    .with('alt', 'd', 'the delete question again').tap('y').look('the second error box');
  await play(page, s, {});
  await new Promise(r => setTimeout(r, 200));
  const tones = await page.evaluate(() => window.tones);
  if (tones.length !== 2) throw new Error(`${tones.length} oscillators were started, not 2`);
  for (const tone of tones)
    if (tone.type !== 'square' || tone.hertz !== 896 || Math.abs(tone.seconds - 31 / 64) > 0.002 || tone.state !== 'running')
      throw new Error('a tone was ' + JSON.stringify(tone) + ', not the square 896 Hz of 31/64 s, sounding');
  // No audio context is left once the beeps have ended: an open one keeps
  // the browser's audio at work while the editor idles.
  await page.waitForFunction(() => window.contexts.every(c => c.state === 'closed'), { timeout: 3000 })
    .catch(async () => { throw new Error('audio contexts left: ' + (await page.evaluate(() => window.contexts.map(c => c.state)))); });
});

// A key whose text is é (the key of 2 on a French keyboard) types code page
// 437's é in the name entry; the bank saves as café.dat, in UTF-8, and the
// folder's list shows that name.
test('é typed in the name entry saves café.dat, listed so', async ({ context, url }) => {
  const page = await openPage(context, url);
  const s = new Session()
    .tap('space').look('the empty editor')
    .with('alt', 's', 'the name entry')
    .tap('c', 'a', 'f').look('caf typed');
  await play(page, s, {});
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'Digit2', key: '\u00e9', text: '\u00e9' });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'Digit2', key: '\u00e9' });
  await page.keyboard.press('Enter');
  await page.keyboard.press('KeyY');
  await page.waitForFunction(() => FS.readdir('/sprites').includes('caf\u00e9.dat'), { timeout: LOOK_TIMEOUT });
  await page.waitForFunction(() => document.getElementById('files').textContent.includes('caf\u00e9.dat'),
    { timeout: LOOK_TIMEOUT });
  const names = await page.evaluate(() => FS.readdir('/sprites').filter(n => n.endsWith('.dat')));
  if (names.join() !== 'caf\u00e9.dat') throw new Error('the folder holds ' + names.join(', '));
});

// What the screen says reaches the live region as it appears: the about
// box, the name being typed, the question and the error of a save that
// cannot be written; the canvas is named as the title names the bank.
test('the boxes\' words are in the live region as they appear, and the canvas is named by the bank and sprite', async ({ context, url }) => {
  const page = await openPage(context, url);
  const said = p => p.evaluate(() => document.getElementById('said').textContent);
  const says = async (p, want, what) => {
    try {
      await p.waitForFunction(w => document.getElementById('said').textContent === w, { timeout: LOOK_TIMEOUT }, want);
    } catch (e) {
      throw new Error(`${what}: the live region says "${await said(p)}", not "${want}"`);
    }
  };
  const region = await page.evaluate(() => {
    const e = document.getElementById('said');
    return { live: e.getAttribute('aria-live'), atomic: e.getAttribute('aria-atomic') };
  });
  if (region.live !== 'polite' || region.atomic !== 'true') throw new Error('the region is ' + JSON.stringify(region));
  // The about box's words, a paragraph a line.
  const about = async p => {
    await p.waitForFunction(() => document.querySelectorAll('#said p').length === 6, { timeout: LOOK_TIMEOUT });
    const lines = await p.evaluate(() => [...document.querySelectorAll('#said p')].map(e => e.textContent));
    if (lines[0] !== '-  ABOUT THIS PROGRAM  -' || lines[1] !== 'SPRITE16 : A 16X16 SPRITE EDITOR')
      throw new Error('the about box says ' + JSON.stringify(lines));
  };
  // The script runner cannot write nodir/k.dat: the same error box.
  const s = new Session()
    .look('the about box').other('the about box said', about)
    .tap('space').look('the empty editor').other('the box gone', p => says(p, '', 'after the about box'))
    .tap('ins').look('a pixel plotted')
    .other('the canvas named', async p => {
      const label = await p.evaluate(() => document.getElementById('screen').getAttribute('aria-label'));
      if (!/^The editor's screen: new bank \(unsaved\), sprite 1 of 1, colour \d+$/.test(label))
        throw new Error('the canvas is labelled ' + label);
    })
    .with('alt', 's', 'the name entry')
    .other('saved as ../x', async p => {
      await says(p, 'ENTER SAVEFILE NAME : ', 'the name entry');
      await typeKeys(p, ...keysOf('../x'));
      await says(p, 'ENTER SAVEFILE NAME : ../x', 'the name typed');
      await typeKeys(p, 'enter');
      await says(p, 'SAVE SPRITE FILE \'../x.dat\' - ARE YOU SURE?', 'the question');
      await typeKeys(p, 'y');
    }, 'type nodir/k\nkey enter\nkey y\n')
    .look('the error box')
    .other('the error said', p => says(p, 'ERROR - CAN NOT WRITE FILE.', 'the error box'))
    .tap('space').look('the bank, unsaved').other('the error gone', p => says(p, '', 'after the error box'));
  await play(page, s, {});
});

test('the file list\'s current entry is said whole', async ({ context, url }) => {
  const page = await openPage(context, url);
  await addThroughPicker(page, { 'blocks.dat': blocks, 'stripes_of_many_colours.dat': stripes });
  const said = () => page.evaluate(() => document.getElementById('said').textContent);
  await typeKeys(page, 'space', 'alt+l');
  await page.waitForFunction(() => document.getElementById('said').textContent === 'blocks.dat', { timeout: LOOK_TIMEOUT })
    .catch(async () => { throw new Error('the chooser says ' + (await said())); });
  await typeKeys(page, 'down');
  await page.waitForFunction(() => document.getElementById('said').textContent === 'stripes_of_many_colours.dat',
    { timeout: LOOK_TIMEOUT }).catch(async () => { throw new Error('one down, the chooser says ' + (await said())); });
});

test('F10 takes the keys to the panel and back, as the Menu key does; Shift+F10 stays the editor\'s', async ({ context, url }) => {
  const page = await openPage(context, url);
  await addThroughPicker(page, { 'blocks.dat': blocks });
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    return e && e.closest('#side') ? e.getAttribute('aria-label') || e.textContent : null;
  });
  const begin = await page.evaluate(() => document.getElementById('begin').textContent.replace(/\s+/g, ' '));
  if (!/F10 or Menu .* takes the keys to this panel/.test(begin)) throw new Error('the panel begins: ' + begin);
  await play(page, new Session().look('the about box'), {});
  for (const back of ['F10', 'Escape', 'ContextMenu']) {
    await page.keyboard.press('F10');
    if ((await focused()) !== 'Download blocks.dat') throw new Error('F10 focused ' + (await focused()));
    await page.keyboard.press('Tab');
    if ((await focused()) !== 'Remove blocks.dat') throw new Error('Tab in the panel focused ' + (await focused()));
    await page.keyboard.press(back);
    if ((await focused()) !== null) throw new Error(`after ${back} the focus is on ` + (await focused()));
  }
  // None of it reached the editor: the about box is still up. Shift+F10 is
  // the editor's keystroke: it closes the box.
  await play(page, new Session().look('the about box, still')
    .other('Shift+F10', async p => {
      await p.keyboard.down('ShiftLeft');
      await p.keyboard.press('F10');
      await p.keyboard.up('ShiftLeft');
    }, 'key lshift+f10\n').look('the empty editor'), {});
  if ((await focused()) !== null) throw new Error('Shift+F10 focused ' + (await focused()));
});

test('a first visit finds the example banks in the folder, marked; removed, they stay away', async ({ context, url }) => {
  const page = await openPage(context, url, async () => {}, { examples: true });
  page.on('dialog', dialog => dialog.accept());
  const built = dir => ({ 'examples.dat': readFileSync(join(dir, 'examples.dat')), 'icon.dat': readFileSync(join(dir, 'icon.dat')) });
  const files = built(dirname(sprite16));
  const marked = () => page.evaluate(() => {
    const note = document.getElementById('examples-note');
    const rows = [...document.querySelectorAll('#files li.example button[data-file]')].map(b => b.dataset.file).join();
    return note.hidden ? rows : rows + ' | ' + note.textContent;
  });
  if ((await fileNames(page)) !== 'examples.dat,icon.dat') throw new Error('the first visit lists ' + (await fileNames(page)));
  if ((await marked()) !== 'examples.dat,icon.dat | Example banks: examples.dat, icon.dat. Remove takes each away for good.')
    throw new Error('marked as examples: ' + (await marked()));
  for (const [name, bytes] of Object.entries(files))
    if (!(await fileOnPage(page, name)).equals(bytes)) throw new Error(`the page's ${name} is not the desktop's`);
  await play(page, new Session()
    .tap('space').with('alt', 'l', 'the file chooser with the examples')
    .tap('enter', 'y').look('examples.dat loaded'), files);
  // Still there after a reload; Remove takes one away for good.
  await reloadPage(page);
  if ((await fileNames(page)) !== 'examples.dat,icon.dat') throw new Error('after a reload the folder lists ' + (await fileNames(page)));
  await page.click('button[data-remove="icon.dat"]');
  await page.waitForFunction(() => !document.querySelector('button[data-file="icon.dat"]'));
  await reloadPage(page);
  if ((await fileNames(page)) !== 'examples.dat') throw new Error('after the removal the folder lists ' + (await fileNames(page)));
  // Saved over, the example is the visitor's own bank.
  await saveOnPage(page, 'examples');
  if ((await marked()) !== '') throw new Error('saved over, still marked: ' + (await marked()));
  await reloadPage(page);
  if ((await marked()) !== '') throw new Error('saved over, marked after a reload: ' + (await marked()));
  // The one-file page has them inside: a first visit from disk asks the network for nothing.
  const fromDisk = await openPage(context, pathToFileURL(join(pageDir, 'sprite16.html')).href, async p => {
    p.on('request', request => { if (!/^(file|data|blob):/.test(request.url())) throw new Error('asked for ' + request.url()); });
  }, { examples: true });
  if ((await fileNames(fromDisk)) !== 'examples.dat,icon.dat') throw new Error('from disk the first visit lists ' + (await fileNames(fromDisk)));
  if (!(await fileOnPage(fromDisk, 'examples.dat')).equals(files['examples.dat'])) throw new Error('from disk examples.dat differs');
});

test('a backslash is a character of a name, typed or added', async ({ context, url }) => {
  const page = await openPage(context, url);
  await addThroughPicker(page, { 'left\\right.dat': blocks });
  if ((await fileNames(page)) !== 'left\\right.dat') throw new Error('added, the folder lists ' + (await fileNames(page)));
  const stores = await page.evaluate(() => window.sprite16.stores);
  await typeKeys(page, 'space', 'alt+s', 'a');
  await page.keyboard.press('Backslash');
  await typeKeys(page, 'b', 'enter', 'y');
  await page.waitForFunction(n => window.sprite16.stores > n, { timeout: 5000 }, stores);
  if ((await fileNames(page)) !== 'a\\b.dat,left\\right.dat') throw new Error('saved, the folder lists ' + (await fileNames(page)));
});

// --- Running them. ---
const chromium = findChromium();
if (!chromium) {
  console.log('SKIPPED: no Chromium found (install chromium, or name one in CHROMIUM)');
  process.exit(77);
}
const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/index.html`;
// Chromium's sandbox does not run as root, nor where the system gives no
// user namespaces (a chroot, some containers): there it runs without, once
// the first launch has shown that it must.
let sandboxed = !(process.getuid && process.getuid() === 0);
async function launchChromium(userDataDir) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`];
  const launch = () => puppeteer.launch({
    executablePath: chromium, args: sandboxed ? args : [...args, '--no-sandbox'], ignoreDefaultArgs: true, pipe: true });
  if (!sandboxed) return launch();
  try {
    return await launch();
  } catch (error) {
    sandboxed = false;
    console.log(`note: Chromium did not start with its sandbox (${String(error.message).split('\n')[0]}); running it without`);
    return launch();
  }
}
const browser = await launchChromium(mkdtempSync(join(scratch, 'profile-')));
let failed = 0;
const only = process.env.PAGE_TEST_ONLY;
for (const c of cases) {
  if (only && !c.name.includes(only)) continue;
  const context = await browser.createBrowserContext();
  const started = Date.now();
  try {
    await c.run({ browser, context, url });
    console.log(`ok    ${c.name} (${Date.now() - started} ms)`);
  } catch (error) {
    if (error instanceof Skip) {
      console.log(`SKIP  ${c.name}: ${error.message}`);
    } else {
      failed++;
      console.log(`FAIL  ${c.name}: ${error.stack || error}`);
    }
  }
  await context.close();
}
await browser.close();
server.close();
rmSync(scratch, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
