#!/usr/bin/env bash
# The saver left alone on a 1920x1080 X display (Xvfb, software rendering)
# for 30 s: the CPU that the saver and the X server take together, each
# read from /proc/PID/stat, and the bytes the saver presents per lens tick
# against one lens square, (1920/3 + 10)^2 pixels of 4 bytes.
#
#   bench/sdl_idle.sh [QUIB] [SECONDS]
# Exit code 1 when the two take 1 % of a core or more, or a tick presents
# more than 1.5 lens squares.
set -u

quib=${1:-build-bench/quib}
seconds=${2:-30}

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "sdl_idle: $tool is not installed, skipped"
    exit 0
  fi
done
if [ ! -x "$quib" ]; then
  echo "sdl_idle: no quib at $quib"
  exit 1
fi

source "$(dirname "$0")/../tests/sdl/xvfb.sh"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quib-idle.XXXXXX")
xvfb_pid=
quib_pid=
cleanup() {
  [ -n "$quib_pid" ] && kill -KILL "$quib_pid" 2>/dev/null
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# cpu_ticks PID: the user and system time of a process, in clock ticks
# (fields 14 and 15 of /proc/PID/stat, counted after the command's
# parenthesis, which may hold blanks).
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

xvfb_or_fail 1920x1080
export SDL_VIDEODRIVER=x11 QUIB_SDL_STATS=1 QUIB_WINDIR="$tmp/windir"
unset QUIB_BACKEND QUIB_SCREEN QUIB_SCRIPT QUIB_TICK_MS QUIB_TRACE

"$quib" /s >"$tmp/quib.log" 2>&1 &
quib_pid=$!
# Start-up (the first whole picture) is not idling.
sleep 2
hz=$(getconf CLK_TCK)
q0=$(cpu_ticks "$quib_pid") x0=$(cpu_ticks "$xvfb_pid")
sleep "$seconds"
q1=$(cpu_ticks "$quib_pid") x1=$(cpu_ticks "$xvfb_pid")
if [ -z "$q0" ] || [ -z "$q1" ] || [ -z "$x0" ] || [ -z "$x1" ]; then
  echo "sdl_idle: the saver or the X server ended early"
  cat "$tmp/quib.log"
  exit 1
fi
# A baseline move, then one far from it, ends the saver.
xdotool mousemove_relative 1 0
sleep 0.5
xdotool mousemove_relative 300 0
for _ in $(seq 50); do
  kill -0 "$quib_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$quib_pid" 2>/dev/null; then
  echo "sdl_idle: the saver did not end"
  cat "$tmp/quib.log"
  exit 1
fi
wait "$quib_pid"
quib_pid=

read -r pq px pt < <(awk -v q=$((q1 - q0)) -v x=$((x1 - x0)) -v hz="$hz" \
  -v s="$seconds" 'BEGIN {
    printf "%.2f %.2f %.2f\n", 100 * q / hz / s, 100 * x / hz / s,
      100 * (q + x) / hz / s }')
stats=$(grep '^quib: sdl ' "$tmp/quib.log")
median=$(sed -n 's/.* median=\([0-9]*\).*/\1/p' <<<"$stats")
presents=$(sed -n 's/.* presents=\([0-9]*\).*/\1/p' <<<"$stats")
lens=$(((1920 / 3 + 10) * (1920 / 3 + 10) * 4))
echo "sdl_idle: ${seconds} s of the saver at 1920x1080: saver $pq %," \
  "X server $px %, together $pt % of a core (target below 1 %)"
echo "sdl_idle: $stats"
if [ -z "$median" ] || [ "${presents:-0}" -lt 2 ]; then
  echo "sdl_idle: no upload figures"
  exit 1
fi
ratio=$(awk -v m="$median" -v l="$lens" 'BEGIN { printf "%.3f", m / l }')
echo "sdl_idle: bytes presented per tick $median, lens square $lens," \
  "ratio $ratio"
status=0
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }' || {
  echo "sdl_idle: a tick presents more than 1.5 lens squares"
  status=1
}
awk -v p="$pt" 'BEGIN { exit !(p < 1) }' || {
  echo "sdl_idle: the idle saver and the X server take 1 % of a core or more"
  status=1
}
exit "$status"
