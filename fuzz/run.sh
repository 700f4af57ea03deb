#!/usr/bin/env bash
# make fuzz: runs every fuzz target of BUILD for SECONDS, several at once,
# each on its corpus in BUILD/corpus/TARGET (kept between runs), the seeds
# and the regressions; findings go to BUILD/crashes. Exits non-zero when a
# target found something.
#   fuzz/run.sh BUILD SECONDS        FUZZ_TARGETS="profile wave" to choose
set -uo pipefail
build=$1 seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
jobs=${FUZZ_JOBS:-$(nproc)}
cd "$build" || exit 1
"./fuzz/fuzz_seeds" fuzz-seeds || exit 1
bmpsuite="$here/../../shared/bmpsuite"
names=${FUZZ_TARGETS:-$(cd fuzz && ls fuzz_* | sed -n 's/^fuzz_//p' | grep -v '^seeds$')}
pids=() failed=0
for name in $names; do
  dirs=("fuzz-seeds/$name" "$here/regressions/$name")
  case $name in
    dib_* | toolkit* | bmpfile* | loadimage* | quibdib*) dirs+=("$bmpsuite/g" "$bmpsuite/q" "$bmpsuite/b") ;;
  esac
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || failed=1; done
  bash "$here/run_target.sh" "fuzz/fuzz_$name" "-max_total_time=$seconds" \
    "corpus/$name" "${dirs[@]}" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
wait || failed=1
# One line a target: inputs a second and inputs run, from its log; then the
# sum.
echo "fuzz: inputs a second and inputs run, each target for ${seconds} s:"
total=0
for name in $names; do
  log="corpus/fuzz_$name.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" 2>/dev/null | tail -1)
  printf '  %-14s %10s /s %14s inputs\n' "$name" "${speed:-?}" "${execs:-?}"
  total=$((total + ${execs:-0}))
done
printf '  %-14s %10s    %14s inputs\n' total "" "$total"
[ $failed -eq 0 ] && echo "fuzz: no finding" || echo "fuzz: FINDINGS in $build/crashes"
exit $failed
