#!/usr/bin/env bash
# Global shortcuts under Xvfb: Norv grabs its keys on the root window; Super+Alt+N hides and
# shows the main window; a combination another X client already holds leaves only that action
# without a hot key; while recording, Norv's own combinations reach the recorder instead of
# their actions; a binding recorded in the settings screen works at once.
source "$(dirname "$0")/lib.bash"
data="$(cd "$(dirname "$0")/../data/shortcuts" && pwd)"
start_xvfb

# Another program holds Super+Alt+I (toggleDynamicIsland's default): Mod4 (64) + Mod1 (8).
/usr/bin/python3 "$data/hold_grab.py" i 72 >"$work/holder.out" 2>&1 &
holder=$!
wait_for_line "$work/holder.out" "held"

"$norv_bin" 2>"$work/norv.log" &
norv=$!
stop() { kill -TERM "$norv" "$holder" 2>/dev/null || true; wait "$norv" 2>/dev/null || true; }
trap 'stop; cleanup' EXIT
wait_for_line "$work/norv.log" "Global shortcuts: X11 key grabs"
wait_for_line "$work/norv.log" "Launch finished"

visible_windows() { xdotool search --onlyvisible --name '^Norv$' 2>/dev/null | wc -l; }
visible_is() { if [ "$1" = 1 ]; then [ "$(visible_windows)" -gt 0 ]; else [ "$(visible_windows)" -eq 0 ]; fi; }
wait_visible() { # wait_visible 0|1
  wait_until visible_is "$1" || fail "main window visible=$1 expected, found $(visible_windows) visible"
}
count() { grep -c -- "$1" "$work/norv.log" || true; }

wait_visible 1
xdotool key super+alt+n
wait_for_line "$work/norv.log" "Shortcut toggleApp"
wait_visible 0
xdotool key super+alt+n
wait_until at_least 2 count 'Shortcut toggleApp' || fail "second Super+Alt+N did not reach Norv"
wait_visible 1

# The held combination never reaches Norv; the others still do.
xdotool key super+alt+i
xdotool key super+alt+e
wait_for_line "$work/norv.log" "Shortcut toggleIslandExpanded"
[ "$(count 'Shortcut toggleDynamicIsland')" -eq 0 ] || fail "a combination held elsewhere reached Norv"
kill -0 "$norv" || fail "norv died"

# Record Super+Shift+Y for toggleApp in the settings screen: the sidebar has the focus at start;
# End selects its last destination (settings), and the "Change" button of the first shortcut row
# is the 19th control after the sidebar in focus order (the edge picker is the 18th).
window=$(xdotool search --onlyvisible --name '^Norv$' | head -1 || true)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
main_area="${WIDTH}x${HEIGHT}+$X+$Y"
# Presses keys in the main window and waits until what it shows has changed and come to rest.
keys_and_wait() { # keys_and_wait <what> <key>...
  local what=$1 before
  shift
  before=$(screen_print "$main_area")
  xdotool key "$@"
  wait_changed "$main_area" "$before" || fail "$what changed nothing in the main window"
}
keys_and_wait "End (the settings screen)" End
for _ in $(seq 1 19); do xdotool key Tab; done
# Recording starts (the row says so) and Norv lets go of its grabs.
keys_and_wait "Change" space
# openSystemMonitor's combination is reported as a conflict, not performed: Norv holds no grab
# while recording. Keys are handled in order, so once the recorded one fires below, this one
# has been handled too.
xdotool key super+alt+m
# The row shows the recorded combination once it is stored and grabbed again.
keys_and_wait "Super+Shift+Y while recording" super+shift+y
xdotool key super+shift+y
wait_until at_least 3 count 'Shortcut toggleApp' || fail "the recorded Super+Shift+Y did not take effect"
[ "$(count 'Shortcut openSystemMonitor')" -eq 0 ] || fail "a combination pressed while recording reached its action"

stop
echo "shortcuts_hotkeys: ok"
