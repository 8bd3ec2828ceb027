#!/usr/bin/env bash
# Makes the seeds of fuzz_png_import, fuzz_aseprite_import and
# fuzz_palette_readers with a built sprite16 (and ImageMagick for a few
# pictures of other kinds):
#   fuzz/corpus/make-tool-seeds.sh build-test/sprite16
set -euo pipefail
sprite16=$(realpath "$1")
corpus=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

png="$corpus/fuzz_png_import"
pal="$corpus/fuzz_palette_readers"
ase="$corpus/fuzz_aseprite_import"
mkdir -p "$png" "$pal" "$ase"
# A bank of 20 sprites, each a different ramp.
python3 -c 'import sys; sys.stdout.buffer.write(bytes((s * 11 + i) % 256 for s in range(20) for i in range(256)))' >b20.dat
"$sprite16" export b20.dat -o "$png/sheet-20.png" --force
"$sprite16" export b20.dat -o "$png/sprite-scaled-transparent.png" --sprite 3 --scale 2 --transparent 0 --force
"$sprite16" export b20.dat -o "$png/columns-3.png" --columns 3 --force
head -c 512 b20.dat >grey.raw
convert -size 32x16 -depth 8 gray:grey.raw "$png/grey.png"
convert "$png/sheet-20.png" -type TrueColorAlpha -crop 32x16+0+0 "PNG32:$png/rgba.png"
# Re-saved as another program saves it: the palette rebuilt and the text
# chunk dropped; and 16-bit, interlaced.
convert "$png/sheet-20.png" "$png/rebuilt.png"
convert "$png/sheet-20.png" -crop 48x16+0+0 -interlace PNG "PNG48:$png/deep-interlaced.png"
# Banks: columns, scale, then the sprites.
{ printf '\x10\x00'; head -c 700 b20.dat; } >"$png/bank-700-bytes"
{ printf '\x05\x01'; head -c 2560 b20.dat; } >"$png/bank-10-scaled"

# Aseprite files: a background layer, a transparent index, one sprite;
# banks: the transparent index (high bit: none), then the sprites.
"$sprite16" export b20.dat -o "$ase/bank-20.aseprite" --force
"$sprite16" export b20.dat -o "$ase/bank-20-transparent.ase" --transparent 0 --force
"$sprite16" export b20.dat -o "$ase/sprite-3.aseprite" --sprite 3 --transparent 9 --force
{ printf '\x80'; head -c 700 b20.dat; } >"$ase/bank-700-bytes"
{ printf '\x07'; head -c 2560 b20.dat; } >"$ase/bank-10-transparent"

"$sprite16" palette -o "$pal/vga.gpl"
"$sprite16" palette -o "$pal/vga.pal"
"$sprite16" palette -o "$pal/vga-raw.pal" --format raw
head -n 200 "$pal/vga.gpl" >"$pal/short.gpl"
