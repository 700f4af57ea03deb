#!/usr/bin/env bash
# The settings on an X display without a window manager (Xvfb): a host
# window for each of the platform's top-level windows at its place, none
# with black areas, a caption drag that moves one, and the system menu (a
# click, Alt+Space, a double-click) whose "Schließen" cancels.
#
#   hosts_test.sh QUIB SOURCE_DIR
set -u

quib=$1 src=$2

source "$src/tests/sdl/xvfb.sh"
begin_test hosts Xvfb xdotool xwd convert

xvfb_or_fail 1024x768
export SDL_VIDEODRIVER=x11
quib_env

# start_settings NAME: quib /c with a settings directory and trace of NAME.
start_settings() {
  export QUIB_WINDIR="$tmp/$1"
  trace="$tmp/$1.trace"
  export QUIB_TRACE=$trace
  mkdir -p "$QUIB_WINDIR"
  start_quib /c
}

# menus: how many system menus were opened so far.
menus() { grep -c 'window-create.*class="#32768"' "$trace"; }

# wait_menu N: until the Nth menu is open.
wait_menu() {
  for _ in $(seq 100); do
    [ "$(menus)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# field LINE KEY: the value of KEY=... in a trace line.
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p" | head -n 1; }

# shown ID: the rectangle of dialog ID when it was shown, "L,T,R,B".
shown() { field "$(grep "dialog-shown id=$1 " "$trace" | head -n 1)" rect; }

# created CAPTION: the rectangle a window of that caption was created with.
created() {
  grep 'window-create' "$trace" | grep -F "caption=\"$1\"" | head -n 1 |
    tr ' ' '\n' | sed -n 's/^rect=//p'
}

# hosts: "X Y W H NAME" for each window of quib on the display.
hosts() {
  for w in $(xdotool search --onlyvisible --pid "$quib_pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "$X $Y $WIDTH $HEIGHT $(xdotool getwindowname "$w")"
  done
}

# host_at RECT: true when a host window covers exactly L,T,R,B.
host_at() {
  local l t r b
  IFS=, read -r l t r b <<<"$1"
  hosts | awk -v l="$l" -v t="$t" -v w=$((r - l)) -v h=$((b - t)) \
    '$1 == l && $2 == t && $3 == w && $4 == h { found = 1 } END { exit !found }'
}

# black X Y W H: the share of pure black pixels there on the display, in %.
black() {
  xwd -root -silent >"$tmp/shot.xwd"
  convert "xwd:$tmp/shot.xwd" -crop "${3}x${4}+$1+$2" +repage \
    -fill white +opaque black -colorspace gray -format '%[fx:int(100-100*mean)]' info:
}

# ---- the settings dialog, then the change-password dialog and its help ----
start_settings three
if ! wait_for 'dialog-shown id=2003' "$trace" 10; then
  fail "no settings dialog"
  show_log "$trace"
else
  sleep 0.5
  settings=$(shown 2003)
  host_at "$settings" || fail "no host window at the dialog's $settings: $(hosts)"
  [ "$(hosts | wc -l)" = 1 ] || fail "one dialog, host windows: $(hosts)"
  # Kennwortschutz on, then the set-password button.
  IFS=, read -r cl ct _ _ <<<"$(created 'Kenn&wortschutz')"
  xdotool mousemove $((cl + 6)) $((ct + 6)) click 1
  sleep 0.3
  IFS=, read -r bl bt _ _ <<<"$(created '&Kennwort einstellen...')"
  xdotool mousemove $((bl + 10)) $((bt + 8)) click 1
  if ! wait_for 'dialog-shown id=2000' "$trace" 10; then
    fail "no change-password dialog"
  else
    sleep 0.3
    xdotool key F1
    wait_for 'help command=HELP_CONTEXT' "$trace" 10 || fail "no help"
    sleep 0.8
    change=$(shown 2000)
    [ "$(hosts | wc -l)" = 3 ] || fail "three windows, host windows: $(hosts)"
    host_at "$settings" || fail "the settings dialog moved: $(hosts)"
    host_at "$change" || fail "no host at the change-password dialog's $change: $(hosts)"
    hosts | grep -q ' Hilfe: ' || fail "no host window for the help: $(hosts)"
    while read -r x y w h _; do
      share=$(black "$x" "$y" "$w" "$h")
      # Drawn within two seconds of being there.
      for _ in $(seq 10); do
        [ "$share" -lt 25 ] && break
        sleep 0.2
        share=$(black "$x" "$y" "$w" "$h")
      done
      [ "$share" -lt 25 ] || fail "host window at $x,$y ${w}x$h is $share% black"
    done < <(hosts)

    # A drag of the change-password dialog's caption moves its host window.
    IFS=, read -r l t r b <<<"$change"
    xdotool mousemove $(((l + r) / 2)) $((t + 12))
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove $(((l + r) / 2 + 20)) $((t + 27))
    sleep 0.2
    xdotool mousemove $(((l + r) / 2 + 40)) $((t + 42))
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5
    moved="$((l + 40)),$((t + 30)),$((r + 40)),$((b + 30))"
    host_at "$moved" || fail "the drag did not move the dialog to $moved: $(hosts)"

    # The system menu on a click of its box; "Schließen" at its bottom.
    xdotool mousemove $((l + 40 + 12)) $((t + 30 + 12)) click 1
    wait_menu 1 || fail "a click on the box opened no menu"
    sleep 0.3
    menu=$(hosts | awk '$5 == "" || NF == 4' | head -n 1)
    if [ -z "$menu" ]; then
      fail "no menu window: $(hosts)"
      tail -n 8 "$trace"
    else
      read -r mx my mw mh <<<"$menu"
      xdotool mousemove $((mx + 20)) $((my + mh - 6)) click 1
      wait_for 'dialog-end id=2000 result=0' "$trace" 5 ||
        fail "Schließen did not cancel the change-password dialog"
    fi
  fi
  # Alt+Space on the settings dialog, then Up to "Schließen" and Return.
  sleep 0.5
  opened=$(menus)
  xdotool key alt+space
  wait_menu $((opened + 1)) || fail "Alt+Space opened no menu"
  sleep 0.3
  xdotool key Up Return
  wait_exit 10
  [ "$code" = 1 ] || fail "settings: exit code $code, not 1"
  grep -q 'dialog-end id=2003 result=0' "$trace" ||
    fail "Alt+Space and Schließen did not cancel the settings dialog"
  grep -q 'profile-write.*key="Sound"' "$trace" &&
    { fail "closing the settings wrote the switches"; grep -E "profile-write|dialog-|32768|help" "$trace"; }
fi

# ---- a double-click on the box closes ----
start_settings double
if ! wait_for 'dialog-shown id=2003' "$trace" 10; then
  fail "no settings dialog (double-click)"
else
  sleep 0.5
  IFS=, read -r l t _ _ <<<"$(shown 2003)"
  xdotool mousemove $((l + 12)) $((t + 12)) click --repeat 2 --delay 100 1
  wait_exit 10
  [ "$code" = 1 ] || fail "double-click: exit code $code, not 1"
  grep -q 'dialog-end id=2003 result=0' "$trace" ||
    fail "a double-click on the box did not cancel"
fi

if [ "$failed" = 0 ]; then
  echo "PASS"
  exit 0
fi
exit 1
