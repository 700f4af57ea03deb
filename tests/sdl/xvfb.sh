# Sourced by the desktop test and the idle benchmark.
#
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
