#!/usr/bin/env bash
# The set-up's words and its way on: the install line it gives each user
# (root, a user who may use sudo, a user who may not), and a failed npm ci,
# which leaves out only the page test.
#
#   tests/install_deps_test.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
script="$source_dir/scripts/install-deps.sh"
fail=0
ran=0
check() {  # check DESCRIPTION OUTPUT PATTERN [!]: OUTPUT matches PATTERN (with !: does not)
  ran=$((ran + 1))
  local found=no
  grep -qE -- "$3" <<<"$2" && found=yes
  if [ "$found" = "$([ "${4:-}" = '!' ] && echo no || echo yes)" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1: wanted ${4:-}/$3/ in:"; sed 's/^/    /' <<<"$2"; fail=1
  fi
}

work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# Stand-ins for sudo: one that lets the user in, one that refuses
# ("user may not run sudo"), as sudo -n -l answers.
mkdir -p "$work/sudo-lets/bin" "$work/sudo-refuses/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/sudo-lets/bin/sudo"
printf '#!/bin/sh\necho "Sorry, user may not run sudo" >&2\nexit 1\n' >"$work/sudo-refuses/bin/sudo"
chmod -R 755 "$work/sudo-lets" "$work/sudo-refuses"

# The install line as the user of uid 65534 (nobody, in no group) sees it
# when run as root, or as this user otherwise; PATH leads with `sudo_dir`.
# The user reads a copy of the script: the checkout may be closed to it
# (root's, under /root).
cp "$script" "$work/install-deps.sh"
chmod 644 "$work/install-deps.sh"
line_as_user() {  # line_as_user SUDO_DIR
  local run=(env "PATH=$1/bin:$PATH" bash -c "source '$work/install-deps.sh' && install_line cmake mandoc")
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}"
  else "${run[@]}"
  fi
}

if [ "$(id -u)" -eq 0 ]; then
  out=$(bash -c "source '$script' && install_line cmake mandoc")
  check "root is given apt-get itself" "$out" "^  apt-get install --no-install-recommends cmake mandoc$"
fi
out=$(line_as_user "$work/sudo-lets")
check "a user whom sudo lets in is given sudo" "$out" "^  sudo apt-get install --no-install-recommends cmake mandoc$"
if [ "$(id -u)" -ne 0 ] && id -nG | tr ' ' '\n' | grep -qxE 'sudo|admin|wheel'; then
  echo "skipped: a user in no sudo group (this user is in one; as root the test runs it as uid 65534)"
else
  out=$(line_as_user "$work/sudo-refuses")
  check "a user in no sudo group is given no sudo" "$out" "sudo apt-get" '!'
  check "a user in no sudo group is given su -c" "$out" "^  su -c 'apt-get install --no-install-recommends cmake mandoc'$"
  check "a user in no sudo group is told to ask an administrator" "$out" "administrator"
fi

# npm ci with a registry that refuses (a loopback port nothing listens on):
# the set-up says the page test is skipped and carries on, as root too.
# Run only where nothing else is missing, so that it installs nothing.
if ! command -v npm >/dev/null; then
  echo "skipped: a failed npm ci (npm is not installed)"
elif ! "$script" --check run test web window fuzz package pictures page firefox >/dev/null 2>&1; then
  echo "skipped: a failed npm ci (packages of the test tier are missing, which the set-up would install)"
else
  mkdir -p "$work/tree/scripts"
  cp "$script" "$work/tree/scripts/"
  # Every folder of tests with npm packages, without its node_modules.
  for lock in "$source_dir"/tests/*/package-lock.json; do
    folder="$work/tree/tests/$(basename "$(dirname "$lock")")"
    mkdir -p "$folder"
    cp "$lock" "$(dirname "$lock")/package.json" "$folder/"
  done
  status=0
  out=$(cd "$work/tree" && HOME="$work" npm_config_registry=http://127.0.0.1:9/ npm_config_fetch_retries=0 \
    npm_config_cache="$work/npm-cache" scripts/install-deps.sh test 2>&1) || status=$?
  ran=$((ran + 1))
  if [ "$status" -eq 0 ]; then echo "ok: a failed npm ci ends the set-up with 0"
  else echo "FAIL: a failed npm ci ended the set-up with $status:"; sed 's/^/    /' <<<"$out"; fail=1
  fi
  check "a failed npm ci says the page test is skipped" "$out" "page test is skipped"
fi
[ "$ran" -gt 0 ] || { echo "SKIPPED: nothing could run here"; exit 77; }
exit $fail
