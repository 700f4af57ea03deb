#!/usr/bin/env bash
# The saver and the settings under real window managers (openbox, xfwm4)
# on Xvfb. With password protection on, nothing gets past the unlock
# prompt: Alt+Tab, a minimise request, another window activated or mapped
# meanwhile, Super+D; the password typed through all of that unlocks, and
# the pointer ends where it was. In the settings, a window that the window
# manager moves is where the platform thinks it is, and the window that it
# focuses is the one the keys reach.
#
#   wm_test.sh QUIB PROBE SOURCE_DIR
set -u

quib=$1 probe=$2 src=$3

source "$src/tests/sdl/xvfb.sh"
wms=()
command -v openbox >/dev/null 2>&1 && wms+=(openbox)
# xfwm4 as it comes, and with its compositor (every window redirected).
command -v xfwm4 >/dev/null 2>&1 && wms+=(xfwm4 xfwm4-composited)
if [ ${#wms[@]} = 0 ]; then
  echo "SKIP: neither openbox nor xfwm4 is installed (tools/install-deps.sh installs them)"
  exit 77
fi

begin_test wm Xvfb xdotool xprop xwd convert
wm_pid=
victims=()

stop_victims() {
  for p in "${victims[@]}"; do
    kill "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  victims=()
}

stop_wm() {
  if [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2>/dev/null; then
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  wm_pid=
}

cleanup() {
  stop_quib
  stop_victims
  stop_wm
  stop_xvfb
  rm -rf "$tmp"
}

xvfb_or_fail 1024x768
export SDL_VIDEODRIVER=x11
quib_env

# start_wm NAME: the window manager, with a home of its own; false when it
# did not take the display within 10 s.
start_wm() {
  mkdir -p "$tmp/home-$1"
  case $1 in
    openbox) HOME="$tmp/home-$1" openbox --sm-disable ;;
    xfwm4) HOME="$tmp/home-$1" xfwm4 --compositor=off --sm-client-disable ;;
    xfwm4-composited)
      HOME="$tmp/home-$1" xfwm4 --compositor=on --vblank=off --sm-client-disable
      ;;
  esac >"$tmp/$1.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
      return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}

# start_victim NAME: a window of another program that shows every key it
# gets in $tmp/NAME.keys; its id in $victim.
start_victim() {
  "$probe" keys "$1" >"$tmp/$1.keys" 2>&1 &
  victims+=($!)
  victim=
  for _ in $(seq 50); do
    victim=$(head -n 1 "$tmp/$1.keys" 2>/dev/null)
    [ -n "$victim" ] && break
    sleep 0.1
  done
  sleep 0.5  # mapped, placed and focused by the window manager
}

