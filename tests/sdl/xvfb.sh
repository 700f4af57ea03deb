# Sourced by the display tests and the idle benchmark: the start they share.
#
# begin_test makes $tmp, which xvfb_or_fail and the runs of quib need.

xvfb_sh_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$xvfb_sh_dir/quib_run.sh"

skip() {
  echo "SKIP: $*"
  exit 77
}

# need_tools TOOL...: skips the test (exit code 77) when one is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 ||
      skip "$tool is not installed (tools/install-deps.sh installs it)"
  done
}

# begin_test NAME TOOL...: skips the test when a tool is missing; else
# $tmp, the test's own directory, whose cleanup (which removes it) runs at
# the test's end, also when it is interrupted.
begin_test() {
  need_tools "${@:2}"
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/quib-$1.XXXXXX")
  xvfb_pid=
  quib_pid=
  trap cleanup EXIT
  trap 'exit 1' INT TERM HUP
}

# The end of a test that runs quib on one Xvfb; a test with more to end
# defines its own.
cleanup() {
  stop_quib
  stop_xvfb
  rm -rf "$tmp"
}

# start_xvfb WxH DIR: starts Xvfb on a free display with one screen of WxH
# at 24 bits, its log in DIR/xvfb.log; sets xvfb_pid and exports DISPLAY.
# Returns 1 when Xvfb did not start.
start_xvfb() {
  # Xvfb picks a free display itself and names it on the descriptor.
  Xvfb -displayfd 9 -screen 0 "${1}x24" -nolisten tcp -noreset \
    9>"$2/display" >"$2/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$2/display" ] && break
    sleep 0.1
  done
  [ -s "$2/display" ] || return 1
  export DISPLAY=":$(head -n 1 "$2/display")"
}

# xvfb_or_fail WxH: start_xvfb in $tmp, or the test fails with its log.
xvfb_or_fail() {
  if ! start_xvfb "$1" "$tmp"; then
    echo "FAIL: Xvfb did not start"
    cat "$tmp/xvfb.log"
    exit 1
  fi
  echo "Xvfb on $DISPLAY"
}

# stop_xvfb: ends the Xvfb of start_xvfb when it still runs.
stop_xvfb() {
  if [ -n "${xvfb_pid:-}" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}

# quib_env: quib as a user starts it, with no headless settings from the
# caller's environment; SDL and the X libraries keep some memory of their
# own until the process ends, and only their frames are suppressed.
quib_env() {
  unset QUIB_BACKEND QUIB_SCREEN QUIB_SCRIPT QUIB_TICK_MS QUIB_LIMIT_MS
  export LSAN_OPTIONS="suppressions=$xvfb_sh_dir/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}
