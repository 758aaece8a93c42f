#!/usr/bin/env bash
# A readable store whose values have the wrong kinds (a number for the theme, text for the
# interval, an unknown kind): Norv starts on defaults and leaves every stored value as it was.
source "$(dirname "$0")/lib.bash"
start_xvfb
store="$NORV_CONFIG_HOME/norv/preferences.sqlite3"
mkdir -p "$(dirname "$store")"
/usr/bin/python3 - "$store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID")
rows = [
    ("theme", "int", 7),
    ("app.language", "bool", 1),
    ("monitor.interval", "string", "fast"),
    ("runInBackground", "string", "yes"),
    ("island.compactHeight", "string", "tall"),
    ("island.widget.order", "int", 3),
    ("island.enabled", "mystery", b"\x00\x01"),
    ("menubar.cpu", "bool", None),
]
db.executemany("INSERT INTO preferences VALUES (?, ?, ?)", rows)
db.commit()
PY
# Norv's own bookkeeping keys (org.norv.*) may be added; the user's values must stay as they were.
dump() {
  /usr/bin/python3 - "$store" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT * FROM preferences WHERE key NOT LIKE 'org.norv.%'")
print(sorted(rows.fetchall()))
PY
}
before=$(dump)
shot="$work/shot.png"
"$norv_bin" --screenshot "$shot" >"$work/out.log" 2>"$work/err.log" || { cat "$work/err.log"; fail "norv exited with $?"; }
ls "$NORV_CONFIG_HOME"/norv/preferences.sqlite3.corrupt-* >/dev/null 2>&1 && fail "a readable store was treated as corrupt"
after=$(dump)
[ "$before" = "$after" ] || fail "stored values changed: $after"
# The theme falls back to dark: the detail area (its right margin, beside the page) is painted
# with the dark window colour.
pixel=$(convert "$shot" -format '%[pixel:p{1165,500}]' info:)
case "$pixel" in
  "srgb(31,32,36)"|"rgb(31,32,36)"|"#1F2024"*) ;;
  *) fail "detail area colour is $pixel, not the dark theme's" ;;
esac
echo "wrong_kinds: ok"
