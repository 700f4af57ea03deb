#!/usr/bin/env bash
# Quib under the real XScreenSaver daemon, installed as a user installs it:
# make install into a prefix, the installed programs line in ~/.xscreensaver,
# `xscreensaver -no-splash` as an ordinary user on an Xvfb, activated.
#   - one screen, with `quib /c` open meanwhile: the lens is drawn in the
#     daemon's window, no dialog is made, -deactivate ends Quib within a
#     second, through its normal end;
#   - the settings tool's preview: the line with --window-id ID appended,
#     in a window of the test's own, ended by SIGTERM and so by that signal;
#   - two heads under Xinerama (Xephyr inside an Xvfb): one Quib a head,
#     each showing the lens, each ended by the daemon's next cycle as a
#     normal end ("exited normally with SIGTERM").
# The daemon refuses to run as root: run as root, the test makes a
# throwaway user for the run and removes it afterwards.
#
#   daemon_test.sh SOURCE_DIR BUILD_DIR PROBE
set -u

src=$1
build=$2
probe=$3

source "$src/tests/sdl/xvfb.sh"
need_tools xscreensaver xscreensaver-command Xvfb Xephyr xwd convert xdotool
if [ "$(id -u)" = 0 ]; then
  for tool in useradd userdel setpriv; do
    command -v "$tool" >/dev/null 2>&1 ||
      skip "$tool is missing: no user other than root to run the daemon as"
  done
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quib-daemon.XXXXXX")
user=
servers=()
others=()

