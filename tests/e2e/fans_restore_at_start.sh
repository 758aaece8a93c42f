#!/usr/bin/env bash
# A run of Norv died with a fan under manual control (pwm1_enable left at 1, the saved SmartFan
# mode 5 and the manual flag in the store). The next start gives the fan back before the launch
# is over and before the monitor screen is ever opened, and clears the stored flag.
source "$(dirname "$0")/lib.bash"
data="$(cd "$(dirname "$0")/../data/monitor" && pwd)"
start_xvfb
start_session_bus

cp -a "$data/hwmon-nct6775" "$work/hwmon"
enable="$work/hwmon/sys/class/hwmon/hwmon2/pwm1_enable"
echo 1 >"$enable"
export NORV_HWMON_ROOT="$work/hwmon"

store="$NORV_CONFIG_HOME/norv/preferences.sqlite3"
mkdir -p "$(dirname "$store")"
/usr/bin/python3 - "$store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID")
saved = b'{"chip":"nct6775","path":"sys/class/hwmon/hwmon2/pwm1_enable","value":"5"}'
db.executemany("INSERT INTO preferences VALUES (?, ?, ?)",
               [("fan.manual.0", "bool", 1), ("fan.manual.0.duty", "int", 90),
                ("fan.savedMode.0", "data", saved)])
db.commit()
PY

"$norv_bin" 2>"$work/norv.log" &
norv=$!
pids+=($norv)
wait_for_line "$work/norv.log" "Launch finished"
[ "$(cat "$enable")" = 5 ] || fail "pwm1_enable is $(cat "$enable"), not given back to 5"
given=$(grep -n "left under manual control by a previous run" "$work/norv.log" | head -1 | cut -d: -f1)
launched=$(grep -n "Launch finished" "$work/norv.log" | head -1 | cut -d: -f1)
[ -n "$given" ] || fail "no give-back logged"
[ "$given" -lt "$launched" ] || fail "fan given back only after the launch"
kill "$norv"
wait "$norv" 2>/dev/null || true
left=$(/usr/bin/python3 - "$store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
rows = db.execute("SELECT key, value FROM preferences WHERE key LIKE 'fan.%'").fetchall()
print(" ".join(f"{k}={v}" for k, v in rows if not (k == "fan.manual.0" and v == 0)))
PY
)
[ -z "$left" ] || fail "stale fan keys left: $left"
echo "ok: the abandoned fan was given back at start"
