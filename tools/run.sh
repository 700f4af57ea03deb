#!/usr/bin/env bash
# Runs the saver: on the display when there is one, else headless on a
# built-in demo script, leaving pictures of what the screen showed in out/.
set -euo pipefail
exe=${1:-build/quib}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QUIB_BACKEND:-}" != headless ]; then
  exec "$exe" /s
fi
mkdir -p out
rm -f out/*.png out/trace.txt
export QUIB_BACKEND=headless
export QUIB_SCRIPT=${QUIB_SCRIPT:-$PWD/tools/demo.script}
export QUIB_TRACE=${QUIB_TRACE:-$PWD/out/trace.txt}
export QUIB_WINDIR=${QUIB_WINDIR:-$PWD/out/windir}
(cd out && "$(realpath "$exe")" /s) || code=$?
echo "trace: out/trace.txt"
ls out/*.png 2>/dev/null | sed 's/^/picture: /' || true
exit "${code:-0}"
