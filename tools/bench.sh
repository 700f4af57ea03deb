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

# The idle saver on a virtual display: CPU over 30 s and bytes uploaded per tick.
if [ -x "$dir/quib" ] && command -v Xvfb >/dev/null 2>&1; then
  echo "== sdl idle (Xvfb 1920x1080, 30 s)"
  bash bench/sdl_idle.sh "$dir/quib" 30 || echo "sdl idle: upload per tick above 1.5 lens squares"
fi
