// Reads the script runner's shots: 8-bit indexed PNG files, not interlaced.
import { inflateSync } from 'node:zlib';
import { readFileSync } from 'node:fs';

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// { width, height, index: Uint8Array (one byte a pixel), rgb(i) -> [r, g, b] }
export function readIndexedPng(path) {
  const file = readFileSync(path);
  let at = 8, width = 0, height = 0, palette = null;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at), type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error(path + ': not an 8-bit indexed PNG');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const index = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; x++) {
      const r = raw[y * (width + 1) + 1 + x];
      const a = x > 0 ? index[y * width + x - 1] : 0;
      const b = y > 0 ? index[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? index[(y - 1) * width + x - 1] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      index[y * width + x] = (r + predictor) & 0xFF;
    }
  }
  return { width, height, index, rgb: i => [palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]] };
}
