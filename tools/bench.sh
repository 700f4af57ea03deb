#!/usr/bin/env bash
# Runs every benchmark executable of a build and prints its results.
set -euo pipefail
dir=${1:-build-bench}
found=0
for b in "$dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
[ "$found" = 1 ] || echo "no benchmarks built"

# The idle saver on a virtual display: CPU of the saver and the X server
# over 30 s, and bytes presented per tick.
if [ -x "$dir/quib" ] && command -v Xvfb >/dev/null 2>&1; then
  echo "== sdl idle (Xvfb 1920x1080, 30 s)"
  bash bench/sdl_idle.sh "$dir/quib" 30 || echo "sdl idle: above its targets"
fi