# The processes the run left: the throwaway user's, else those it started.
cleanup() {
  local pids=("${others[@]}")
  if [ -n "$user" ]; then
    # shellcheck disable=SC2207
    pids+=($(ps -o pid= -u "$user" 2>/dev/null))
  fi
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  if [ -n "$user" ]; then
    # shellcheck disable=SC2207
    pids=($(ps -o pid= -u "$user" 2>/dev/null))
    [ ${#pids[@]} -gt 0 ] && kill -KILL "${pids[@]}" 2>/dev/null
    userdel -f "$user" 2>/dev/null || echo "the throwaway user $user was not removed"
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# ---- Quib installed into a prefix of its own ----
prefix=$tmp/prefix
if ! make -s -C "$src" install BUILD="$build" PREFIX="$prefix" \
  INSTALL_PREBUILT=1 >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: make install"
  exit 1
fi
line=$(cat "$prefix/share/quib/xscreensaver-programs")
# The command of the line, as the daemon forks it: " -root" becomes
# " --root".
command=$(sed -n 's/^ *"[^"]*" *\(.*[^ ]\) *\\n\\$/\1/p' \
  "$prefix/share/quib/xscreensaver-programs" | sed 's/ -root/ --root/')
[ "$command" = "quib --root" ] || fail "the installed line runs \"$command\""

# ---- the user the daemon runs as ----
home=$tmp/home
run=$tmp/run
mkdir -p "$home" "$run"
cp "$src/tests/sdl/lsan.supp" "$tmp/lsan.supp"
chmod 755 "$tmp"
if [ "$(id -u)" = 0 ]; then
  user=quibxss$$
  if ! useradd --no-create-home --home-dir "$home" --shell /bin/sh \
    --user-group "$user" >"$tmp/useradd.log" 2>&1; then
    user=
    skip "no throwaway user could be made: $(cat "$tmp/useradd.log")"
  fi
  chown -R "$user:" "$home" "$run"
fi

# as_user VAR=VALUE... COMMAND...: runs COMMAND as the daemon's user in a
# user's plain environment (the installed programs first on PATH); the
# process becomes COMMAND itself, so that $! of one in the background is
# COMMAND's.
as_user() {
  local who=()
  [ -n "$user" ] && who=(setpriv --reuid="$user" --regid="$user" --init-groups)
  exec "${who[@]}" env -i HOME="$home" USER="${user:-$(id -un)}" \
    LOGNAME="${user:-$(id -un)}" PATH="$prefix/bin:/usr/bin:/bin" \
    DISPLAY="$DISPLAY" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
    LSAN_OPTIONS="suppressions=$tmp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "$@"
}

# xss ARG...: xscreensaver-command as the user.
xss() { (as_user xscreensaver-command "$@") >/dev/null 2>&1; }

# write_settings [CYCLE]: ~/.xscreensaver with the installed line, no
# locking, no fading; CYCLE (h:mm:ss) switches hacks, the default never.
write_settings() {
  {
    echo "mode: one"
    echo "selected: 0"
    echo "lock: False"
    echo "fade: False"
    echo "unfade: False"
    echo "splash: False"
    echo "dpmsEnabled: False"
    echo "timeout: 1:00:00"
    echo "cycle: ${1:-0:00:00}"
    echo 'programs: \'
    echo "$line"
    echo
  } >"$home/.xscreensaver"
  [ -n "$user" ] && chown "$user:" "$home/.xscreensaver"
}

# start_daemon VAR=VALUE...: xscreensaver on $DISPLAY, its log in
# $run/xss.log (daemon_pid); waits until it answers.
start_daemon() {
  rm -f "$run/xss.log"
  as_user "$@" xscreensaver -no-splash -verbose -log "$run/xss.log" \
    >"$tmp/xss.out" 2>&1 &
  daemon_pid=$!
  others+=("$daemon_pid")
  for _ in $(seq 50); do
    xss -version && return 0
    sleep 0.2
  done
  cat "$tmp/xss.out"
  return 1
}

# stop_daemon: ends the daemon and waits for it.
stop_daemon() {
  kill "$daemon_pid" 2>/dev/null
  wait "$daemon_pid" 2>/dev/null
}

# forked N: waits until the daemon has forked Quib N times (5 s at most);
# hacks gets "SCREEN PID WINDOW" of each, in order.
forked() {
  for _ in $(seq 50); do
    [ "$(grep -c 'forked "quib --root"' "$run/xss.log" 2>/dev/null)" -ge "$1" ] &&
      break
    sleep 0.1
  done
  hacks=$(sed -n 's/.*: \([0-9]*\): forked "quib --root" in pid \([0-9]*\) on window \(0x[0-9a-f]*\).*/\1 \2 \3/p' \
    "$run/xss.log" 2>/dev/null)
  [ "$(echo "$hacks" | grep -c .)" -ge "$1" ]
}

# running PID: the process is there and has not ended (no zombie).
running() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# ended_within MS PID...: each process ends within MS milliseconds.
ended_within() {
  local ms=$1 start now pid
  shift
  start=$(date +%s%N)
  for pid in "$@"; do
    while running "$pid"; do
      now=$(date +%s%N)
      [ $(((now - start) / 1000000)) -gt "$ms" ] && return 1
      sleep 0.01
    done
  done
  echo "ended after $((($(date +%s%N) - start) / 1000000)) ms"
}

# lens_shown WHAT WINDOW|-root [CROP]: within 5 s the window (or the part
# CROP, WxH+X+Y, of the screen) shows picture, all of it within one lens
# square.
lens_shown() {
  local r
  for _ in $(seq 25); do
    if [ "$2" = -root ]; then
      xwd -root -silent >"$tmp/shot.xwd" 2>>"$tmp/xwd.log"
    else
      xwd -id "$2" -silent >"$tmp/shot.xwd" 2>>"$tmp/xwd.log"
    fi
    if convert "xwd:$tmp/shot.xwd" ${3:+-crop "$3" +repage} \
      "ppm:$tmp/shot.ppm" 2>>"$tmp/xwd.log"; then
      "$probe" disc "$tmp/shot.ppm" >"$tmp/disc.txt"
      r=$?
      if [ "$r" = 1 ]; then
        cat "$tmp/disc.txt"
        fail "$1: picture outside the lens"
        return 1
      fi
      grep -q "all black" "$tmp/disc.txt" || return 0
    fi
    sleep 0.2
  done
  fail "$1: the window stayed black"
  return 1
}

# dialogs: how many windows on the display bear the settings dialog's
# caption.
dialogs() { xdotool search --name '^Quib$' 2>/dev/null | grep -c .; }

# wait_for TEXT FILE: within 10 s FILE holds TEXT.
wait_for() {
  for _ in $(seq 100); do
    grep -q -- "$1" "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# clean_trace WHAT TRACE: the saver's own end, everything freed.
clean_trace() {
  if ! grep -q ' exit code=0$' "$2" || ! grep -q ' live objects=0 ' "$2"; then
    fail "$1: no clean end in the trace"
    tail -n 5 "$2"
  fi
}

# ---- one screen, the settings dialog open meanwhile ----
mkdir -p "$tmp/x1"
start_xvfb 1024x768 "$tmp/x1" || {
  echo "FAIL: Xvfb did not start"
  exit 1
}
servers+=("$xvfb_pid")
echo "Xvfb on $DISPLAY"
write_settings
as_user QUIB_TRACE="$run/config.trace" quib /c >"$tmp/config.log" 2>&1 &
config_pid=$!
others+=("$config_pid")
wait_for dialog-shown "$run/config.trace" || fail "quib /c: no settings dialog"
config_windows=$(dialogs)

if ! start_daemon QUIB_TRACE="$run/hack.trace"; then
  fail "one screen: the daemon does not answer"
else
  xss -activate
  if ! forked 1; then
    fail "one screen: the daemon did not fork Quib"
    tail -n 20 "$run/xss.log"
  else
    read -r _ pid window <<<"$hacks"
    echo "one screen: Quib in pid $pid on the daemon's window $window"
    wait_for WindowsScreenSaverClass "$run/hack.trace"
    sleep 0.5
    running "$pid" || fail "one screen: Quib has ended"
    grep -q ' start cmdline="--root" screen=1024x768$' "$run/hack.trace" ||
      fail "one screen: not the daemon's window's size"
    grep -q 'class="WindowsScreenSaverClass"' "$run/hack.trace" ||
      fail "one screen: no saver window"
    if grep -q 'dialog-shown\|class="#32770"' "$run/hack.trace" ||
      [ "$(dialogs)" != "$config_windows" ]; then
      fail "one screen: a dialog was made"
    fi
    lens_shown "one screen" "$window"
    running "$config_pid" || fail "one screen: quib /c has ended"
    xss -deactivate
    ended_within 1000 "$pid" || fail "one screen: -deactivate did not end Quib within a second"
    clean_trace "one screen" "$run/hack.trace"
  fi
fi

# ---- the settings tool's preview: the line with --window-id ID ----
rm -f "$tmp/host.in" "$tmp/host.out"
mkfifo "$tmp/host.in"
"$probe" window 320x240 <"$tmp/host.in" >"$tmp/host.out" &
host_pid=$!
others+=("$host_pid")
exec 7>"$tmp/host.in"
host_id=
for _ in $(seq 50); do
  host_id=$(head -n 1 "$tmp/host.out" 2>/dev/null)
  [ -n "$host_id" ] && break
  sleep 0.1
done
if [ -z "$host_id" ]; then
  fail "preview: the test's window was not made"
else
  preview="$command --window-id $(printf '0x%X' "$host_id")"
  echo "preview: $preview"
  as_user QUIB_TRACE="$run/preview.trace" sh -c "exec $preview" \
    >"$tmp/preview.log" 2>&1 &
  pid=$!
  if wait_for WindowsScreenSaverClass "$run/preview.trace"; then
    grep -q ' start .* screen=320x240$' "$run/preview.trace" ||
      fail "preview: not the window's size"
    sleep 0.5
    lens_shown preview "$host_id"
  else
    fail "preview: no saver window"
  fi
  running "$config_pid" || fail "preview: quib /c has ended"
  kill -TERM "$pid"
  wait "$pid"
  code=$?
  [ "$code" = 143 ] || fail "preview: ended with $code, not by SIGTERM"
  clean_trace preview "$run/preview.trace"
  cat "$tmp/preview.log"
fi
exec 7>&-
stop_daemon
kill "$config_pid" 2>/dev/null

# ---- two heads under Xinerama: one Quib a head ----
for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
servers=()
mkdir -p "$tmp/x2"
start_xvfb 2560x1024 "$tmp/x2" || {
  echo "FAIL: Xvfb did not start"
  exit 1
}
servers+=("$xvfb_pid")
Xephyr -displayfd 8 +xinerama -origin 0,0 -screen 1280x1024 \
  -origin 1280,0 -screen 1280x1024 -nolisten tcp -noreset \
  8>"$tmp/xephyr.display" >"$tmp/xephyr.log" 2>&1 &
servers+=($!)
for _ in $(seq 100); do
  [ -s "$tmp/xephyr.display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/xephyr.display" ]; then
  fail "two heads: Xephyr did not start"
  cat "$tmp/xephyr.log"
else
  DISPLAY=":$(head -n 1 "$tmp/xephyr.display")"
  export DISPLAY
  echo "Xephyr on $DISPLAY"
  write_settings 0:00:04
  if ! start_daemon; then
    fail "two heads: the daemon does not answer"
  else
    xss -activate
    if ! forked 2; then
      fail "two heads: the daemon did not fork Quib for each head"
      tail -n 20 "$run/xss.log"
    else
      echo "two heads:" "$hacks"
      [ "$(echo "$hacks" | awk '{ print $1 }' | sort -u | tr '\n' ' ')" = "0 1 " ] ||
        fail "two heads: not one Quib for each head"
      [ "$(dialogs)" = 0 ] || fail "two heads: a dialog was made"
      lens_shown "two heads, the first" -root 1280x1024+0+0
      lens_shown "two heads, the second" -root 1280x1024+1280+0
      # The next cycle ends each as the daemon ends a hack: by SIGTERM.
      for head in 0 1; do
        wait_for ": $head: child pid [0-9]* (quib) exited normally with SIGTERM" \
          "$run/xss.log" || fail "two heads: no normal end logged on head $head"
      done
      grep '(quib)' "$run/xss.log" | grep -v 'killing' | sed 's/^/  daemon: /'
      if grep 'quib' "$run/xss.log" | grep -q 'crashed\|abnormally'; then
        fail "two heads: the daemon logged a crash"
      fi
      # The Quib of each head now.
      forked 4
      current=$(for head in 0 1; do
        echo "$hacks" | awk -v h="$head" '$1 == h { pid = $2 } END { print pid }'
      done)
      for pid in $current; do
        running "$pid" || fail "two heads: Quib $pid has ended"
      done
      xss -deactivate
      # shellcheck disable=SC2086
      ended_within 1000 $current ||
        fail "two heads: -deactivate did not end both within a second"
    fi
    stop_daemon
  fi
fi

if [ "$failed" = 0 ]; then
  echo "PASS"
  exit 0
fi
exit 1
