#!/usr/bin/env bash
# The bounce sound through a real sound server: a PulseAudio of the test's
# own with a sink that plays nowhere, its monitor recorded. The fanfare
# plays whole, on time and alone; the lens stands still for its length and
# no longer, also when the server stops answering (SIGSTOP) during a fanfare
# or before the start, and when there is no server; nothing the saver
# started is left once it has ended.
#
#   sound_test.sh QUIB SOUND_PROBE SOURCE_DIR
set -u

quib=$1 probe=$2 src=$3

source "$src/tests/sdl/xvfb.sh"
begin_test sound Xvfb xdotool pulseaudio pactl parec
pulse_pid=
helpers=()

cleanup() {
  stop_quib
  stop_observing
  stop_pulse
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}

quib_env
unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE AUDIODEV PULSE_SERVER PULSE_SINK
# No session bus: what a library would launch for one shows as left over.
unset DBUS_SESSION_BUS_ADDRESS
# The lens moves at every tick of 10 ms: the first bounce after about a
# second, and a move of the picture seen within milliseconds.
export QUIB_TICK_MS=10
export SDL_VIDEODRIVER=x11
# The server's socket, where the saver's sound library looks for it.
export PULSE_RUNTIME_PATH="$tmp/pulse/run"
fan_ms=7760

ms_now() { echo $(($(date +%s%N) / 1000000)); }

