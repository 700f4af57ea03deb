#!/usr/bin/env bash
# The real quib on an X display of its own (Xvfb, 1024x768): the saver's
# fullscreen window and its picture, its reaction to pointer moves and to a
# window manager's close request, the bounce sound through SDL's disk audio
# driver, keys at the unlock prompt, `make run` on the display, and the
# configuration dialog in a window.
#
#   desktop_test.sh QUIB PROBE SOURCE_DIR
set -u

quib=$1 probe=$2 src=$3

source "$src/tests/sdl/xvfb.sh"
begin_test sdl Xvfb xdotool xwd convert

xvfb_or_fail 1024x768

export SDL_VIDEODRIVER=x11
quib_env
unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE

shot() {
  xwd -root -silent | convert xwd:- ppm:"$tmp/shot.ppm"
}

# ---- the saver: window, picture, pointer, close request ----
export QUIB_WINDIR="$tmp/saver"
export QUIB_TRACE="$tmp/saver.trace"
QUIB_SDL_STATS=1 start_quib /s
if ! find_window; then
  fail "saver: no window appeared"
  show_log "$QUIB_TRACE"
else
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  if [ "$X" != 0 ] || [ "$Y" != 0 ] || [ "$WIDTH" != 1024 ] ||
    [ "$HEIGHT" != 768 ]; then
    fail "saver: window at $X,$Y size ${WIDTH}x$HEIGHT, not the screen"
  fi
  # Above the others (whole-screen is a window manager's word; there is
  # none here, so the size above stands for it).
  "$probe" state "$wid" | grep -qx _NET_WM_STATE_ABOVE ||
    fail "saver: the window does not ask to stay above the others"
  "$probe" grabbed || fail "saver: the keyboard is not held"
  "$probe" cursor || fail "saver: the pointer shows"
  # The lens crosses the picture's middle about 5 s after the start; until
  # then the disc is cut by the picture's edge.
  whole=0
  for _ in $(seq 60); do
    alive || break
    shot
    "$probe" disc "$tmp/shot.ppm" >"$tmp/disc.txt"
    r=$?
    if [ "$r" = 0 ]; then
      whole=1
      break
    fi
    if [ "$r" = 1 ]; then
      cat "$tmp/disc.txt"
      convert "$tmp/shot.ppm" "$tmp/bad.png" 2>/dev/null
      break
    fi
    sleep 0.2
  done
  cat "$tmp/disc.txt"
  [ "$whole" = 1 ] || fail "saver: no screenshot showed one whole disc on black"

  # Jitter: 2 pixels in all.
  xdotool mousemove_relative 1 0
  sleep 0.3
  xdotool mousemove_relative 0 1
  sleep 1.5
  alive || fail "saver: a move of 2 pixels ended it"

  "$probe" close "$wid" || fail "saver: close request not sent"
  sleep 1.5
  alive || fail "saver: the window manager's close request ended it"

  xdotool mousemove_relative 200 0
  wait_exit 10
  [ "$code" = 0 ] || {
    fail "saver: a large move gave exit code $code, not 0"
    show_log "$QUIB_TRACE"
  }
  # A lens tick uploads about one lens square, not the screen.
  median=$(sed -n 's/^quib: sdl .* median=\([0-9]*\).*/\1/p' "$tmp/quib.log")
  lens=$(((1024 / 3 + 10) * (1024 / 3 + 10) * 4))
  echo "upload per tick: ${median:-none} bytes, lens square $lens"
  if [ -z "$median" ] || [ $((median * 2)) -gt $((lens * 3)) ]; then
    fail "saver: a tick uploads more than 1.5 lens squares"
  fi
fi
[ -n "$quib_pid" ] && wait_exit 0

# ---- QUIB_SCREEN: the saver in a window of that size ----
export QUIB_WINDIR="$tmp/windowed"
export QUIB_TRACE="$tmp/windowed.trace"
QUIB_SCREEN=640x480 start_quib /s
if ! find_window; then
  fail "windowed: no window appeared"
