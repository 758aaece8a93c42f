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

island='Norv Island — Norv'
main_id() { xwininfo -root -tree | awk '/"Norv": \("norv" "norv"\)/{print $1; exit}'; }
main_mapped() { xwininfo -id "$(main_id)" 2>/dev/null | grep -q 'IsViewable'; }
wait_until main_mapped || fail "no main window"
main_geometry=$(xwininfo -id "$(main_id)" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
read -r wx wy ww wh <<<"$main_geometry"
[ "$ww" -eq 1180 ] && [ "$wh" -eq 760 ] || fail "main window is ${ww}x${wh}, the coordinates below assume 1180x760"
main_area="${ww}x${wh}+$wx+$wy"
wait_settled "$main_area" || fail "the main window did not settle after the start"

# A click that changes what the main window shows; returns once the change has come to rest.
click() { # click <x> <y> [what]
  local before
  before=$(screen_print "$main_area")
  xdotool mousemove $((wx + $1)) $((wy + $2)) click 1
  wait_changed "$main_area" "$before" || fail "clicking ${3:-at $1,$2} changed nothing"
}
park() { xdotool mousemove 1300 850; wait_settled "$main_area"; }
island_hidden() { ! island_viewable; }
wait_island() { # wait_island shown|hidden
  if [ "$1" = shown ]; then wait_until island_viewable; else wait_until island_hidden; fi
}
shot() { [ -n "${ISLAND_SETTINGS_SCREENSHOT_DIR:-}" ] && import -window root -crop "$main_area" "$ISLAND_SETTINGS_SCREENSHOT_DIR/$1"; return 0; }

# Sidebar rows and the overview's island switch.
overview_row() { click 120 65 "the overview row"; }
island_row() { click 120 201 "the island row"; }
# At 1180 px the overview's cards stand in one column: its modules card is reached at the bottom
# of the page.
overview_to_bottom() {
  xdotool mousemove $((wx + 700)) $((wy + 400))
  for _ in $(seq 1 15); do xdotool click 5; done
  wait_settled "$main_area"
}
overview_island_switch() { click 1024 698 "the overview's island switch"; }

# --- The settings screen and its preview, island off.
island_viewable && fail "the island is shown although it is off"
island_row
park
preview_blank=$(pixel 960 400)
shot island-settings-idle.png
click 418 507 'the "Hover" chip'
park
[ "$(pixel 960 400)" != "$preview_blank" ] || fail "the preview did not grow into the hover mode"
shot island-settings-hover.png
click 927 657 'the "Notification" chip' # the canvas grew by 150
park
shot island-settings-notification.png

# --- The overview's switch shows and hides the island window.
overview_row
overview_to_bottom
overview_island_switch
wait_island shown || fail "switching the island on in the overview did not show the island"
overview_island_switch
wait_island hidden || fail "switching the island off in the overview did not hide the island"
overview_island_switch
wait_island shown || fail "switching the island on again did not show the island"

# --- Live apply: the corner radius reaches the running island.
island_row
# Scroll the page to its end with the scroll bar (a wheel over the page would move sliders).
before=$(screen_print "$main_area")
xdotool mousemove $((wx + 1148)) $((wy + 100)) mousedown 1 mousemove $((wx + 1148)) $((wy + 400)) \
  mousemove $((wx + 1148)) $((wy + 900)) mouseup 1
wait_changed "$main_area" "$before" || fail "the settings page did not scroll"
# Focus the corner-radius slider (its handle, at the default 20). Norv handles the keys below
# after this click, in order, so nothing needs to show first.
xdotool mousemove $((wx + 628)) $((wy + 435)) click 1
xdotool mousemove 720 18 click 1 # expand the island: a rounded card, not a capsule
wait_until at_least 1 grep -a -c "Island phase .* → expanded" "$work/norv.log" ||
  fail "the island did not expand"
park
wait_settled "$island_area" || fail "the expanded island did not come to rest"
geometry=$(island_geometry)
read -r ix iy iw _ <<<"$geometry"
[ "$iw" -gt 400 ] || fail "the island did not expand (width $iw)"
# The card is 20 points in from the window's sides; probe 6 points into its top-left corner.
px=$((ix + 20 + 6)); py=$((iy + 6))
# Radius 12: the corner covers the probe, as it does at 20; the slider's handle moves.
before=$(screen_print "$main_area")
xdotool key Home
wait_changed "$main_area" "$before" || fail "Home did not move the corner-radius slider"
wait_settled "$island_area"
small=$(pixel "$px" "$py")
xdotool key End # radius 32: the probe lies outside the rounded corner
wait_until pixel_is_not "$px" "$py" "$small" ||
  fail "the corner radius did not change the running island ($small)"
wait_settled "$island_area"
large=$(pixel "$px" "$py")
inside=$(pixel $((ix + iw - 20 - 40)) $((iy + 30))) # empty chrome right of the clock
[ "$small" = "$inside" ] || fail "with radius 12 the probe shows $small, not the card's $inside"
kill -0 "$norv" || fail "norv died"
echo "island_settings: ok"
