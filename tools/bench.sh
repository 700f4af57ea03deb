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