# held WHAT: the saver's window is Normal, above the others and asks to
# stay there, and another client can grab neither keyboard nor pointer.
held() {
  local state top
  state=$("$probe" wmstate "$wid")
  [ "$state" = Normal ] || fail "$wm: after $1 the saver's window is $state"
  "$probe" grabbed >"$tmp/grabbed.txt" ||
    fail "$wm: after $1 $(cat "$tmp/grabbed.txt")"
  top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*[#,] //')
  [ "$((top))" = "$wid" ] || fail "$wm: after $1 window $top is on top"
  "$probe" state "$wid" | grep -qx _NET_WM_STATE_ABOVE ||
    fail "$wm: after $1 the saver does not ask to stay above"
}

# field LINE KEY: the value of KEY=... in a trace line.
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p" | head -n 1; }

# ---- the protected saver ----
saver_under() {
  export QUIB_WINDIR="$tmp/$wm-saver"
  export QUIB_TRACE="$tmp/$wm-saver.trace"
  mkdir -p "$QUIB_WINDIR"
  # "GEHEIM" as it is stored.
  printf '[ScreenSaver.Quib]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=\355\117\256\245\112\351\r\n' \
    >"$QUIB_WINDIR/control.ini"
  start_victim before
  local before=$victim
  xdotool mousemove 100 120
  start_quib /s
  if ! find_window; then
    fail "$wm: no saver window"
    show_log "$QUIB_TRACE"
    return
  fi
  sleep 1
  held "the start"
  xdotool key space
  if ! wait_for 'dialog-shown id=2001' "$QUIB_TRACE" 5; then
    fail "$wm: a key did not open the prompt"
    show_log "$QUIB_TRACE"
    return
  fi
  sleep 0.3
  xdotool key alt+Tab
  sleep 0.7
  held "Alt+Tab"
  xdotool windowminimize "$wid" 2>/dev/null
  sleep 1
  held "a minimise request"
  # The pointer shows over the prompt.
  IFS=, read -r l t r b <<<"$(field "$(grep 'dialog-shown id=2001' "$QUIB_TRACE")" rect)"
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2))
  sleep 0.5
  "$probe" cursor >/dev/null && fail "$wm: no pointer over the prompt"
  xdotool mousemove 20 20
  sleep 0.5
  "$probe" cursor >/dev/null || fail "$wm: the pointer shows over the saver"
  # Another window activated, then one mapped, while the password is typed.
  xdotool windowactivate "$before" 2>/dev/null
  sleep 0.7
  xdotool type --delay 50 gehe
  held "another window's activation"
  start_victim after
  xdotool type --delay 50 im
  held "another window's mapping"
  xdotool key super+d
  sleep 0.3
  xdotool key Return
  wait_exit 10
  [ "$code" = 0 ] || {
    fail "$wm: the password typed meanwhile gave exit code $code, not 0"
    show_log "$QUIB_TRACE"
  }
  grep -q 'dialog-shown id=2002' "$QUIB_TRACE" &&
    fail "$wm: the password did not arrive whole (the notice showed)"
  for v in before after; do
    if grep -q '^key ' "$tmp/$v.keys"; then
      fail "$wm: the window mapped $v the saver got keys: $(grep '^key ' "$tmp/$v.keys" | tr '\n' ' ')"
    fi
  done
  eval "$(xdotool getmouselocation --shell)"
  [ "$X,$Y" = "100,120" ] || fail "$wm: the pointer at $X,$Y after the saver, not 100,120"
}

