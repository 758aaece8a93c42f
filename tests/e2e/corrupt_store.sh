#!/usr/bin/env bash
# A preferences file full of random bytes: Norv starts on defaults and keeps the damaged file.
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
echo "corrupt_store: ok (kept as $(basename "$kept"))"
