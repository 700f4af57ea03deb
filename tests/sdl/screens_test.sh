#!/usr/bin/env bash
# The saver on other desktops than one plain display: in a window another
# program owns (XScreenSaver's hack mode: -window-id, -root,
# XSCREENSAVER_WINDOW with --preview), on a screen more than three times as
# wide as high with the music on, on two screens side by side (Xephyr with
# Xinerama inside an Xvfb), and with no display at all.
#
#   screens_test.sh QUIB PROBE SOURCE_DIR
set -u

quib=$1 probe=$2 src=$3

source "$src/tests/sdl/xvfb.sh"
begin_test screens Xvfb Xephyr xdotool xwd convert
host_pid=
servers=()

cleanup() {
  stop_quib
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
}

quib_env
unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE XSCREENSAVER_WINDOW

# new_display WxH: a fresh Xvfb of its own, DISPLAY set to it.
new_display() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
  servers=()
  mkdir -p "$tmp/x$1"
  if ! start_xvfb "$1" "$tmp/x$1"; then
    echo "FAIL: Xvfb $1 did not start"
    exit 1
  fi
  servers+=("$xvfb_pid")
  export SDL_VIDEODRIVER=x11
}

# start_host WxH: a window of another program (host_id), kept until
# stop_host; host_resize WxH resizes it.
start_host() {
  rm -f "$tmp/host.in" "$tmp/host.out"
  mkfifo "$tmp/host.in"
  "$probe" window "$1" <"$tmp/host.in" >"$tmp/host.out" &
  host_pid=$!
  exec 7>"$tmp/host.in"
  host_id=
  for _ in $(seq 50); do
    host_id=$(head -n 1 "$tmp/host.out" 2>/dev/null)
    [ -n "$host_id" ] && break
    sleep 0.1
  done
  [ -n "$host_id" ]
}
host_resize() {
  echo "resize $1" >&7
  wait_for resized "$tmp/host.out" 5
}
stop_host() {
  exec 7>&-
  wait "$host_pid" 2>/dev/null
  host_pid=
}

# shot [ID]: the window ID (else the whole screen) as $tmp/shot.ppm.
shot() {
  if [ -n "${1:-}" ]; then
    xwd -id "$1" -silent | convert xwd:- ppm:"$tmp/shot.ppm"
  else
    xwd -root -silent | convert xwd:- ppm:"$tmp/shot.ppm"
  fi
}

# lens_shown WHAT [ID]: within 5 s the window shows picture, all of it
# within one lens square.
lens_shown() {
  local r
  for _ in $(seq 25); do
    shot "${2:-}"
    "$probe" disc "$tmp/shot.ppm" >"$tmp/disc.txt"
    r=$?
    if [ "$r" = 1 ]; then
      cat "$tmp/disc.txt"
      fail "$1: picture outside the lens"
      return 1
    fi
    grep -q "all black" "$tmp/disc.txt" || return 0
    sleep 0.2
  done
  fail "$1: the window stayed black"
  return 1
}

# clean_end WHAT TRACE [CODE]: exit code CODE (default 0; 128 + N for an
# end by signal N) and nothing left.
clean_end() {
  [ "$code" = "${3:-0}" ] || fail "$1: exit code $code, not ${3:-0}"
  grep -q ' live objects=0 ' "$2" || {
    fail "$1: not everything freed"
    show_log "$2"
  }
}

# fanfare_then_move WHAT: with the music on, the lens travels between the
# fanfares (three silent ticks at least from one edge to the next), and a
# pointer move after a fanfare ends the saver: the first move after one is
# the baseline, one after the next ends it.
fanfare_then_move() {
  if ! wait_for ' sound ' "$QUIB_TRACE" 15; then
    fail "$1: no fanfare"
    show_log "$QUIB_TRACE"
    return
  fi
  sleep 1
  # Absolute moves: Xephyr under Xinerama does not move the pointer by
  # relative ones.
  local X Y
  eval "$(xdotool getmouselocation --shell)"
  xdotool mousemove $((X + 1)) "$Y"
  local n=0
  while [ "$(grep -c ' sound ' "$QUIB_TRACE")" -lt 2 ] && [ "$n" -lt 150 ]; do
    sleep 0.1
    n=$((n + 1))
  done
  sleep 1
  xdotool mousemove $((X + 301)) "$Y"
  wait_exit 20
  [ "$code" = 0 ] || {
    fail "$1: a move after the fanfare did not end the saver ($code)"
    show_log "$QUIB_TRACE"
  }
  local times first second
  times=$(awk '$2 == "sound" { print $1 }' "$QUIB_TRACE")
  echo "$1: fanfares at" $times
  read -r first second _ <<<"$(echo $times)"
  # The fanfare lasts 7760 ms.
  if [ -z "${second:-}" ] || [ $((second - first)) -lt $((7760 + 150)) ]; then
    fail "$1: the lens did not travel between the fanfares"
  fi
}

