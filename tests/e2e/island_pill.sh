#!/usr/bin/env bash
# The running island's pill under Xvfb with a compositor (xcompmgr), on a private session bus and
# a private PulseAudio server:
# - recording from the microphone turns the pill into the microphone activity, and it goes back
#   when the recording stops;
# - a focus timer started from the nook turns the pill into the focus capsule;
# - a synthetic notch (NORV_ISLAND_NOTCH) fuses the pill with it.
# ISLAND_SCREENSHOT_DIR=<dir> also saves island-live-*.png there.
source "$(dirname "$0")/lib.bash"
for tool in xcompmgr xdotool import compare sqlite3 dbus-daemon pulseaudio pactl parec; do
  command -v "$tool" >/dev/null || { echo "island_pill: skipped ($tool missing)"; exit 0; }
done
shots=${ISLAND_SCREENSHOT_DIR:-}
start_xvfb

db="$NORV_CONFIG_HOME/norv/preferences.sqlite3"
mkdir -p "$NORV_CONFIG_HOME/norv"
# System metrics off: the idle pill is then the bare capsule, so what the activities add shows.
sqlite3 "$db" \
  "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;
   INSERT INTO preferences VALUES ('island.enabled', 'bool', 1);
   INSERT INTO preferences VALUES ('app.language', 'string', 'en');
   INSERT INTO preferences VALUES ('island.event.systemMetrics', 'bool', 0);
   INSERT INTO preferences VALUES ('island.event.microphone', 'bool', 1);
   INSERT INTO preferences VALUES ('island.nook.section', 'string', 'focus');"

start_session_bus

# A private PulseAudio server with a null microphone, reached through PULSE_SERVER.
mkdir -p "$work/pulse"
cat >"$work/pulse/default.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native
load-module module-null-sink sink_name=speakers
load-module module-null-source source_name=mic description=Microphone
set-default-sink speakers
set-default-source mic
EOF
XDG_RUNTIME_DIR="$work/pulse" HOME="$work/pulse" pulseaudio -n --daemonize=no \
  --exit-idle-time=-1 --disallow-exit -F "$work/pulse/default.pa" >"$work/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER="unix:$work/pulse/native"
pulse_up() { pactl info >/dev/null 2>&1; }
wait_until pulse_up || { echo "island_pill: skipped (PulseAudio did not start)"; exit 0; }

xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)

pill_area=520x60+460+0
grab() { import -window root -crop "$pill_area" +repage "$work/$1.png"; }
# Pixels that differ between two grabs (ImageMagick prints the count on stderr).
differing() {
  { compare -metric AE -fuzz 8% "$work/$1.png" "$work/$2.png" null: 2>&1 || true; } |
    awk '{ printf "%d", $1 }'
}
# Keeps a picture of the pill once it has come to rest, when pictures are asked for.
keep() { # keep <picture name>
  [ -n "$shots" ] || return 0
  wait_settled "$pill_area"
  import -window root -crop "$pill_area" +repage "$shots/island-live-$1.png"
}
park() { park_pointer 100 700; }
# The pill differs from grab $1 by more (">") or less ("<") than N pixels; grabs it as $4.
pill_differs() { # pill_differs <reference> <op> <pixels> <name>
  grab "$4"
  local n
  n=$(differing "$1" "$4")
  if [ "$2" = ">" ]; then [ "${n:-0}" -gt "$3" ]; else [ "${n:-999999}" -lt "$3" ]; fi
}
wait_pill() { wait_until pill_differs "$@"; }

start_norv
wait_settled "$pill_area" || fail "the pill did not settle after the start"
grab plain

# --- The microphone records: the pill shows the activity, and drops it when recording stops.
parec -d mic --raw >/dev/null 2>"$work/parec.log" &
recorder=$!
pids+=($recorder)
wait_pill plain ">" 400 microphone || fail "the pill did not change while the microphone records"
keep idle-microphone
kill "$recorder"
wait "$recorder" 2>/dev/null || true
wait_pill plain "<" 150 after-microphone || fail "the microphone activity stayed after recording stopped"

# --- A focus timer started in the nook (stored section: focus) shows the focus capsule.
xdotool mousemove 720 18
wait_for_line "$work/norv.log" "Island phase idle → hover"
# The Start button is clicked once the nook has finished opening.
wait_settled "$island_area" || fail "the nook did not finish opening"
[ -n "$shots" ] && import -window root -crop "$island_area" "$shots/island-live-nook-focus-start.png" || true
xdotool mousemove 680 155 click 1 # the Start button below the minute dial
park
wait_pill plain ">" 400 focus || fail "the pill did not show the focus capsule"
keep idle-focus

# --- A synthetic notch: the pill is drawn fused with it.
stop_norv
export NORV_ISLAND_NOTCH=32
start_norv
wait_settled "$pill_area" || fail "the notched pill did not settle after the start"
grab notch
keep idle-notch
[ "$(differing plain notch)" != 0 ] || fail "the notch did not change the pill"
kill -0 "$norv" || fail "norv died"
echo "island_pill: ok"
