#!/usr/bin/env bash
# The tray item under Xvfb on a private session bus: with a StatusNotifierWatcher present (a fake
# panel host), Norv registers its item, whose icon pixmap carries the readout drawn in light text
# and whose tooltip gives it in full; activating the item opens the popover. Without any tray
# host Norv says so once and keeps running.
source "$(dirname "$0")/lib.bash"
data="$(cd "$(dirname "$0")/../data/monitor-ui" && pwd)"
start_xvfb

bus_pid=""
norv=""
watcher=""
stop() {
  for pid in $norv $watcher; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in $norv $watcher; do wait "$pid" 2>/dev/null || true; done
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
}
trap 'stop; cleanup' EXIT

start_bus() {
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  bus_pid=$(sed -n 2p <<<"$out")
  export DBUS_SESSION_BUS_ADDRESS
}

# CPU and RAM readouts on (RAM is off by default).
store="$NORV_CONFIG_HOME/norv/preferences.sqlite3"
mkdir -p "$(dirname "$store")"
/usr/bin/python3 - "$store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID")
db.executemany("INSERT INTO preferences VALUES (?, ?, ?)",
               [("menubar.cpu", "bool", 1), ("menubar.ram", "bool", 1)])
db.commit()
PY

# 1. A desktop with a tray host.
start_bus
/usr/bin/python3 "$data/fake_sni_watcher.py" "$work" >"$work/watcher.out" 2>&1 &
watcher=$!
wait_for_line "$work/watcher.out" "^ready"
"$norv_bin" 2>"$work/norv.log" &
norv=$!
wait_for_line "$work/norv.log" "Launch finished"
wait_for_line "$work/watcher.out" "^item "
line=$(grep '^item ' "$work/watcher.out" | tail -1)
echo "$line"
grep -q "Tray item shown" "$work/norv.log" || fail "Norv did not see the tray host"
[[ "$line" =~ tooltip=Norv_\|_CPU_[0-9]+%__RAM_[0-9]+% ]] || fail "tooltip lacks the readout: $line"
[[ "$line" =~ pixmap=([0-9]+)x([0-9]+)\ opaque=([0-9]+)\ bright=([0-9]+) ]] || fail "no icon pixmap: $line"
w=${BASH_REMATCH[1]} opaque=${BASH_REMATCH[3]} bright=${BASH_REMATCH[4]}
[ "$w" -ge 32 ] || fail "largest icon only ${w}px wide"
# The plate fills most of the icon and the two rows of figures are drawn on it in light text.
[ "$opaque" -gt $((w * w / 2)) ] || fail "icon mostly blank: $opaque opaque pixels"
[ "$bright" -gt $((w * w / 20)) ] || fail "no readout text in the icon: $bright light pixels"
[ "$bright" -lt $((w * w / 2)) ] || fail "icon is a light blob, not text: $bright light pixels"
convert "$work/icon.pam" "$work/icon.png" 2>/dev/null || true
[ -n "${NORV_E2E_KEEP:-}" ] && cp "$work/icon.png" "$NORV_E2E_KEEP/" || true

# Clicking the item (Activate) opens the popover next to the pointer.
service=$(awk '{print $2}' <<<"$line")
xdotool mousemove 1400 5
gdbus call --session --dest "$service" --object-path /StatusNotifierItem \
  --method org.kde.StatusNotifierItem.Activate 1400 5 >/dev/null
popover_visible() { xdotool search --onlyvisible --name '^Norv Tray$' >/dev/null 2>&1; }
wait_until popover_visible || fail "the popover did not open"
popup=$(xdotool search --onlyvisible --name '^Norv Tray$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$popup")"
[ "$WIDTH" -eq 300 ] || fail "popover is $WIDTH wide"
[ $((X + WIDTH)) -le 1440 ] || fail "popover leaves the screen at x $X"
[ -n "${NORV_E2E_KEEP:-}" ] && import -window "$popup" "$NORV_E2E_KEEP/popover.png" || true
kill -0 "$norv" || fail "norv died"
stop
norv="" watcher=""

# 2. No tray host at all: one log line, and Norv keeps working.
start_bus
"$norv_bin" 2>"$work/norv2.log" &
norv=$!
wait_for_line "$work/norv2.log" "Launch finished"
# Deliberately some time on: a couple of samples (one a second) pass, and neither ends Norv
# nor says again that there is no tray.
sleep 2.5
kill -0 "$norv" || fail "norv died without a tray host"
[ "$(grep -c 'No system tray' "$work/norv2.log")" -eq 1 ] || fail "expected one no-tray line"
echo "PASS"
