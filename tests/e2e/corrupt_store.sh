#!/usr/bin/env bash
# A preferences file full of random bytes: Norv starts on defaults and keeps the damaged file
# aside. A file it may not read is reported and left where it is, never taken for damaged; a
# file it may read but not write is read, and Norv says that changes cannot be saved.
source "$(dirname "$0")/lib.bash"
start_xvfb
store="$NORV_CONFIG_HOME/norv/preferences.sqlite3"
mkdir -p "$(dirname "$store")"
head -c 8192 /dev/urandom >"$store"
cp "$store" "$work/original"
"$norv_bin" --screenshot "$work/shot.png" >"$work/out.log" 2>"$work/err.log" || { cat "$work/err.log"; fail "norv exited with $?"; }
kept=$(ls "$NORV_CONFIG_HOME"/norv/preferences.sqlite3.corrupt-* 2>/dev/null | head -n1)
[ -n "$kept" ] || fail "the damaged store was not kept aside"
cmp -s "$kept" "$work/original" || fail "the kept file differs from the damaged store"
[ -f "$store" ] || fail "no fresh store was created"
cmp -s "$store" "$work/original" && fail "the damaged store was reused"
[ "$(stat -c %a "$store")" = 600 ] || fail "the fresh store is not private: $(stat -c %a "$store")"
echo "corrupt_store: damaged file kept as $(basename "$kept")"

# As root, file modes bind only without the capabilities that override them.
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --bounding-set -dac_override,-dac_read_search,-fowner --)

rm -f "$NORV_CONFIG_HOME"/norv/preferences.sqlite3*
/usr/bin/python3 - "$store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID")
db.execute("INSERT INTO preferences VALUES ('app.language', 'string', 'en')")
db.commit()
PY
cp "$store" "$work/valid"
listing() { ls -A "$NORV_CONFIG_HOME/norv"; }

chmod 000 "$store"
before=$(listing)
"${as_user[@]}" "$norv_bin" --screenshot "$work/shot2.png" >"$work/out2.log" 2>"$work/err2.log" || { cat "$work/err2.log"; fail "norv exited with $?"; }
[ "$(listing)" = "$before" ] || fail "an unreadable store was moved or replaced: $(listing)"
[ "$(stat -c %a "$store")" = 0 ] || fail "the unreadable store's mode changed"
grep -q "cannot be used (Permission denied)" "$work/err2.log" || fail "the unreadable store was not reported: $(cat "$work/err2.log")"
chmod 600 "$store"
cmp -s "$store" "$work/valid" || fail "the unreadable store changed"
echo "corrupt_store: unreadable file reported and left in place"

chmod 444 "$store"
"${as_user[@]}" "$norv_bin" --screenshot "$work/shot3.png" >"$work/out3.log" 2>"$work/err3.log" || { cat "$work/err3.log"; fail "norv exited with $?"; }
grep -q "cannot be written (Permission denied); settings are read from it" "$work/err3.log" || fail "the read-only store was not reported: $(cat "$work/err3.log")"
ls "$NORV_CONFIG_HOME"/norv/preferences.sqlite3.corrupt-* >/dev/null 2>&1 && fail "the read-only store was moved aside"
chmod 600 "$store"
cmp -s "$store" "$work/valid" || fail "the read-only store changed"
echo "corrupt_store: ok"
