#!/usr/bin/env bash
# The monitor side panel under Xvfb: enabled in the settings, it appears at launch 8 points from
# the chosen edge and 20 from the top and bottom of the screen, drawn (a screenshot's pixels
# inside it differ from the bare root window beside it); with the left edge it moves there.
# NORV_E2E_SCREENSHOT=path keeps a picture of the panel with live figures.
source "$(dirname "$0")/lib.bash"
start_xvfb
out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
bus_pid=$(sed -n 2p <<<"$out")
norv=""
stop() {
  [ -n "$norv" ] && { kill -TERM "$norv" 2>/dev/null || true; wait "$norv" 2>/dev/null || true; }
  norv=""
}
trap 'stop; kill "$bus_pid" 2>/dev/null || true; cleanup' EXIT

store="$NORV_CONFIG_HOME/norv/preferences.sqlite3"
mkdir -p "$(dirname "$store")"
configure() { # configure left|right
  /usr/bin/python3 - "$store" "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID")
db.executemany("INSERT OR REPLACE INTO preferences VALUES (?, ?, ?)",
               [("sidebar.monitor.enabled", "bool", 1), ("sidebar.monitor.edge", "string", sys.argv[2])])
db.commit()
PY
}

pixel() { convert "$work/shot.png" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" -crop "1x1+$1+$2" info:; }

# Runs Norv, waits for the panel, hides the main window (it may overlap the panel: nothing
# stacks windows without a window manager), waits until the panel is drawn and takes a
# screenshot.
panel_visible() { xdotool search --onlyvisible --name '^Norv Monitor$' >/dev/null 2>&1; }
run_and_shoot() { # run_and_shoot edge
  configure "$1"
  "$norv_bin" 2>"$work/norv-$1.log" &
  norv=$!
  wait_for_line "$work/norv-$1.log" "Launch finished"
  wait_for_line "$work/norv-$1.log" "Monitor side panel created"
  wait_until panel_visible || fail "no visible side panel window ($1)"
  panel=$(xdotool search --onlyvisible --name '^Norv Monitor$' | head -1)
  for w in $(xdotool search --onlyvisible --name '^Norv$' 2>/dev/null); do xdotool windowunmap "$w"; done
  wait_until main_window_hidden || fail "the main window stayed on screen"
  eval "$(xdotool getwindowgeometry --shell "$panel")"
  # The first CPU figure needs a second sample, a second after the first: wait for it only
  # when the picture is kept.
  [ -n "${NORV_E2E_SCREENSHOT:-}" ] && sleep 2.5
  wait_settled "${WIDTH}x${HEIGHT}+$X+$Y" || fail "the side panel did not settle ($1)"
  import -window root "$work/shot.png"
}

run_and_shoot right
[ "$X" -eq $((1440 - 280 - 8)) ] && [ "$Y" -eq 20 ] && [ "$WIDTH" -eq 280 ] && [ "$HEIGHT" -eq 860 ] \
  || fail "right panel at $X,$Y ${WIDTH}x$HEIGHT, expected 1152,20 280x860"
# Pinned (the default): kept above, a dock, on every desktop and out of the taskbar and pager,
# and never given the keyboard focus.
props=$(xprop -id "$panel" _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_DESKTOP WM_HINTS)
grep -q '_NET_WM_DESKTOP(CARDINAL) = 4294967295' <<<"$props" || fail "not on every desktop: $props"
grep -q '_NET_WM_STATE_STICKY' <<<"$props" || fail "not sticky: $props"
grep -q '_NET_WM_STATE_SKIP_TASKBAR' <<<"$props" || fail "in the taskbar: $props"
grep -q '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DOCK' <<<"$props" || fail "not a dock: $props"
grep -q '_NET_WM_STATE_ABOVE' <<<"$props" || fail "not kept above: $props"
grep -q 'accepts input or input focus: False' <<<"$props" || fail "takes the focus: $props"
root=$(pixel 5 450)
[ "$(pixel 1300 450)" != "$root" ] || fail "nothing drawn inside the right panel"
[ "$(pixel 1436 450)" = "$root" ] || fail "the 8-point margin at the right edge is covered"
[ "$(pixel 1300 10)" = "$root" ] || fail "the 20-point margin at the top is covered"
if [ -n "${NORV_E2E_SCREENSHOT:-}" ]; then
  convert "$work/shot.png" -crop 312x900+1128+0 +repage "$NORV_E2E_SCREENSHOT"
fi
stop

run_and_shoot left
[ "$X" -eq 8 ] && [ "$Y" -eq 20 ] || fail "left panel at $X,$Y, expected 8,20"
root=$(pixel 1435 450)
[ "$(pixel 100 450)" != "$root" ] || fail "nothing drawn inside the left panel"
[ "$(pixel 3 450)" = "$root" ] || fail "the 8-point margin at the left edge is covered"
kill -0 "$norv" || fail "norv died"
echo "PASS"
