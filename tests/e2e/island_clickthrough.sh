#!/usr/bin/env bash
# The island window under Xvfb, over a helper window (xev) that records every click it gets:
# with a compositor (xcompmgr) the input shape takes clicks 2 points beside the pill and lets one
# 20 points away through; without one the window is cut to the chrome (the pixel beside it is the
# helper's white, not black). Hovering peeks after the delay, and the two island shortcuts toggle
# the island and its expansion. A click on the island leaves the keyboard focus where it was.
# ISLAND_SCREENSHOT_DIR=<dir> also saves island-idle.png and
# island-expanded.png there.
source "$(dirname "$0")/lib.bash"
for tool in xev xcompmgr xdotool import sqlite3; do
  command -v "$tool" >/dev/null || { echo "island_clickthrough: skipped ($tool missing)"; exit 0; }
done
start_xvfb

mkdir -p "$NORV_CONFIG_HOME/norv"
sqlite3 "$NORV_CONFIG_HOME/norv/preferences.sqlite3" \
  "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;
   INSERT INTO preferences VALUES ('island.enabled', 'bool', 1);"

# The helper lies beneath everything: it is mapped first.
xev -geometry 1440x900+0+0 >"$work/xev.log" 2>&1 &
pids+=($!)
wait_until window_named 'Event Tester' || fail "the helper window did not appear"

"$norv_bin" 2>"$work/norv.log" &
norv=$!
pids+=($norv)
wait_for_line "$work/norv.log" "Dynamic Island shown on"
wait_for_line "$work/norv.log" "Launch finished"
# The main window would lie between the island and the helper.
for w in $(xdotool search --name '^Norv$'); do xdotool windowunmap "$w" 2>/dev/null || true; done
wait_until main_window_hidden || fail "the main window stayed on screen"

helper_clicks() { grep -a -c 'ButtonPress' "$work/xev.log" || true; }
phases() { grep -a -c "Island phase $1" "$work/norv.log" || true; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
park() { park_pointer 100 700; }

# Default island on a screen without a notch: a 280 x 56 panel at x 580, the 240 x 32 pill at
# x 600..840 from y 2; the hit area reaches 10 points beyond the pill.
geometry=$(island_geometry)
[ "$geometry" = "580 2 280 56" ] || fail "island at '$geometry', expected '580 2 280 56'"

# --- Without a compositor: the bounding shape follows the chrome.
wait_until pixel_is_not 720 18 "#FFFFFF" || fail "the pill is not drawn"
[ "$(pixel 598 18)" = "#FFFFFF" ] || fail "beside the pill without a compositor: $(pixel 598 18), not the helper's white"
park
before=$(helper_clicks)
click_at 580 18
wait_until at_least $((before + 1)) helper_clicks || fail "a click 20 points away did not reach the helper"
# The island never takes the keyboard focus from the window that has it.
helper=$(xdotool search --name '^Event Tester$' | head -1)
xdotool windowfocus --sync "$helper"
click_at 720 18
wait_until at_least 1 phases "idle → expanded" || fail "a click on the pill did not expand the island"
[ "$(helper_clicks)" -eq $((before + 1)) ] || fail "a click on the pill reached the helper"
[ "$(xdotool getwindowfocus)" = "$helper" ] || fail "a click on the island took the keyboard focus"
wait_until pixel_is_not 720 200 "#FFFFFF" || fail "the expanded island is not drawn"
xdotool key super+alt+e
wait_until at_least 1 phases "expanded → idle" || fail "toggleIslandExpanded did not collapse the island"
park

# --- With a compositor: the input shape keeps the hit margin, drawing is not cut.
xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)
# Norv sees the compositor and lifts the window's bounding shape.
island_unshaped() { xwininfo -shape -name 'Norv Island — Norv' | grep -q 'No window shape defined'; }
wait_until island_unshaped || fail "the island kept its bounding shape under a compositor"
wait_settled "$island_area"
[ "$(pixel 598 18)" = "#FFFFFF" ] || fail "beside the pill with a compositor: $(pixel 598 18)"
[ -n "${ISLAND_SCREENSHOT_DIR:-}" ] && import -window root -crop 520x120+460+0 "$ISLAND_SCREENSHOT_DIR/island-idle.png"
before=$(helper_clicks)
click_at 598 18
wait_until at_least 2 phases "idle → expanded" || fail "a click 2 points beside the pill did not reach the island"
[ "$(helper_clicks)" -eq "$before" ] || fail "a click 2 points beside the pill reached the helper"
if [ -n "${ISLAND_SCREENSHOT_DIR:-}" ]; then
  wait_settled "$island_area"
  import -window root -crop 760x420+340+0 "$ISLAND_SCREENSHOT_DIR/island-expanded.png"
fi
xdotool key super+alt+e
wait_until at_least 2 phases "expanded → idle" || fail "toggleIslandExpanded did not collapse the island"
park
before=$(helper_clicks)
click_at 580 18
wait_until at_least $((before + 1)) helper_clicks || fail "a click 20 points away did not reach the helper"
park

# --- Hover peeks after the 0.18 s delay and closes when the pointer leaves.
xdotool mousemove 720 18
wait_until at_least 1 phases "idle → hover" || fail "hovering the pill did not peek"
park
wait_until at_least 1 phases "hover → idle" || fail "leaving the peek did not close it"

# --- toggleDynamicIsland switches the island off and on again.
island_hidden() { ! island_viewable; }
xdotool key super+alt+i
wait_until island_hidden || fail "toggleDynamicIsland did not hide the island"
xdotool key super+alt+i
wait_until at_least 2 grep -a -c "Dynamic Island shown on" "$work/norv.log" || fail "toggleDynamicIsland did not bring the island back"
kill -0 "$norv" || fail "norv died"
echo "island_clickthrough: ok"
