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
expect 0 "includes from lower layers and the own folder" "$tree/down"
expect 1 "a command includes from the layer above" "$tree/up"
expect 1 "two folders of one layer include each other" "$tree/side"
expect 1 "the window includes the page's key table" "$tree/window_page"
expect 1 "the page includes the window's" "$tree/page_window"
expect 1 "a folder in no layer" "$tree/stray"
expect 1 "the stand-in PC includes from the program" "$tree/bottom"
exit $fail