else
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] ||
    fail "windowed: window ${WIDTH}x$HEIGHT, not 640x480"
  sleep 0.5
  xdotool mousemove_relative 1 0
  sleep 0.3
  xdotool mousemove_relative 200 0
  wait_exit 10
  [ "$code" = 0 ] || fail "windowed: exit code $code, not 0"
fi
[ -n "$quib_pid" ] && wait_exit 0

# ---- the bounce sound: through the disk audio driver, and with no audio
# device at all (no driver; ALSA without its card), where the sound still
# takes its length and nothing is said about it ----
for audio in disk none alsa; do
  export QUIB_WINDIR="$tmp/sound-$audio"
  export QUIB_TRACE="$tmp/sound-$audio.trace"
  mkdir -p "$QUIB_WINDIR"
  printf '[ScreenSaver.Quib]\r\nSound=1\r\n' >"$QUIB_WINDIR/control.ini"
  driver=$audio
  [ "$audio" = none ] && driver=no-such-driver
  # A faster system tick brings the first bounce after about 1.5 s.
  QUIB_TICK_MS=10 SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE="$tmp/audio.raw" \
    AUDIODEV=hw:99 start_quib /s
  if ! wait_for ' sound ' "$QUIB_TRACE" 20; then
    fail "sound ($audio): no bounce sound within 20 s"
    show_log "$QUIB_TRACE"
    wait_exit 0
    continue
  fi
  # A key while the sound plays waits in the queue until it has ended.
  sleep 1
  xdotool key space
  sleep 2
  alive || fail "sound ($audio): a key ended the saver while the sound played"
  wait_exit 15
  [ "$code" = 0 ] || {
    fail "sound ($audio): exit code $code, not 0"
    show_log "$QUIB_TRACE"
  }
  played=$(awk '$2 == "sound" { print $1; exit }' "$QUIB_TRACE")
  ended=$(awk '$2 == "exit" { print $1 }' "$QUIB_TRACE")
  ms=$(awk '$2 == "sound" { sub("ms=", "", $4); print $4; exit }' \
    "$QUIB_TRACE")
  echo "sound ($audio) at $played ms for $ms ms, exit at $ended ms"
  if [ -z "$ended" ] || [ $((ended - played)) -lt "$ms" ]; then
    fail "sound ($audio): the saver ended before the sound had played"
  fi
  if [ -s "$tmp/quib.log" ]; then
    fail "sound ($audio): the saver printed something"
    cat "$tmp/quib.log"
  fi
  if [ "$audio" = disk ]; then
    "$probe" samples "$tmp/audio.raw" "$src/resources/fan.wav" ||
      fail "sound: the disk audio file lacks the bounce sound's samples"
  fi
done

# ---- password protection: keys and typed text reach the unlock prompt ----
export QUIB_WINDIR="$tmp/protected"
export QUIB_TRACE="$tmp/protected.trace"
mkdir -p "$QUIB_WINDIR"
printf '[ScreenSaver.Quib]\r\nPWProtected=1\r\n' >"$QUIB_WINDIR/control.ini"
start_quib /s
if ! find_window; then
  fail "protected: no window appeared"
else
  sleep 0.5
  xdotool key space
  if ! wait_for 'dialog-shown id=2001' "$QUIB_TRACE" 5; then
    fail "protected: a key did not open the unlock prompt"
  else
    # No password is stored, so "abc" is wrong: the notice shows.
    xdotool type abc
    xdotool key Return
    if ! wait_for 'dialog-shown id=2002' "$QUIB_TRACE" 5; then
      fail "protected: the typed text did not reach the prompt"
    fi
    xdotool key Return
    wait_for 'dialog-end id=2001 result=0' "$QUIB_TRACE" 5
    sleep 0.5
    alive || fail "protected: a wrong password ended the saver"
    # The empty entry is right. A click opens the prompt too, after the
    # pointer nudge: it warps the host's pointer one pixel right and up.
    eval "$(xdotool getmouselocation --shell)"
    px=$X py=$Y
    xdotool click 1
    n=50
    while [ "$(grep -c 'dialog-shown id=2001' "$QUIB_TRACE")" -lt 2 ] &&
      [ "$n" -gt 0 ]; do
      sleep 0.1
      n=$((n - 1))
    done
    eval "$(xdotool getmouselocation --shell)"
    [ "$X,$Y" = "$((px + 1)),$((py - 1))" ] ||
      fail "protected: the pointer at $X,$Y after a click at $px,$py"
    xdotool key Return
  fi
  wait_exit 10
  [ "$code" = 0 ] || {
    fail "protected: exit code $code, not 0"
    show_log "$QUIB_TRACE"
  }
