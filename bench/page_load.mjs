// The page's size and first frame, two builds side by side in one run.
//
//   node bench/page_load.mjs BEFORE_PAGE_DIR AFTER_PAGE_DIR [ROUNDS]
//
// Each page folder (scripts/web.sh --build-only, of two commits) is served
// from 127.0.0.1 and opened in headless Chromium (`chromium` on PATH, or
// CHROMIUM; the page tests' flags and their puppeteer-core, from
// tests/web/node_modules) in a fresh browser context each time, the two in
// turn, their order alternating from round to round (default 5 rounds).
// For each it takes:
//
//   bytes        what the page fetched before its first frame (the bodies
//                the server sent)
//   first frame  the time from the navigation's start to the program's
//                first putImageData into the canvas
//
// and prints the median of each and after / before.
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [before, after] = process.argv.slice(2, 4).map(p => p && resolve(p));
const rounds = Number(process.argv[4] || 5);
if (!before || !after) {
  console.error('usage: node bench/page_load.mjs BEFORE_PAGE_DIR AFTER_PAGE_DIR [ROUNDS]');
  process.exit(2);
}
const modules = join(dirname(fileURLToPath(import.meta.url)), '..', 'tests', 'web', 'node_modules');
const puppeteer = createRequire(join(modules, 'x.js'))('puppeteer-core');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };
// Serves `dir`, counting the bytes of the bodies sent.
function serve(dir) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const path = join(dir, name);
    if (name.includes('..') || !existsSync(path) || !statSync(path).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const body = readFileSync(path);
    server.sent += body.length;
    response.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream' });
    response.end(body);
  });
  server.sent = 0;
  return new Promise(done => server.listen(0, '127.0.0.1', () => done(server)));
}

const profile = mkdtempSync(join(tmpdir(), 'sprite16-bench-profile-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args,
  ignoreDefaultArgs: true, pipe: true });

async function measure(dir) {
  const server = await serve(dir);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 640 });
  await page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) {
      if (window.firstFrame === undefined) window.firstFrame = performance.now();
      return put.apply(this, a);
    };
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitForFunction(() => window.firstFrame !== undefined, { timeout: 20000 });
  const firstFrame = await page.evaluate(() => window.firstFrame);
  const bytes = server.sent;
  await context.close();
  server.close();
  return { bytes, firstFrame };
}

const results = { before: [], after: [] };
for (let round = 0; round < rounds; round++) {
  const order = round % 2 ? ['after', 'before'] : ['before', 'after'];
  for (const side of order) results[side].push(await measure(side === 'before' ? before : after));
}
await browser.close();
rmSync(profile, { recursive: true, force: true });

const median = values => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
console.log(`${rounds} rounds, medians:`);
console.log('| figure | before | after | after / before |');
console.log('|---|---|---|---|');
for (const [figure, key, unit] of [['bytes before the first frame', 'bytes', ''], ['first frame', 'firstFrame', ' ms']]) {
  const b = median(results.before.map(r => r[key])), a = median(results.after.map(r => r[key]));
  const show = x => (key === 'bytes' ? String(x) : x.toFixed(1)) + unit;
  console.log(`| ${figure} | ${show(b)} | ${show(a)} | ${(a / b).toFixed(2)}x |`);
}