# pixel X Y: the display's colour there, "R,G,B".
pixel() {
  xwd -root -silent | convert xwd:- -crop "1x1+$1+$2" +repage \
    -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# ---- another client holds the keyboard: the prompt shows inactive until
# the saver has the keyboard ----
held_elsewhere() {
  export QUIB_WINDIR="$tmp/$wm-held"
  export QUIB_TRACE="$tmp/$wm-held.trace"
  mkdir -p "$QUIB_WINDIR"
  printf '[ScreenSaver.Quib]\r\nPWProtected=1\r\n' >"$QUIB_WINDIR/control.ini"
  "$probe" hold 4 >"$tmp/hold.txt" &
  local hold=$!
  wait_for held "$tmp/hold.txt" 5 ||
    fail "$wm: the test could not hold the keyboard: $(cat "$tmp/hold.txt")"
  start_quib /s
  find_window || fail "$wm: no saver window (keyboard held elsewhere)"
  sleep 0.5
  xdotool mousemove_relative 40 0
  if ! wait_for 'dialog-shown id=2001' "$QUIB_TRACE" 5; then
    fail "$wm: a move did not open the prompt (keyboard held elsewhere)"
  else
    local l t
    IFS=, read -r l t _ _ <<<"$(field "$(grep 'dialog-shown id=2001' "$QUIB_TRACE")" rect)"
    sleep 0.5
    local caption
    caption=$(pixel $((l + 40)) $((t + 12)))
    [ "$caption" = 255,255,255 ] ||
      fail "$wm: the prompt's caption is $caption while another holds the keyboard"
    wait "$hold"
    sleep 0.5
    caption=$(pixel $((l + 40)) $((t + 12)))
    [ "$caption" = 0,0,128 ] ||
      fail "$wm: the prompt's caption is $caption once the keyboard is free"
    xdotool key Return
  fi
  wait "$hold" 2>/dev/null
  wait_exit 10
  [ "$code" = 0 ] || fail "$wm: exit code $code after the keyboard came back, not 0"
}

# ---- the settings: moved by the window manager, focused by it ----
settings_under() {
  export QUIB_WINDIR="$tmp/$wm-settings"
  export QUIB_TRACE="$tmp/$wm-settings.trace"
  local trace=$QUIB_TRACE
  mkdir -p "$QUIB_WINDIR"
  start_quib /c
  if ! wait_for 'dialog-shown id=2003' "$trace" 10; then
    fail "$wm: no settings dialog"
    show_log "$trace"
    return
  fi
  sleep 0.5
  local dialog
  dialog=$(xdotool search --onlyvisible --pid "$quib_pid" 2>/dev/null | head -n 1)
  xdotool windowmove "$dialog" 200 150
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  local moved
  moved=$(field "$(grep 'host-moved' "$trace" | tail -n 1)" rect)
  IFS=, read -r ml mt _ _ <<<"$moved"
  [ "${ml:-x},${mt:-x}" = "$X,$Y" ] ||
    fail "$wm: the dialog is at $X,$Y on the display, the platform says ${moved:-nothing}"
  # The controls were made where the dialog first was.
  local dl dt dx dy
  IFS=, read -r dl dt _ _ <<<"$(field "$(grep 'dialog-shown id=2003' "$trace")" rect)"
  dx=$((X - dl)) dy=$((Y - dt))

  # The change-password dialog and its help; the window manager focuses
  # the help, and Escape closes the help, not the dialog.
  IFS=, read -r cl ct _ _ <<<"$(grep 'window-create' "$trace" |
    grep -F 'caption="Kenn&wortschutz"' | tail -n 1 | tr ' ' '\n' | sed -n 's/^rect=//p')"
  xdotool mousemove $((cl + dx + 6)) $((ct + dy + 6)) click 1
  sleep 0.3
  IFS=, read -r bl bt _ _ <<<"$(grep 'window-create' "$trace" |
    grep -F 'caption="&Kennwort einstellen..."' | tail -n 1 | tr ' ' '\n' | sed -n 's/^rect=//p')"
  xdotool mousemove $((bl + dx + 10)) $((bt + dy + 8)) click 1
  if ! wait_for 'dialog-shown id=2000' "$trace" 10; then
    fail "$wm: no change-password dialog"
  else
    sleep 0.3
    xdotool key F1
    wait_for 'help command=HELP_CONTEXT' "$trace" 10 || fail "$wm: no help"
    sleep 0.8
    local help
    help=$(xdotool search --all --onlyvisible --pid "$quib_pid" --name '^Hilfe: ' 2>/dev/null | head -n 1)
    # Back to the dialog first, by the platform: then the window manager
    # moves the focus to the help.
    xdotool windowactivate "$help" 2>/dev/null
    sleep 0.7
    xdotool key Escape
    sleep 0.7
    grep -q 'dialog-end id=2000' "$trace" &&
      fail "$wm: Escape in the help the window manager focused reached the dialog"
    xdotool search --all --onlyvisible --pid "$quib_pid" --name '^Hilfe: ' >/dev/null 2>&1 &&
      fail "$wm: Escape did not close the help the window manager focused"
  fi
  xdotool key Escape
  sleep 0.3
  xdotool key Escape
  wait_exit 10
  [ "$code" = 1 ] || {
    fail "$wm: settings exit code $code, not 1"
    show_log "$trace"
  }
}

ran=0
for wm in "${wms[@]}"; do
  if ! start_wm "$wm"; then
    echo "$wm: did not start, skipped"
    cat "$tmp/$wm.log"
    stop_wm
    continue
  fi
  ran=$((ran + 1))
  echo "--- $wm"
  saver_under
  stop_quib
  stop_victims
  held_elsewhere
  stop_quib
  settings_under
  stop_quib
  stop_wm
done

if [ "$ran" = 0 ]; then
  echo "SKIP: no window manager took the display"
  exit 77
fi
if [ "$failed" = 0 ]; then
  echo "PASS"
  exit 0
fi
exit 1