fi
[ -n "$quib_pid" ] && wait_exit 0

# ---- make run on the display: the saver itself, not the headless demo ----
export QUIB_WINDIR="$tmp/run"
export QUIB_TRACE="$tmp/run.trace"
mkdir -p "$QUIB_WINDIR"
: >"$tmp/quib.log"
(cd "$QUIB_WINDIR" && exec bash "$src/tools/run.sh" "$quib") \
  >"$tmp/quib.log" 2>&1 &
quib_pid=$!
if ! find_window; then
  fail "make run: no saver window on the display"
  show_log "$QUIB_TRACE"
else
  sleep 0.5
  xdotool mousemove_relative 1 0
  sleep 0.3
  xdotool mousemove_relative 200 0
  wait_exit 10
  [ "$code" = 0 ] || fail "make run: exit code $code, not 0"
  [ -e "$QUIB_WINDIR/out" ] && fail "make run: ran the headless demo"
fi
[ -n "$quib_pid" ] && wait_exit 0

# ---- the configuration dialog in a window ----
# escape: Escape cancels; close: the window manager's close request
# cancels; click: a click on "Musik" and Return save Sound=1.
for how in escape close click; do
  export QUIB_WINDIR="$tmp/config-$how"
  export QUIB_TRACE="$tmp/config-$how.trace"
  start_quib /c
  if ! find_window || ! wait_for 'dialog-shown id=2003' "$QUIB_TRACE" 10; then
    fail "configuration ($how): no dialog window"
    show_log "$QUIB_TRACE"
    wait_exit 0
    continue
  fi
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # The window shows the dialog alone, at the dialog's size.
  dialog=$(awk '$2 == "dialog-shown" {
      for (i = 3; i <= NF; i++) if ($i ~ /^rect=/) print substr($i, 6) }' \
    "$QUIB_TRACE" | head -n 1)
  IFS=, read -r dl dt dr db <<<"$dialog"
  if [ "$WIDTH" != $((dr - dl)) ] || [ "$HEIGHT" != $((db - dt)) ]; then
    fail "configuration: window ${WIDTH}x$HEIGHT, dialog $dialog"
  fi
  sleep 0.5
  case $how in
    escape)
      xdotool mousemove --window "$wid" 20 20
      sleep 0.3
      "$probe" cursor && fail "configuration: no pointer over the dialog"
      xdotool windowfocus --sync "$wid" 2>/dev/null
      xdotool key Escape
      ;;
    close)
      "$probe" close "$wid"
      ;;
    click)
      box=$(awk '$2 == "window-create" && /caption="&Musik"/ {
          for (i = 3; i <= NF; i++) if ($i ~ /^rect=/) print substr($i, 6) }' \
        "$QUIB_TRACE" | head -n 1)
      IFS=, read -r bl bt _ _ <<<"$box"
      xdotool mousemove --window "$wid" $((bl - dl + 8)) $((bt - dt + 8))
      xdotool click 1
      sleep 0.3
      xdotool windowfocus --sync "$wid" 2>/dev/null
      xdotool key Return
      ;;
  esac
  wait_exit 10
  [ "$code" = 1 ] || {
    fail "configuration ($how): exit code $code, not 1"
    show_log "$QUIB_TRACE"
  }
  if [ "$how" = click ] &&
    ! grep -q 'key="Sound" value="1"' "$QUIB_TRACE"; then
    fail "configuration: the click on Musik did not switch the sound on"
    show_log "$QUIB_TRACE"
  fi
done

if [ "$failed" = 0 ]; then
  echo "PASS"
  exit 0
fi
exit 1
