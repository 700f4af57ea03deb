#!/usr/bin/env bash
# `make run` without a display: tools/run.sh runs the saver headless on its
# demo script, from an empty picture folder, and names the pictures it left
# in out/. A DISPLAY that names no running X server goes the same way.
#
#   run_test.sh QUIB SOURCE_DIR
set -u

quib=$1
src=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quib-run.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

unset QUIB_BACKEND QUIB_SCREEN QUIB_SCRIPT QUIB_TRACE QUIB_WINDIR
unset QUIB_TICK_MS QUIB_LIMIT_MS WAYLAND_DISPLAY

# A display number no X server holds.
free=$((900 + RANDOM % 9000))
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do
  free=$((free + 1))
done

cases=(none)
command -v xdotool >/dev/null 2>&1 && cases+=(stale)
for display in "${cases[@]}"; do
  dir="$tmp/$display"
  mkdir -p "$dir/out"
  # What an earlier run left goes first.
  : >"$dir/out/old.png"
  case $display in
    none) export DISPLAY= ;;
    stale) export DISPLAY=":$free" ;;
  esac
  (cd "$dir" && bash "$src/tools/run.sh" "$quib") >"$dir/run.log" 2>&1
  code=$?
  cat "$dir/run.log"
  [ "$code" = 0 ] || fail "$display: exit code $code, not 0"
  [ -e "$dir/out/old.png" ] && fail "$display: an old picture stayed in out/"
  named=$(grep -c '^picture: out/demo-[1-4]\.png$' "$dir/run.log")
  [ "$named" = 4 ] || fail "$display: $named of 4 pictures named"
  for n in 1 2 3 4; do
    head -c 8 "$dir/out/demo-$n.png" 2>/dev/null | od -An -tx1 |
      grep -q '89 50 4e 47 0d 0a 1a 0a' ||
      fail "$display: out/demo-$n.png is no PNG picture"
  done
  # About 20 s of platform time, ended by the demo's pointer move.
  last=$(awk '$2 == "exit" { print $1, $3 }' "$dir/out/trace.txt" 2>/dev/null)
  case $last in
    "2"[0-9][0-9][0-9][0-9]" code=0") ;;
    *) fail "$display: the demo did not end at about 20 s: '$last'" ;;
  esac
done

if [ "$failed" = 0 ]; then
  echo "PASS"
  exit 0
fi
exit 1
