#!/usr/bin/env bash
# The island settings screen and the overview's island switch on real windows under Xvfb, in
# English with default settings: the preview follows its mode chips; the overview's switch shows
# and hides the island window; with live apply on, the corner-radius slider reshapes the running
# (expanded) island, probed at a pixel inside its top-left corner. Controls are reached by their
# place in the 1180 x 760 main window at the top left of the screen (no window manager).
# ISLAND_SETTINGS_SCREENSHOT_DIR=<dir> also saves island-settings-{idle,hover,notification}.png.
source "$(dirname "$0")/lib.bash"
for tool in xdotool xwininfo import sqlite3; do
  command -v "$tool" >/dev/null || { echo "island_settings: skipped ($tool missing)"; exit 0; }
done
start_xvfb

mkdir -p "$NORV_CONFIG_HOME/norv"
sqlite3 "$NORV_CONFIG_HOME/norv/preferences.sqlite3" \
  "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;
   INSERT INTO preferences VALUES ('app.language', 'string', 'en');"

"$norv_bin" 2>"$work/norv.log" &
norv=$!
trap 'kill $norv 2>/dev/null || true; wait $norv 2>/dev/null || true; cleanup' EXIT
wait_for_line "$work/norv.log" "Launch finished"
# The overview reads the machine summary on a worker: let its header settle before clicking.
sleep 1.5

island='Norv Island — Norv'
main_id=$(xwininfo -root -tree | awk '/"Norv": \("norv" "norv"\)/{print $1; exit}')
[ -n "$main_id" ] || fail "no main window"
main_geometry=$(xwininfo -id "$main_id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
read -r wx wy ww wh <<<"$main_geometry"
[ "$ww" -eq 1180 ] && [ "$wh" -eq 760 ] || fail "main window is ${ww}x${wh}, the coordinates below assume 1180x760"

pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | head -1; }
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep "${3:-0.6}"; }
park() { xdotool mousemove 1300 850; sleep 0.3; }
island_viewable() { xwininfo -name "$island" 2>/dev/null | grep -q 'IsViewable'; }
wait_island() { # wait_island shown|hidden
  for _ in $(seq 1 50); do
    if island_viewable; then [ "$1" = shown ] && return 0; else [ "$1" = hidden ] && return 0; fi
    sleep 0.1
  done
  return 1
}
shot() { [ -n "${ISLAND_SETTINGS_SCREENSHOT_DIR:-}" ] && import -window root -crop "${ww}x${wh}+$wx+$wy" "$ISLAND_SETTINGS_SCREENSHOT_DIR/$1"; return 0; }

# Sidebar rows and the overview's island switch.
overview_row() { click 120 65 1; }
island_row() { click 120 201 1; }
overview_island_switch() { click 1038 633 1; }

# --- The settings screen and its preview, island off.
island_viewable && fail "the island is shown although it is off"
island_row
park
preview_blank=$(pixel 960 400)
shot island-settings-idle.png
click 418 507 1.2 # the "Hover" chip
park
[ "$(pixel 960 400)" != "$preview_blank" ] || fail "the preview did not grow into the hover mode"
shot island-settings-hover.png
click 927 657 1.2 # the "Notification" chip (the canvas grew by 150)
park
shot island-settings-notification.png

# --- The overview's switch shows and hides the island window.
overview_row
overview_island_switch
wait_island shown || fail "switching the island on in the overview did not show the island"
overview_island_switch
wait_island hidden || fail "switching the island off in the overview did not hide the island"
overview_island_switch
wait_island shown || fail "switching the island on again did not show the island"

# --- Live apply: the corner radius reaches the running island.
island_row
# Scroll the page to its end with the scroll bar (a wheel over the page would move sliders).
xdotool mousemove $((wx + 1148)) $((wy + 100)) mousedown 1 mousemove $((wx + 1148)) $((wy + 400)) \
  mousemove $((wx + 1148)) $((wy + 900)) mouseup 1
sleep 0.5
click 628 435 0.3 # focus the corner-radius slider (its handle, at the default 20)
xdotool mousemove 720 18 click 1 # expand the island: a rounded card, not a capsule
sleep 1
geometry=$(xwininfo -name "$island" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} END{print x, y, w}')
read -r ix iy iw <<<"$geometry"
[ "$iw" -gt 400 ] || fail "the island did not expand (width $iw)"
# The card is 20 points in from the window's sides; probe 6 points into its top-left corner.
px=$((ix + 20 + 6)); py=$((iy + 6))
park
xdotool key Home # radius 12: the corner covers the probe
sleep 1
small=$(pixel "$px" "$py")
xdotool key End # radius 32: the probe lies outside the rounded corner
sleep 1
large=$(pixel "$px" "$py")
[ "$small" != "$large" ] || fail "the corner radius did not change the running island ($small)"
inside=$(pixel $((ix + iw - 20 - 40)) $((iy + 30))) # empty chrome right of the clock
[ "$small" = "$inside" ] || fail "with radius 12 the probe shows $small, not the card's $inside"
kill -0 "$norv" || fail "norv died"
echo "island_settings: ok"
