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
for _ in $(seq 1 50); do xdotool search --name '^Event Tester$' >/dev/null 2>&1 && break; sleep 0.1; done

"$norv_bin" 2>"$work/norv.log" &
norv=$!
pids+=($norv)
wait_for_line "$work/norv.log" "Dynamic Island shown on"
wait_for_line "$work/norv.log" "Launch finished"
# The main window would lie between the island and the helper.
for w in $(xdotool search --name '^Norv$'); do xdotool windowunmap "$w" 2>/dev/null || true; done
sleep 0.3

# The colour at a point of the screen as #RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | head -1; }
helper_clicks() { grep -a -c 'ButtonPress' "$work/xev.log" || true; }
phases() { grep -a -c "Island phase $1" "$work/norv.log" || true; }
wait_count() { # wait_count <command...> <count>
  local want=${*: -1}
  for _ in $(seq 1 40); do [ "$("${@:1:$#-1}")" -ge "$want" ] && return 0; sleep 0.1; done
  return 1
}
click_at() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
park() { xdotool mousemove 100 700; sleep 0.4; }

# Default island on a screen without a notch: a 280 x 56 panel at x 580, the 240 x 32 pill at
# x 600..840 from y 2; the hit area reaches 10 points beyond the pill.
geometry=$(xwininfo -name 'Norv Island — Norv' 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} /Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y, w, h}')
[ "$geometry" = "580 2 280 56" ] || fail "island at '$geometry', expected '580 2 280 56'"

# --- Without a compositor: the bounding shape follows the chrome.
[ "$(pixel 598 18)" = "#FFFFFF" ] || fail "beside the pill without a compositor: $(pixel 598 18), not the helper's white"
[ "$(pixel 720 18)" != "#FFFFFF" ] || fail "the pill is not drawn"
park
before=$(helper_clicks)
click_at 580 18
wait_count helper_clicks $((before + 1)) || fail "a click 20 points away did not reach the helper"
# The island never takes the keyboard focus from the window that has it.
helper=$(xdotool search --name '^Event Tester$' | head -1)
xdotool windowfocus --sync "$helper"
click_at 720 18
wait_count phases "idle → expanded" 1 || fail "a click on the pill did not expand the island"
[ "$(helper_clicks)" -eq $((before + 1)) ] || fail "a click on the pill reached the helper"
[ "$(xdotool getwindowfocus)" = "$helper" ] || fail "a click on the island took the keyboard focus"
[ "$(pixel 720 200)" != "#FFFFFF" ] || fail "the expanded island is not drawn"
xdotool key super+alt+e
wait_count phases "expanded → idle" 1 || fail "toggleIslandExpanded did not collapse the island"
park

# --- With a compositor: the input shape keeps the hit margin, drawing is not cut.
xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)
sleep 1
[ "$(pixel 598 18)" = "#FFFFFF" ] || fail "beside the pill with a compositor: $(pixel 598 18)"
[ -n "${ISLAND_SCREENSHOT_DIR:-}" ] && import -window root -crop 520x120+460+0 "$ISLAND_SCREENSHOT_DIR/island-idle.png"
before=$(helper_clicks)
click_at 598 18
wait_count phases "idle → expanded" 2 || fail "a click 2 points beside the pill did not reach the island"
[ "$(helper_clicks)" -eq "$before" ] || fail "a click 2 points beside the pill reached the helper"
sleep 0.8
[ -n "${ISLAND_SCREENSHOT_DIR:-}" ] && import -window root -crop 760x420+340+0 "$ISLAND_SCREENSHOT_DIR/island-expanded.png"
xdotool key super+alt+e
wait_count phases "expanded → idle" 2 || fail "toggleIslandExpanded did not collapse the island"
park
before=$(helper_clicks)
click_at 580 18
wait_count helper_clicks $((before + 1)) || fail "a click 20 points away did not reach the helper"
park

# --- Hover peeks after the 0.18 s delay and closes when the pointer leaves.
xdotool mousemove 720 18
wait_count phases "idle → hover" 1 || fail "hovering the pill did not peek"
park
wait_count phases "hover → idle" 1 || fail "leaving the peek did not close it"

# --- toggleDynamicIsland switches the island off and on again.
xdotool key super+alt+i
for _ in $(seq 1 40); do xwininfo -name 'Norv Island — Norv' 2>/dev/null | grep -q 'IsViewable' || break; sleep 0.1; done
xwininfo -name 'Norv Island — Norv' 2>/dev/null | grep -q 'IsViewable' && fail "toggleDynamicIsland did not hide the island"
xdotool key super+alt+i
wait_count grep -a -c "Dynamic Island shown on" "$work/norv.log" 2 || fail "toggleDynamicIsland did not bring the island back"
kill -0 "$norv" || fail "norv died"
echo "island_clickthrough: ok"