# ---- no display: one line, exit code 1 ----
for mode in /s /c; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$quib" "$mode" \
    >"$tmp/nodisplay.out" 2>"$tmp/nodisplay.err"
  code=$?
  [ "$code" = 1 ] || fail "no display ($mode): exit code $code, not 1"
  [ "$(cat "$tmp/nodisplay.err")" = "quib: no display: set DISPLAY, or QUIB_BACKEND=headless for a scripted run" ] ||
    fail "no display ($mode): said \"$(cat "$tmp/nodisplay.err")\""
done

new_display 1024x768
echo "Xvfb on $DISPLAY"

# ---- hack mode in a window of another program ----
export QUIB_WINDIR="$tmp/hosted"
export QUIB_TRACE="$tmp/hosted.trace"
if ! start_host 640x480; then
  fail "hosted: the test's window was not made"
else
  QUIB_SDL_STATS=1 start_quib -window-id "$host_id"
  if ! wait_for window-create "$QUIB_TRACE" 10; then
    fail "hosted: the saver did not start"
    show_log "$QUIB_TRACE"
  else
    grep -q 'start .* screen=640x480' "$QUIB_TRACE" ||
      fail "hosted: the screen is not the window's size"
    lens_shown hosted "$host_id"
    "$probe" grabbed && fail "hosted: the saver holds the keyboard"
    # The host owns input: keys, clicks and moves do not end the saver.
    xdotool mousemove 300 300 && sleep 0.3 && xdotool mousemove 20 20
    xdotool key space click 1
    sleep 1
    alive || fail "hosted: input ended the saver"
    # The window grows: the picture follows it.
    host_resize 800x600 || fail "hosted: the test's window was not resized"
    sleep 1
    lens_shown "hosted, resized" "$host_id"
    kill -TERM "$quib_pid"
    wait_exit 10
    clean_end "hosted, SIGTERM" "$QUIB_TRACE" 143
  fi
  stop_quib

  # The host destroys its window: the saver ends the same way.
  export QUIB_TRACE="$tmp/hosted-gone.trace"
  start_quib -window-id "$((host_id))"
  if wait_for window-create "$QUIB_TRACE" 10; then
    sleep 1
    stop_host
    wait_exit 10
    clean_end "hosted, window destroyed" "$QUIB_TRACE"
    [ "$code" = 0 ] || cat "$tmp/quib.log"
  else
    fail "hosted (decimal id): the saver did not start"
    show_log "$QUIB_TRACE"
  fi
  stop_quib
  [ -n "$host_pid" ] && stop_host
fi

# ---- -root: the root window ----
export QUIB_WINDIR="$tmp/root"
export QUIB_TRACE="$tmp/root.trace"
start_quib -root
if wait_for window-create "$QUIB_TRACE" 10; then
  lens_shown root
  "$probe" grabbed && fail "root: the saver holds the keyboard"
  kill -INT "$quib_pid"
  wait_exit 10
  clean_end "root, SIGINT" "$QUIB_TRACE" 130
else
  fail "root: the saver did not start"
  show_log "$QUIB_TRACE"
fi
stop_quib

# ---- XScreenSaver's small demo window ----
export QUIB_WINDIR="$tmp/preview"
export QUIB_TRACE="$tmp/preview.trace"
if start_host 100x75; then
  XSCREENSAVER_WINDOW=$host_id start_quib --preview
  if wait_for window-create "$QUIB_TRACE" 10; then
    grep -q 'start .* screen=100x75' "$QUIB_TRACE" ||
      fail "preview: the screen is not the window's size"
    lens_shown preview "$host_id"
    kill -TERM "$quib_pid"
    wait_exit 10
    clean_end "preview" "$QUIB_TRACE" 143
  else
    fail "preview: the saver did not start"
    show_log "$QUIB_TRACE"
  fi
  stop_quib
  stop_host
