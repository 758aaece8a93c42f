#!/usr/bin/env bash
# The main window opens where the last run left it: size, position and sidebar row survive a
# quit (SIGTERM, as from the session) and a new start. No window manager: the window is placed
# exactly where it is asked to be.
source "$(dirname "$0")/lib.bash"
start_xvfb
mkdir -p "$NORV_CONFIG_HOME/norv"
sqlite3 "$NORV_CONFIG_HOME/norv/preferences.sqlite3" \
  "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;
   INSERT INTO preferences VALUES ('app.language', 'string', 'en');"

main_window() { xdotool search --onlyvisible --name '^Norv$' 2>/dev/null | head -1; }
main_window_shown() { [ -n "$(main_window)" ]; }
geometry_is() { # geometry_is X Y W H
  local g
  g=$(xdotool getwindowgeometry --shell "$(main_window)" 2>/dev/null) || return 1
  eval "$g"
  [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ] && [ "$WIDTH" -eq "$3" ] && [ "$HEIGHT" -eq "$4" ]
}
stored() { sqlite3 "$NORV_CONFIG_HOME/norv/preferences.sqlite3" "SELECT value FROM preferences WHERE key = '$1'"; }
stored_is() { [ "$(stored "$1")" = "$2" ]; }
run_norv() {
  : >"$work/norv.log"
  "$norv_bin" 2>"$work/norv.log" &
  norv=$!
  pids+=($norv)
  wait_for_line "$work/norv.log" "Launch finished"
  wait_until main_window_shown || fail "no main window"
}
quit_norv() {
  kill -TERM "$norv"
  wait "$norv" || fail "norv did not quit cleanly"
}

run_norv
window=$(main_window)
xdotool windowsize "$window" 900 600 windowmove "$window" 200 150
wait_until geometry_is 200 150 900 600 || fail "the window was not moved"
# The sidebar's Diagnostics row (sixth, 34 px apart below the header).
xdotool mousemove 300 387 click 1
wait_until stored_is window.main.destination diagnostics || fail "the row was not kept"
quit_norv

run_norv
wait_until geometry_is 200 150 900 600 || {
  xdotool getwindowgeometry "$(main_window)" >&2
  fail "the window did not come back where it was"
}
[ "$(stored window.main.destination)" = diagnostics ] || fail "the row changed"
quit_norv
echo "window_placement: ok"
