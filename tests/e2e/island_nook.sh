#!/usr/bin/env bash
# The nook of the running island under Xvfb with a compositor (xcompmgr), on a private session bus
# with a fake MPRIS player and a fake notification daemon:
# - glass asks for blur behind the chrome (_KDE_NET_WM_BLUR_BEHIND_REGION), and not without it;
# - hovering the island opens the nook; a click on a dock section selects it, and the section
#   survives a restart;
# - the music panel's play button reaches the player;
# - another application's notification shows its own text in the card.
# ISLAND_SCREENSHOT_DIR=<dir> also saves island-live-*.png there.
source "$(dirname "$0")/lib.bash"
for tool in xcompmgr xdotool xwininfo xprop import sqlite3 dbus-daemon convert; do
  command -v "$tool" >/dev/null || { echo "island_nook: skipped ($tool missing)"; exit 0; }
done
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "island_nook: skipped (python3-dbus)"; exit 0; }
fakes="$(cd "$(dirname "$0")/../data/island/data/fakes" && pwd)"
shots=${ISLAND_SCREENSHOT_DIR:-}
start_xvfb

db="$NORV_CONFIG_HOME/norv/preferences.sqlite3"
mkdir -p "$NORV_CONFIG_HOME/norv"
sqlite3 "$db" \
  "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;
   INSERT INTO preferences VALUES ('island.enabled', 'bool', 1);
   INSERT INTO preferences VALUES ('app.language', 'string', 'en');
   INSERT INTO preferences VALUES ('island.liquidGlass', 'bool', 1);
   INSERT INTO preferences VALUES ('island.event.notifications', 'bool', 1);"
pref() { sqlite3 "$db" "SELECT value FROM preferences WHERE key = '$1'"; }

start_session_bus

# The fakes run until their stdin (a pipe held open here) closes.
mkfifo "$work/hold"
exec 9<>"$work/hold"
convert -size 512x512 gradient:'#e0602a-#5a1a8a' "$work/cover.png"
/usr/bin/python3 "$fakes/fake_mpris_player.py" e2e Playing "Night Drive" "Norv Test Band" \
  "file://$work/cover.png" <&9 >"$work/player.log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$fakes/fake_notification_daemon.py" <&9 >"$work/notifications.log" 2>&1 &
pids+=($!)
wait_for_line "$work/player.log" "ready"
wait_for_line "$work/notifications.log" "ready"

xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)

island_id() { xwininfo -name 'Norv Island — Norv' | awk '/Window id/{print $4}'; }
blur_region() { xprop -id "$(island_id)" _KDE_NET_WM_BLUR_BEHIND_REGION; }
phases() { grep -a -c "Island phase $1" "$work/norv.log" || true; }
pref_is() { [ "$(pref "$1")" = "$2" ]; }
wait_pref() { # wait_pref <key> <value>
  wait_until pref_is "$1" "$2" || fail "$1 is '$(pref "$1")', expected '$2'"
}
# Clicks a dock button and waits until its section is stored and shown (the dock's buttons move
# as the selected one widens).
select_section() { # select_section <x> <section>
  xdotool mousemove "$1" $dock_y click 1
  wait_pref island.nook.section "$2"
  wait_settled "$nook_area" || fail "the $2 section did not come to rest"
}
# A picture of a screen area once it has come to rest, when pictures are asked for.
shot() {
  [ -n "$shots" ] || return 0
  wait_settled "$2"
  import -window root -crop "$2" "$shots/island-live-$1.png"
}
park() { park_pointer 100 700; }
# The nook of the default island: the 620-point card from y 2, the dock's capsule centred at
# x 720 below it. Each dock button is found by its section's order: music, monitor, focus,
# calendar; the selected one is wider (it shows its title). The dock is clicked only once the
# nook has finished opening.
hover_nook() {
  xdotool mousemove 720 18
  wait_until at_least "$1" phases "idle → hover" || fail "hovering the pill did not open the nook"
  wait_settled "$nook_area" || fail "the nook did not finish opening"
}
nook_area=$island_area

start_norv
# --- Glass asks the compositor for blur behind the chrome's shape (KWin reads it).
blur_region | grep -q 'CARDINAL) = ' || fail "no blur-behind region with glass on: $(blur_region)"
# The pill's metrics need a couple of samples (one a second) before they are worth a picture.
[ -n "$shots" ] && sleep 2.5
shot idle-metrics 520x60+460+0

# --- Hover opens the nook on its stored section (monitor by default).
[ -z "$(pref island.nook.section)" ] || [ "$(pref island.nook.section)" = monitor ] ||
  fail "unexpected stored section $(pref island.nook.section)"
hover_nook 1
shot nook-monitor "$nook_area"
dock_y=327
select_section 822 calendar
shot nook-calendar "$nook_area"
park

# --- The section survives a restart.
stop_norv
start_norv
[ "$(pref island.nook.section)" = calendar ] || fail "the section was not kept"
hover_nook 1
shot nook-calendar-after-restart "$nook_area"
select_section 710 focus
shot nook-focus "$nook_area"
select_section 620 music
shot nook-music "$nook_area"

# --- The play button reaches the player (through the media adapter or the media keys).
before=$(grep -c "call PlayPause" "$work/player.log" || true)
xdotool mousemove 760 147 click 1
wait_until at_least $((before + 1)) grep -c "call PlayPause" "$work/player.log" ||
  fail "the play button did not reach the player"
park
# The pill follows the player at its next media tick (every 2 s) before it is worth a picture.
[ -n "$shots" ] && sleep 2
shot idle-media 520x60+460+0

# --- Another application's notification: the card shows its text.
/usr/bin/python3 - <<'PY'
import dbus
bus = dbus.SessionBus()
n = dbus.Interface(bus.get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications"),
                   "org.freedesktop.Notifications")
n.Notify("Mail", 0, "", "Lunch at noon?", "Anna wrote to you", [], {}, 5000)
PY
wait_until at_least 1 grep -a -c "Island phase .* → notification" "$work/norv.log" ||
  fail "the notification did not show"
shot notification "$nook_area"

# --- Without glass the blur request is gone.
stop_norv
sqlite3 "$db" "UPDATE preferences SET value = 0 WHERE key = 'island.liquidGlass'"
start_norv
blur_region | grep -q 'not found' || fail "blur-behind region left without glass: $(blur_region)"
kill -0 "$norv" || fail "norv died"
echo "island_nook: ok"
