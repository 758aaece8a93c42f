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

# How long a wait lasts before the check fails, in seconds: long enough for a busy machine.
e2e_timeout=${E2E_TIMEOUT:-30}

# Runs a command until it succeeds, every 0.1 s for at most $e2e_timeout seconds. On timeout it
# says what it waited for and returns 1, so a check goes on with `|| fail "what went wrong"`.
wait_until() {
  local start=$SECONDS
  until "$@"; do
    if [ $((SECONDS - start)) -ge "$e2e_timeout" ]; then
      echo "timed out after $e2e_timeout s waiting for: $*" >&2
      return 1
    fi
    sleep 0.1
  done
}

# at_least N command...: the number the command prints is at least N.
at_least() { local want=$1; shift; [ "$("$@")" -ge "$want" ]; }

# The colour at a point of the screen as #RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | head -1; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
pixel_is_not() { [ "$(pixel "$1" "$2")" != "$3" ]; }

# A fingerprint of what a screen area (WxH+X+Y) shows.
screen_print() { import -window root -crop "$1" +repage rgb:- 2>/dev/null | md5sum | cut -c1-32; }
screen_differs() { [ "$(screen_print "$1")" != "$2" ]; }

# Waits until a screen area (WxH+X+Y) looks the same in two grabs in a row, that is until
# whatever moves there (an animation, a repaint after a change) has come to rest. Up to $2 pixels
# (200 by default) may differ: a playing track's bars in the pill never stop moving.
wait_settled() {
  local area=$1 most=${2:-200} start=$SECONDS n
  import -window root -crop "$area" +repage "$work/settle-a.png"
  while :; do
    sleep 0.1
    import -window root -crop "$area" +repage "$work/settle-b.png"
    n=$({ compare -metric AE -fuzz 8% "$work/settle-a.png" "$work/settle-b.png" null: 2>&1 || true; } |
      awk '{ printf "%d", $1 }')
    [ "${n:-$most}" -lt "$most" ] && return 0
    mv "$work/settle-b.png" "$work/settle-a.png"
    if [ $((SECONDS - start)) -ge "$e2e_timeout" ]; then
      echo "timed out after $e2e_timeout s waiting for $area to settle ($n pixels still moving)" >&2
      return 1
    fi
  done
}

# wait_changed AREA PRINT: waits until the area shows something else than PRINT (taken with
# screen_print before an action), then until it has settled.
wait_changed() { wait_until screen_differs "$1" "$2" && wait_settled "$1"; }

# The island window: whether it is mapped, and its place and size as "x y w h".
island_viewable() { xwininfo -name 'Norv Island — Norv' 2>/dev/null | grep -q 'IsViewable'; }
island_geometry() {
  xwininfo -name 'Norv Island — Norv' 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2}
    /Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y, w, h}'
}
# The island's phase after the last "Island phase <old> → <new>" line of norv's log (idle
# before the first).
island_phase() {
  local last
  last=$(grep -a -o 'Island phase .* → [a-zA-Z]*' "$work/norv.log" 2>/dev/null | tail -1 || true)
  last=${last##* }
  echo "${last:-idle}"
}
# The island is not open for the pointer: no peek, no expanded panel, no nook in use.
island_closed() { case "$(island_phase)" in hover | expanded | interactive) return 1 ;; esac; }
# The screen area the island draws in, open or not.
island_area=760x420+340+0
# Moves the pointer to a point away from the island and waits until the island has closed and
# come to rest.
park_pointer() { # park_pointer x y
  xdotool mousemove "$1" "$2"
  wait_until island_closed || fail "the island stayed open (phase $(island_phase))"
  wait_settled "$island_area" || fail "the island did not come to rest"
}

# No window named exactly "Norv" is mapped.
main_window_hidden() { [ -z "$(xdotool search --onlyvisible --name '^Norv$' 2>/dev/null)" ]; }
# A window with this exact name exists.
window_named() { xdotool search --name "^$1\$" >/dev/null 2>&1; }

# The server for display $1 listens, or has given up.
xvfb_started() { [ -e "/tmp/.X11-unix/X$1" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; }

# Starts a private Xvfb on a free display and exports DISPLAY. -noreset keeps the server up (and
# accepting connections) when its last client leaves between two steps.
start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1440x900x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until xvfb_started "$n" || true
    [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
  done
  fail "could not start Xvfb"
}

# Waits until a file contains a line matching a pattern.
wait_for_line() {
  local file=$1 pattern=$2
  wait_until grep -qs -- "$pattern" "$file" && return 0
  echo "--- $file ---" >&2; cat "$file" >&2 || true
  fail "timed out waiting for '$pattern'"
}

# A private session bus for norv and the check's fakes; exports DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
  dbus-daemon --session --nofork --print-address=1 >"$work/bus.address" 2>/dev/null &
  pids+=($!)
  wait_until test -s "$work/bus.address" || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

# Starts norv (its pid in $norv, its stderr in $work/norv.log), waits until the island is shown
# and the launch is over, then unmaps the main window so only the island is on screen, and waits
# until the island's area of the screen has settled.
norv=""
start_norv() {
  : >"$work/norv.log"
  "$norv_bin" 2>"$work/norv.log" &
  norv=$!
  pids+=($norv)
  wait_for_line "$work/norv.log" "Dynamic Island shown on"
  wait_for_line "$work/norv.log" "Launch finished"
  for w in $(xdotool search --name '^Norv$' || true); do xdotool windowunmap "$w" 2>/dev/null || true; done
  wait_until main_window_hidden || fail "the main window stayed on screen"
  wait_settled "$island_area" || fail "the island did not settle after the start"
}
stop_norv() {
  kill "$norv"
  wait "$norv" 2>/dev/null || true
}
