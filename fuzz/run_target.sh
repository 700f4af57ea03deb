#!/usr/bin/env bash
# Runs one libFuzzer target: run_target.sh PROGRAM LIMIT CORPUS [DIR...]
# LIMIT is -runs=N or -max_total_time=S. New inputs go to CORPUS (made when
# missing), a crash to the crashes folder beside it; the other folders are
# read only. Prints the executions per second; exits non-zero on a finding.
# The check for leaked memory after each input is off unless FUZZ_LEAKS=1:
# the platform's bounded caches (glyphs, far pointers) grow over the first
# many inputs, and each growth would start a scan of the whole heap. Every
# input still must give back every handle it made, and the sanitizer build
# checks for leaks when it replays the seeds and regressions.
set -uo pipefail
program=$1 limit=$2 corpus=$3
shift 3
crashes="$(dirname "$corpus")/../crashes"
mkdir -p "$corpus" "$crashes"
name=$(basename "$program")
here=$(cd "$(dirname "$0")" && pwd)
log="$(dirname "$corpus")/$name.log"
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
dirs=()
for d in "$@"; do [ -d "$d" ] && dirs+=("$d"); done
# The dictionary of the target's format: its fields and magic values.
dict=()
case ${name#fuzz_} in
  dib_* | toolkit* | bmpfile* | loadimage* | quibdib*) dict=("-dict=$here/dict/dib.dict") ;;
  profile) dict=("-dict=$here/dict/profile.dict") ;;
  wave) dict=("-dict=$here/dict/wave.dict") ;;
esac
# quibdib's commands write their lines and failures to the standard
# streams: closed, as libFuzzer keeps its own reports.
quiet=()
case ${name#fuzz_} in
  quibdib*) quiet=(-close_fd_mask=3) ;;
esac
"$program" "$limit" -seed=1 -timeout=10 -rss_limit_mb=2048 \
  -detect_leaks="${FUZZ_LEAKS:-0}" "${dict[@]}" "${quiet[@]}" \
  -print_final_stats=1 -artifact_prefix="$crashes/$name-" \
  "$corpus" "${dirs[@]}" >"$log" 2>&1
rc=$?
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
echo "$name: ${execs:-?} executions, ${speed:-?} per second"
if [ $rc -ne 0 ]; then
  tail -n 60 "$log"
  echo "$name: FINDING (exit $rc); inputs in $crashes, log in $log"
fi
exit $rc
