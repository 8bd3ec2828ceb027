#!/usr/bin/env bash
# Reads every #include "..." of src/ and fails when a folder includes from a
# folder above it, or from another folder of its own layer, and when units of
# one folder include each other round a loop (a .h and its .cpp are one
# unit). The layers, from the bottom up (folders on one line share a layer):
LAYERS=(
  "disk"
  "platform"
  "common"
  "keyboard"
  "screen"
  "workspace"
  "sprites pickers files"
  "control"
  "app"
  "png"
  "host"
  "window web script commands"
)
# Files directly in src/ stand outside the layers: main.cpp may use
# everything, and version.h and exit_codes.h, which include nothing, may be
# included from anywhere.
set -uo pipefail
src="${1:-$(dirname "$0")/../src}"

declare -A rank
for i in "${!LAYERS[@]}"; do
  for folder in ${LAYERS[$i]}; do rank[$folder]=$i; done
done

status=0
# "FROM TO" for every include of one unit by another of its folder.
edges=$(mktemp); trap 'rm -f "$edges"' EXIT
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ -z "${rank[$folder]+set}" ]]; then
    echo "src/$folder/ is in no layer: add it to LAYERS in $0"
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^"]*)".*/\1/' <<<"$text")
    [[ "$target" == */* ]] || continue   # a file directly in src/
    to=${target%%/*}
    if [[ "$to" == "$folder" ]]; then
      from=${file#"$src"/}
      [[ "${from%.*}" != "${target%.*}" ]] && echo "${from%.*} ${target%.*}" >>"$edges"
      continue
    fi
    if [[ -z "${rank[$to]+set}" ]]; then
      echo "${file#"$src"/}:$line includes $target, from src/$to/, which is in no layer"
      status=1
    elif (( rank[$to] >= rank[$folder] )); then
      echo "${file#"$src"/}:$line: src/$folder/ includes $target from src/$to/, which is not below it"
      status=1
    fi
  done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -r "$dir" || true)
done
# tsort names the units of each loop it finds.
if ! loops=$(tsort "$edges" 2>&1 >/dev/null); then
  echo "units include each other round a loop:"
  sed -E 's/^tsort: //' <<<"$loops" | grep -v 'input contains a loop' | sed 's/^/  /'
  status=1
fi
if (( status == 0 )); then echo "layers: every include of src/ comes from a layer below, and no units include each other round a loop"; fi
exit $status
