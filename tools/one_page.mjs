// one_page - the page's folder (index.html, page.js, sprite16.js,
// sprite16.wasm, the font, the icon and the example banks) as one HTML file
// that opens from disk: the scripts inline, the WebAssembly handed to the
// program as bytes, the font's download link, the icon and the example banks
// as data: addresses. The manifest
// and the service worker are left out: a page from disk can have neither.
//
//   node one_page.mjs PAGE_DIR OUT.html
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [dir, out] = process.argv.slice(2);
if (!dir || !out) {
  console.error('usage: node one_page.mjs PAGE_DIR OUT.html');
  process.exit(2);
}
const read = name => readFileSync(join(dir, name));
const script = text => '<script>' + text.toString().replace(/<\/script/gi, '<\\/script') + '</script>';
const dataAddress = (type, bytes) => `data:${type};base64,${bytes.toString('base64')}`;

let html = read('index.html').toString();
// Each piece is in index.html exactly once, or the page has changed under us.
function replaceOnce(what, by) {
  const parts = html.split(what);
  if (parts.length !== 2) throw new Error(`index.html holds ${JSON.stringify(what)} ${parts.length - 1} times, not once`);
  html = parts.join(by);
}
replaceOnce('<html lang="en">', '<html lang="en" data-one-file>');
replaceOnce('<link rel="manifest" href="sprite16.webmanifest">\n', '');
replaceOnce('href="icon.svg"', `href="${dataAddress('image/svg+xml', read('icon.svg'))}"`);
replaceOnce('href="FONTDAT5.DAT"', `href="${dataAddress('application/octet-stream', read('FONTDAT5.DAT'))}"`);
// The example banks, which the served page fetches from examples/.
const examples = Object.fromEntries(['examples.dat', 'icon.dat'].map(
  name => [name, dataAddress('application/octet-stream', read(join('examples', name)))]));
replaceOnce('<script src="page.js"></script>',
  script(`window.sprite16ExampleAddresses = ${JSON.stringify(examples)};`) + script(read('page.js')));
replaceOnce('<script src="sprite16.js"></script>',
  script(`Module.wasmBinary = Uint8Array.from(atob('${read('sprite16.wasm').toString('base64')}'), c => c.charCodeAt(0));`) +
  script(read('sprite16.js')));
writeFileSync(out, html);
