# Sourced by the desktop tests: runs of quib in the background, and what
# they left.
#
# Needs $quib (the executable) and $tmp (the test's directory). fail()
# sets $failed; start_quib sets $quib_pid; wait_exit sets $code.

failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

# show_log TRACE: quib's output and the end of its trace.
show_log() {
  echo "--- quib output:"
  cat "$tmp/quib.log" 2>/dev/null
  echo "--- trace:"
  tail -n 20 "$1" 2>/dev/null
  echo "---"
}

# start_quib ARG...: runs quib in the background (quib_pid).
start_quib() {
  : >"$tmp/quib.log"
  # fd 7 is a test window's line to its maker: quib must not hold it.
  (cd "$tmp" && exec "$quib" "$@" 7>&-) >"$tmp/quib.log" 2>&1 &
  quib_pid=$!
}

alive() { kill -0 "$quib_pid" 2>/dev/null; }

# wait_exit SECONDS: waits for quib to end; its exit code in $code, 999 when
# it had to be killed.
wait_exit() {
  local n=$(($1 * 10))
  while alive && [ "$n" -gt 0 ]; do
    sleep 0.1
    n=$((n - 1))
  done
  if alive; then
    kill -KILL "$quib_pid" 2>/dev/null
    wait "$quib_pid" 2>/dev/null
    code=999
  else
    wait "$quib_pid"
    code=$?
  fi
  quib_pid=
}

# wait_for TEXT FILE SECONDS
wait_for() {
  local n=$(($3 * 10))
  while ! grep -q -- "$1" "$2" 2>/dev/null && [ "$n" -gt 0 ]; do
    sleep 0.1
    n=$((n - 1))
  done
  grep -q -- "$1" "$2" 2>/dev/null
}

# find_window: the id of quib's window (titled "Quib"), in $wid.
find_window() {
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quib$' \
    2>/dev/null | head -n 1)
  [ -n "$wid" ]
}

# stop_quib: ends a quib still running, without judging it.
stop_quib() {
  if [ -n "${quib_pid:-}" ] && kill -0 "$quib_pid" 2>/dev/null; then
    kill -KILL "$quib_pid" 2>/dev/null
    wait "$quib_pid" 2>/dev/null
  fi
  quib_pid=
}