else
  fail "preview: the test's window was not made"
fi

# ---- more than three times as wide as high, music on: the lens fits ----
new_display 3840x1080
export QUIB_WINDIR="$tmp/wide"
export QUIB_TRACE="$tmp/wide.trace"
mkdir -p "$QUIB_WINDIR"
printf '[ScreenSaver.Quib]\r\nSound=1\r\n' >"$QUIB_WINDIR/control.ini"
SDL_AUDIODRIVER=dummy start_quib /s
fanfare_then_move wide
stop_quib

# ---- two screens side by side: Xephyr with Xinerama inside an Xvfb ----
new_display 2560x1024
Xephyr -displayfd 8 +xinerama -origin 0,0 -screen 1280x1024 \
  -origin 1280,0 -screen 1280x1024 -nolisten tcp -noreset \
  8>"$tmp/xephyr.display" >"$tmp/xephyr.log" 2>&1 &
servers+=($!)
for _ in $(seq 100); do
  [ -s "$tmp/xephyr.display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/xephyr.display" ]; then
  fail "two screens: Xephyr did not start"
  cat "$tmp/xephyr.log"
else
  export DISPLAY=":$(head -n 1 "$tmp/xephyr.display")"
  echo "Xephyr on $DISPLAY"
  export QUIB_WINDIR="$tmp/two"
  export QUIB_TRACE="$tmp/two.trace"
  mkdir -p "$QUIB_WINDIR"
  printf '[ScreenSaver.Quib]\r\nPWProtected=1\r\n' >"$QUIB_WINDIR/control.ini"
  QUIB_TICK_MS=10 start_quib /s
  if ! find_window; then
    fail "two screens: no saver window"
    show_log "$QUIB_TRACE"
  else
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "$X,$Y,$WIDTH,$HEIGHT" = 0,0,2560,1024 ] ||
      fail "two screens: window at $X,$Y size ${WIDTH}x$HEIGHT, not both"
    grep -q 'start .* screen=2560x1024' "$QUIB_TRACE" ||
      fail "two screens: the screen is not both displays"
    second=0
    for _ in $(seq 50); do
      shot
      "$probe" disc "$tmp/shot.ppm" >"$tmp/disc.txt"
      read -r w h l t <<<"$(sed -n 's/.* in \([0-9]*\)x\([0-9]*\) at \([0-9]*\),\([0-9]*\) .*/\1 \2 \3 \4/p' "$tmp/disc.txt")"
      if [ -n "${l:-}" ] && [ $((l + w)) -gt 1330 ]; then
        second=1
        break
      fi
      sleep 0.2
    done
    [ "$second" = 1 ] || fail "two screens: the lens never reached the second"
    xdotool key space
    if wait_for 'dialog-shown id=2001' "$QUIB_TRACE" 5; then
      rect=$(awk '$2 == "dialog-shown" {
          for (i = 3; i <= NF; i++) if ($i ~ /^rect=/) print substr($i, 6) }' \
        "$QUIB_TRACE" | head -n 1)
      IFS=, read -r dl dt dr db <<<"$rect"
      cx=$(((dl + dr) / 2)) cy=$(((dt + db) / 2))
      echo "two screens: the prompt at $rect, centre $cx,$cy"
      if [ $((cx - 640)) -gt 1 ] || [ $((640 - cx)) -gt 1 ] ||
        [ $((cy - 512)) -gt 1 ] || [ $((512 - cy)) -gt 1 ]; then
        fail "two screens: the prompt is not centred on the first"
      fi
      xdotool key Return
    else
      fail "two screens: no unlock prompt"
    fi
    wait_exit 10
    clean_end "two screens" "$QUIB_TRACE"
  fi
  stop_quib

  export QUIB_WINDIR="$tmp/two-music"
  export QUIB_TRACE="$tmp/two-music.trace"
  mkdir -p "$QUIB_WINDIR"
  printf '[ScreenSaver.Quib]\r\nSound=1\r\n' >"$QUIB_WINDIR/control.ini"
  SDL_AUDIODRIVER=dummy start_quib /s
  fanfare_then_move "two screens"
  stop_quib
fi

if [ "$failed" = 0 ]; then
  echo "PASS"
  exit 0
fi
exit 1