# ---- the sound server ----
start_pulse() {
  mkdir -p "$tmp/pulse/run" "$tmp/pulse/home"
  cat >"$tmp/pulse/server.pa" <<EOF
load-module module-null-sink sink_name=quib_test rate=44100
set-default-sink quib_test
load-module module-native-protocol-unix auth-anonymous=1
EOF
  # It runs as whoever runs the test (as root it warns, and runs); it has
  # no display and no bus to reach.
  env -u DISPLAY HOME="$tmp/pulse/home" DBUS_SESSION_BUS_ADDRESS=disabled: \
    pulseaudio -n -F "$tmp/pulse/server.pa" --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
    >"$tmp/pulse/log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}
stop_pulse() {
  [ -n "$pulse_pid" ] || return
  kill -CONT "$pulse_pid" 2>/dev/null
  kill "$pulse_pid" 2>/dev/null
  wait "$pulse_pid" 2>/dev/null
  pulse_pid=
}

# ---- what the test watches: the trace's lines, the picture, the sink ----
# observe NAME [record]
observe() {
  "$probe" follow "$tmp/$1.trace" "$tmp/$1.lines" &
  helpers+=($!)
  "$probe" watch "$tmp/$1.screen" &
  helpers+=($!)
  if [ "${2:-}" = record ]; then
    rm -f "$tmp/rec.fifo"
    mkfifo "$tmp/rec.fifo"
    "$probe" record "$tmp/$1.raw" "$tmp/$1.times" <"$tmp/rec.fifo" &
    helpers+=($!)
    parec -d quib_test.monitor --format=s16le --rate=22050 --channels=1 \
      --latency-msec=10 >"$tmp/rec.fifo" &
    helpers+=($!)
    # The recording takes a while to start.
    for _ in $(seq 50); do
      [ -s "$tmp/$1.times" ] && break
      sleep 0.1
    done
  fi
  sleep 0.3
}
stop_observing() {
  for pid in "${helpers[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${helpers[@]}"; do wait "$pid" 2>/dev/null; done
  helpers=()
}

# saver NAME: the saver with the music on, its trace $tmp/NAME.trace; the
# pointer's first move (which only sets where it is) made at once.
saver() {
  export QUIB_WINDIR="$tmp/$1"
  export QUIB_TRACE="$tmp/$1.trace"
  mkdir -p "$QUIB_WINDIR"
  printf '[ScreenSaver.Quib]\r\nSound=1\r\n' >"$QUIB_WINDIR/control.ini"
  # What the saver starts inherits its environment: a mark to find it by.
  QUIB_SOUND_TEST_RUN="$tmp/$1" start_quib /s
  wait_for window-create "$QUIB_TRACE" 10 || fail "$1: the saver did not start"
  xdotool mousemove_relative 1 0
}

# sound_at N NAME: the arrival time of the Nth sound line, waited for.
sound_at() {
  local n=0 t
  while [ "$n" -lt 300 ]; do
    t=$(awk -v n="$1" '$3 == "sound" && ++k == n { printf "%d", $1; exit }' \
      "$tmp/$2.lines" 2>/dev/null)
    [ -n "$t" ] && { echo "$t"; return 0; }
    sleep 0.1
    n=$((n + 1))
  done
  return 1
}

# end_after NAME SOUND_TIME: a pointer move once the sound is over ends the
# saver within a second; nothing it started is left.
end_after() {
  local wait_ms=$(($2 + fan_ms + 250 - $(mono_now)))
  [ "$wait_ms" -gt 0 ] && sleep "$(awk -v m="$wait_ms" 'BEGIN { print m / 1000 }')"
  local moved
  moved=$(ms_now)
  xdotool mousemove_relative 300 0
  wait_exit 10
  local took=$(($(ms_now) - moved))
  echo "$1: exit $code, $took ms after the pointer's move"
  [ "$code" = 0 ] || {
    fail "$1: exit code $code, not 0"
    show_log "$QUIB_TRACE"
  }
  [ "$took" -le 1000 ] || fail "$1: the saver took $took ms to end"
  sleep 0.3
  local left
  left=$(grep -l -s -a -F "QUIB_SOUND_TEST_RUN=$tmp/$1" /proc/[0-9]*/environ |
    sed 's|/proc/\([0-9]*\)/environ|\1|' | paste -s -d ,)
  if [ -n "$left" ]; then
    fail "$1: left running: $(ps -o pid=,args= -p "$left" | paste -s -d ';')"
    kill ${left//,/ } 2>/dev/null
  fi
  if [ -s "$tmp/quib.log" ]; then
    fail "$1: the saver printed something"
    cat "$tmp/quib.log"
  fi
}

# The probes' clock (CLOCK_MONOTONIC) in milliseconds.
mono_now() { "$probe" now; }

if ! start_pulse; then
  echo "SKIP: no PulseAudio server could be started here"
  sed 's/^/  /' "$tmp/pulse/log"
  exit 77
fi
mkdir -p "$tmp/x"
if ! start_xvfb 640x480 "$tmp/x"; then
  echo "FAIL: Xvfb did not start"
  exit 1
fi

# ---- the server answers: two fanfares as recorded ----
observe played record
saver played
first=$(sound_at 1 played) || fail "played: no fanfare"
second=$(sound_at 2 played) || fail "played: no second fanfare"
[ -n "$second" ] && end_after played "$second"
stop_observing
"$probe" check audible "$src/resources/fan.wav" 22050 "$tmp/played.raw" \
  "$tmp/played.times" "$tmp/played.lines" "$tmp/played.screen" ||
  fail "played: not as it should be"
grep -q ' sound-lost ' "$tmp/played.trace" &&
  fail "played: the trace says the device was lost"

# ---- the server stops answering during a fanfare ----
observe stopped
saver stopped
if t=$(sound_at 1 stopped); then
  sleep 3
  kill -STOP "$pulse_pid"
  end_after stopped "$t"
fi
stop_observing
"$probe" check silent "$src/resources/fan.wav" 22050 /dev/null /dev/null \
  "$tmp/stopped.lines" "$tmp/stopped.screen" ||
  fail "stopped during a fanfare: the lens"
kill -CONT "$pulse_pid"

# ---- the server answers nothing from the start ----
kill -STOP "$pulse_pid"
observe frozen
saver frozen
t=$(sound_at 1 frozen) && end_after frozen "$t"
stop_observing
"$probe" check silent "$src/resources/fan.wav" 22050 /dev/null /dev/null \
  "$tmp/frozen.lines" "$tmp/frozen.screen" ||
  fail "stopped before the start: the lens"
kill -CONT "$pulse_pid"

# ---- no server: silent fanfares of the right length, said once ----
stop_pulse
observe none
saver none
sound_at 1 none >/dev/null || fail "no server: no fanfare"
t=$(sound_at 2 none) && end_after none "$t"
stop_observing
"$probe" check silent "$src/resources/fan.wav" 22050 /dev/null /dev/null \
  "$tmp/none.lines" "$tmp/none.screen" || fail "no server: the lens"
lost=$(grep -c ' sound-lost ' "$tmp/none.trace")
[ "$lost" = 1 ] || fail "no server: $lost sound-lost lines, not 1"

if [ "$failed" = 0 ]; then
  echo "PASS"
  exit 0
fi
exit 1
