// For page_idle.py: opens the page in headless Chromium, presses Return
// (which closes the about box), prints "ready PID" with the browser's
// process id and keeps the browser open until its standard input closes.
//
//   node page_idle_driver.mjs CHROMIUM URL NODE_MODULES
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [chromium, url, modules] = process.argv.slice(2);
const puppeteer = createRequire(join(modules, 'x.js'))('puppeteer-core');
const profile = mkdtempSync(join(tmpdir(), 'sprite16-bench-profile-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, args, ignoreDefaultArgs: true, pipe: true });
const page = await browser.newPage();
await page.setViewport({ width: 1000, height: 640 });
await page.goto(url);
await page.waitForFunction(() => window.sprite16 && window.sprite16.started);
await new Promise(r => setTimeout(r, 500));
await page.keyboard.press('Enter');
console.log(`ready ${browser.process().pid}`);
process.stdin.resume();
process.stdin.on('end', async () => {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
  process.exit(0);
});
