#!/usr/bin/env bash
# Runs the saver: on the display when one answers, else headless on a
# built-in demo script, leaving pictures of what the screen showed in out/.
set -euo pipefail
exe=${1:-build/quib}
if [ ! -x "$exe" ]; then
  echo "run: no quib at $exe" >&2
  exit 1
fi
exe=$(realpath "$exe")

# True when the display the environment names takes a connection; a DISPLAY
# left over from a closed session does not.
display_answers() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/nonexistent}/$socket
    [ -S "$socket" ] && return 0
  fi
  [ -n "${DISPLAY:-}" ] || return 1
  command -v xdotool >/dev/null 2>&1 || return 0
  timeout 10 xdotool getdisplaygeometry >/dev/null 2>&1
}

if [ "${QUIB_BACKEND:-}" != headless ] && display_answers; then
  exec "$exe" /s
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] &&
  [ "${QUIB_BACKEND:-}" != headless ]; then
  echo "run: the display ${DISPLAY:-$WAYLAND_DISPLAY} does not answer; running headless"
fi
mkdir -p out
rm -f out/*.png out/trace.txt
export QUIB_BACKEND=headless
export QUIB_SCRIPT=${QUIB_SCRIPT:-$(cd "$(dirname "$0")" && pwd)/demo.script}
export QUIB_TRACE=${QUIB_TRACE:-$PWD/out/trace.txt}
export QUIB_WINDIR=${QUIB_WINDIR:-$PWD/out/windir}
code=0
(cd out && exec "$exe" /s) || code=$?
echo "trace: $QUIB_TRACE"
for picture in out/*.png; do
  [ -e "$picture" ] && echo "picture: $picture"
done
exit "$code"
