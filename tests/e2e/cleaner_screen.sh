#!/usr/bin/env bash
# The cleaner screen on the real program under Xvfb, in English, on a private home: the scan
# shortcut (Super+Ctrl+C) opens the screen and scans; "Clean selected" asks first, and the
# confirmed clean deletes the selected categories' files only (the unselected installer package
# and the documents stay), is recorded in the history and said on the screen; a second clean
# has nothing to do (the button is disabled, no dialog opens, the history keeps the first
# clean); a new scan finds only what was left. Controls are reached by their place in the
# 1180 x 760 main window at the top left of the screen (no window manager); the confirmation is
# answered from the keyboard (its default button is Cancel, so Shift+Tab reaches Delete).
# CLEANER_SCREENSHOT_DIR=<dir> also saves cleaner-e2e-{scanned,confirm,cleaned}.png.
source "$(dirname "$0")/lib.bash"
for tool in xdotool xwininfo import sqlite3; do
  command -v "$tool" >/dev/null || { echo "cleaner_screen: skipped ($tool missing)"; exit 0; }
done
start_xvfb

export HOME="$work/home" TMPDIR="$work/tmp"
unset XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME/.cache/thumbnails" "$HOME/.local/state/app/log" "$HOME/Documents" "$TMPDIR"
for i in 1 2 3; do head -c 4000 /dev/zero >"$HOME/.cache/thumbnails/t$i.png"; done
head -c 1000 /dev/zero >"$HOME/.local/state/app/log/old.log"
touch -d "20 days ago" "$HOME/.local/state/app/log/old.log"
head -c 2000 /dev/zero >"$TMPDIR/session.tmp"
head -c 7000 /dev/zero >"$TMPDIR/tool.deb" # installer leftovers are not selected by default
printf 'keep me' >"$HOME/Documents/report.txt"

mkdir -p "$NORV_CONFIG_HOME/norv"
store="$NORV_CONFIG_HOME/norv/preferences.sqlite3"
sqlite3 "$store" \
  "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;
   INSERT INTO preferences VALUES ('app.language', 'string', 'en');
   INSERT INTO preferences VALUES ('cleaner.tempMinAgeHours', 'int', 0);"
history_field() { # history_field NAME: one field of the stored cleaner history, or "none"
  /usr/bin/python3 - "$store" "$1" <<'PY'
import json, sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("SELECT value FROM preferences WHERE key = 'cleaner.history'").fetchone()
value = row[0] if row else None
if isinstance(value, bytes):
    value = value.decode()
print(json.loads(value).get(sys.argv[2], "none") if value else "none")
PY
}
wait_history() { # wait_history FIELD NOT-THIS-VALUE
  for _ in $(seq 1 100); do
    [ "$(history_field "$1")" != "$2" ] && return 0
    sleep 0.1
  done
  fail "the history's $1 stayed $2"
}

"$norv_bin" 2>"$work/norv.log" &
norv=$!
trap 'kill $norv 2>/dev/null || true; wait $norv 2>/dev/null || true; cleanup' EXIT
wait_for_line "$work/norv.log" "Global shortcuts: X11 key grabs"
wait_for_line "$work/norv.log" "Launch finished"
sleep 1

main_id=$(xwininfo -root -tree | awk '/"Norv": \("norv" "norv"\)/{print $1; exit}')
[ -n "$main_id" ] || fail "no main window"
read -r wx wy ww wh < <(xwininfo -id "$main_id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
[ "$ww" -eq 1180 ] && [ "$wh" -eq 760 ] || fail "main window is ${ww}x${wh}, the coordinates below assume 1180x760"
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep "${3:-0.6}"; }
park() { xdotool mousemove 1300 850; sleep 0.3; }
shot() { [ -n "${CLEANER_SCREENSHOT_DIR:-}" ] && import -window root -crop "${ww}x${wh}+$wx+$wy" "$CLEANER_SCREENSHOT_DIR/$1"; return 0; }
# Once a scan has results, the header holds the figures and then the buttons.
clean_button() { click 440 152 1; }
scan_button() { click 313 152 1; }
dialog() { xdotool search --onlyvisible --name '^Delete files' 2>/dev/null | head -1; }
# Keys go to the window under the pointer when no window manager gives the focus.
to_dialog() {
  local x y
  read -r x y < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
  xdotool mousemove $((x + 10)) $((y + 10))
  xdotool windowfocus "$1" 2>/dev/null || true
  sleep 0.2
}

# --- The shortcut opens the screen and scans.
xdotool key super+ctrl+c
wait_for_line "$work/norv.log" "Scan started by shortcut"
wait_history lastScanDate none
found=$(history_field lastScanFoundBytes)
[ "$found" -eq 22000 ] || fail "the scan found $found bytes, expected 22000 (caches, log, temp file, package)"
sleep 0.5
park
shot cleaner-e2e-scanned.png

# --- Clean selected asks, names what it deletes, and deletes only that.
clean_button
for _ in $(seq 1 30); do [ -n "$(dialog)" ] && break; sleep 0.1; done
box=$(dialog)
[ -n "$box" ] || fail "Clean selected opened no confirmation"
shot cleaner-e2e-confirm.png
to_dialog "$box"
xdotool key Escape
sleep 0.5
[ -z "$(dialog)" ] || fail "Escape did not close the confirmation"
[ -f "$HOME/.cache/thumbnails/t1.png" ] || fail "a cancelled confirmation deleted a file"
[ "$(history_field lastCleanDate)" = none ] || fail "a cancelled confirmation recorded a clean"

clean_button
box=$(dialog)
[ -n "$box" ] || fail "Clean selected opened no confirmation the second time"
to_dialog "$box"
xdotool key shift+Tab
sleep 0.2
xdotool key space
wait_history lastCleanDate none
freed=$(history_field lastFreedBytes)
[ "$freed" -eq 15000 ] || fail "the clean freed $freed bytes, expected 15000"
for f in "$HOME/.cache/thumbnails/t1.png" "$HOME/.local/state/app/log/old.log" "$TMPDIR/session.tmp"; do
  [ -e "$f" ] && fail "$f was not deleted"
done
[ -f "$TMPDIR/tool.deb" ] || fail "the unselected installer package was deleted"
[ "$(cat "$HOME/Documents/report.txt")" = "keep me" ] || fail "a document changed"
sleep 0.5
park
shot cleaner-e2e-cleaned.png

# --- A second clean has nothing to do.
clean_button
sleep 0.3
[ -z "$(dialog)" ] || fail "a clean with nothing selected asked for confirmation"
first_clean=$(history_field lastCleanDate)
scan_button
wait_history lastScanFoundBytes "$found"
[ "$(history_field lastScanFoundBytes)" -eq 7000 ] || fail "the new scan found $(history_field lastScanFoundBytes) bytes, expected only the package's 7000"
clean_button
sleep 0.3
[ -z "$(dialog)" ] || fail "the second clean asked to delete although nothing is selected"
[ "$(history_field lastCleanDate)" = "$first_clean" ] || fail "a second clean was recorded"
[ -f "$TMPDIR/tool.deb" ] || fail "the installer package went away"
echo "cleaner_screen: ok"
