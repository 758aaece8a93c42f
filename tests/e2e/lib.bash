# Shared helpers for the end-to-end checks. Each check runs the real norv binary under its own
# Xvfb server with a private configuration directory.
set -euo pipefail

norv_bin=${1:?usage: $0 path/to/norv}
work=$(mktemp -d)
export NORV_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
export NORV_LOG_STDERR=1
export LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$NORV_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
xvfb_pid=""
# Background programs of a check: `pids+=($!)` after starting one; all are stopped at the end,
# before the X server goes.
pids=()

stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}

cleanup() {
  stop_all
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  # A document portal started on the test's bus mounts itself under the runtime directory.
  if [ -d "$work/runtime/doc" ]; then fusermount -uz "$work/runtime/doc" 2>/dev/null || true; fi
  rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts a private Xvfb on a free display and exports DISPLAY. -noreset keeps the server up (and
# accepting connections) when its last client leaves between two steps.
start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1440x900x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
  done
  fail "could not start Xvfb"
}

# Waits until a file contains a line matching a pattern (max ~20 s).
wait_for_line() {
  local file=$1 pattern=$2
  for _ in $(seq 1 200); do
    grep -q -- "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "--- $file ---" >&2; cat "$file" >&2 || true
  fail "timed out waiting for '$pattern'"
}

# A private session bus for norv and the check's fakes; exports DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
  dbus-daemon --session --nofork --print-address=1 >"$work/bus.address" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 1 50); do [ -s "$work/bus.address" ] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

# Starts norv (its pid in $norv, its stderr in $work/norv.log), waits until the island is shown
# and the launch is over, then unmaps the main window so only the island is on screen, and lets
# it settle for $1 seconds (0.5 by default).
norv=""
start_norv() {
  : >"$work/norv.log"
  "$norv_bin" 2>"$work/norv.log" &
  norv=$!
  pids+=($norv)
  wait_for_line "$work/norv.log" "Dynamic Island shown on"
  wait_for_line "$work/norv.log" "Launch finished"
  for w in $(xdotool search --name '^Norv$' || true); do xdotool windowunmap "$w" 2>/dev/null || true; done
  sleep "${1:-0.5}"
}
stop_norv() {
  kill "$norv"
  wait "$norv" 2>/dev/null || true
}
