#!/usr/bin/env bash
# The layer check passes on src/ and fails on small trees that break the rule.
set -uo pipefail
check="$1/scripts/check-layers.sh"
fail=0
expect() {  # expect STATUS DESCRIPTION DIR
  out=$("$check" "$3" 2>&1); got=$?
  if [[ $got -ne $1 ]]; then echo "FAIL: $2 (exit $got, wanted $1): $out"; fail=1; else echo "ok: $2"; fi
}
expect 0 "the program's own src/" "$1/src"

tree=$(mktemp -d); trap 'rm -rf "$tree"' EXIT
mk() { mkdir -p "$tree/$1/$(dirname "$2")"; printf '#include "%s"\n' "$3" > "$tree/$1/$2"; }
mk down  platform/a.cpp platform/b.h;   mk down screen/a.cpp platform/a.h;  mk down window/w.cpp host/pass_pacer.h
mk up    sprites/t.cpp control/editor.h
mk side  pickers/c.cpp files/sprite_file.h
mk window_page window/w.cpp web/web_keys.h
mk page_window web/p.cpp window/window_input.h
mk stray newfolder/x.cpp platform/a.h
mk bottom platform/p.cpp screen/text.h
mk disk_up disk/d.cpp platform/dos_files.h
# a.cpp -> b.h, b.cpp -> c.h, c.h -> a.h: a loop of three units in one folder
mk loop screen/a.cpp screen/b.h; mk loop screen/b.cpp screen/c.h; mk loop screen/c.h screen/a.h
mk loop screen/a.h screen/d.h
# The same units with the loop broken, and a unit's .cpp including its .h
mk chain screen/a.cpp screen/b.h; mk chain screen/b.cpp screen/c.h; mk chain screen/c.cpp screen/c.h
mk chain screen/a.h screen/d.h
expect 0 "includes from lower layers and the own folder" "$tree/down"
expect 1 "a command includes from the layer above" "$tree/up"
expect 1 "two folders of one layer include each other" "$tree/side"
expect 1 "the window includes the page's key table" "$tree/window_page"
expect 1 "the page includes the window's" "$tree/page_window"
expect 1 "a folder in no layer" "$tree/stray"
expect 1 "the stand-in PC includes from the program" "$tree/bottom"
expect 1 "the disk includes the DOS services above it" "$tree/disk_up"
expect 1 "units of one folder include each other round a loop" "$tree/loop"
expect 0 "units of one folder in a chain, a .cpp including its own .h" "$tree/chain"
out=$("$check" "$tree/loop" 2>&1)
if grep -q "screen/a" <<<"$out" && grep -q "screen/b" <<<"$out" && grep -q "screen/c" <<<"$out"; then
  echo "ok: the loop's units are named"
else
  echo "FAIL: the loop's units are not named: $out"; fail=1
fi
exit $fail
