#!/usr/bin/env bash
# Times the README's two commands on a fresh minimal Debian 12, as a
# newcomer runs them: a minbase chroot made by debootstrap, the source tree
# of HEAD copied in (git archive), then, as root inside it,
# `scripts/run.sh --examples` (headless, on a script that makes the
# confirmed exit: there is no display) and `scripts/test.sh`. Each step's
# time and the chroot's size after it are printed at the end; the commands'
# output goes to logs beside the chroot.
#
#   bench/fresh_debian.sh        (as root; MIRROR=URL for another Debian mirror, KEEP=1 keeps the chroot)
#
# Needs what `scripts/install-deps.sh --check fresh` checks, and the
# network way to the Debian mirror and the npm registry.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "fresh_debian.sh: debootstrap and chroot need root" >&2; exit 1; }
"$root/scripts/install-deps.sh" --check fresh
mirror=${MIRROR:-http://deb.debian.org/debian}
dir=$(mktemp -d /var/tmp/sprite16-fresh-XXXXXX)
chmod 755 "$dir"  # the chroot's /, which every user must be able to enter
logs="$dir.logs"
mkdir "$logs"
cleanup() {
  umount -R "$dir/dev" "$dir/sys" "$dir/proc" 2>/dev/null || true
  [ "${KEEP:-0}" = 1 ] || rm -rf --one-file-system "$dir"
}
trap cleanup EXIT
echo "fresh_debian: the chroot is $dir, the logs in $logs"

figures=()
step() {  # step NAME COMMAND...: runs it, keeps its time and the chroot's size after
  local name=$1 start end status=0
  shift
  echo "fresh_debian: $name"
  start=$(date +%s.%N)
  "$@" >"$logs/$name.log" 2>&1 || status=$?
  end=$(date +%s.%N)
  figures+=("$(printf '%-28s %7.0f s  exit %3d  chroot %s' "$name" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$status" \
    "$(du -sh --one-file-system "$dir" | cut -f1)")")
}
in_chroot() {
  chroot "$dir" /usr/bin/env -i HOME=/root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/sprite16 && $1"
}

step debootstrap debootstrap --variant=minbase bookworm "$dir" "$mirror"
# A fresh install's sources (the updates and the security archive with the
# release) and name service.
cp /etc/resolv.conf "$dir/etc/resolv.conf"
printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb http://deb.debian.org/debian-security bookworm-security main\n' \
  "$mirror" "$mirror" >"$dir/etc/apt/sources.list"
# No service starts inside the chroot (as in any chroot).
printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
chmod 755 "$dir/usr/sbin/policy-rc.d"
mount -t proc proc "$dir/proc"
mount --rbind /sys "$dir/sys"
mount --rbind /dev "$dir/dev"
mkdir -p "$dir/root/sprite16"
git -C "$root" archive HEAD | tar -x -C "$dir/root/sprite16"
printf 'key a\nkey alt+l\nkey enter\nkey y\nkey esc\nkey y\n' >"$dir/root/quit.txt"

step "run.sh --examples" in_chroot "scripts/run.sh --examples --headless --script /root/quit.txt"
step "test.sh" in_chroot "scripts/test.sh"

echo
printf '%s\n' "${figures[@]}"
grep -h "^install-deps: installing" "$logs"/*.log || true
grep -h -A3 "tests passed" "$logs/test.sh.log" | head -n 4 || true
