#!/usr/bin/env bash
# norv clean on a private home: preview lists what the cleaner would remove, delete removes
# exactly that and nothing outside the cache, prints what it freed, and the run is remembered in
# the history.
source "$(dirname "$0")/lib.bash"
export HOME="$work/home" TMPDIR="$work/tmp"
unset XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME/.cache/app/nested" "$HOME/Documents" "$TMPDIR"
printf 'cache one' >"$HOME/.cache/app/one.bin"
printf 'cache two' >"$HOME/.cache/app/nested/two.bin"
printf 'keep me' >"$HOME/Documents/report.txt"
ln -s "$HOME/Documents/report.txt" "$HOME/.cache/app/link-to-report"

"$norv_bin" clean --list >"$work/list.out" || fail "--list failed"
grep -q "^userCaches" "$work/list.out" || fail "--list does not name userCaches"

"$norv_bin" clean --preview --json userCaches >"$work/preview.json" || fail "--preview failed"
count=$(/usr/bin/python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/preview.json")
[ "$count" -eq 2 ] || fail "preview lists $count files, expected 2: $(cat "$work/preview.json")"
grep -q "report.txt\|link-to-report" "$work/preview.json" && fail "preview offers a link or a document"

"$norv_bin" clean --preview userCaches >"$work/preview.out" || fail "--preview failed"
size=$(sed -n 's/^userCaches *2 files · //p' "$work/preview.out")
[ -n "$size" ] || fail "preview does not count 2 files in userCaches: $(cat "$work/preview.out")"

"$norv_bin" clean --delete userCaches </dev/null >"$work/refused.out" 2>&1 && fail "--delete without --yes and without a terminal must not delete"
[ -f "$HOME/.cache/app/one.bin" ] || fail "a refused delete removed a file"

"$norv_bin" clean --delete --yes userCaches >"$work/delete.out" 2>&1 || fail "--delete failed: $(cat "$work/delete.out")"
grep -qx "Freed $size" "$work/delete.out" || fail "delete did not report freeing $size: $(cat "$work/delete.out")"
grep -q "^failed:" "$work/delete.out" && fail "delete reported failures: $(cat "$work/delete.out")"
grep -q "Freed" "$work/refused.out" && fail "a refused delete reported freed bytes"
[ -e "$HOME/.cache/app/one.bin" ] && fail "one.bin was not deleted"
[ -e "$HOME/.cache/app/nested/two.bin" ] && fail "two.bin was not deleted"
[ "$(cat "$HOME/Documents/report.txt")" = "keep me" ] || fail "the document outside the cache changed"
[ -L "$HOME/.cache/app/link-to-report" ] || fail "the symbolic link was removed"
history=$(/usr/bin/python3 - "$NORV_CONFIG_HOME/norv/preferences.sqlite3" <<'PY'
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("SELECT value FROM preferences WHERE key = 'cleaner.history'").fetchone()
print(row[0].decode() if row and isinstance(row[0], bytes) else (row[0] if row else ""))
PY
)
case "$history" in *freed*|*Freed*|*bytes*) ;; *) fail "the clean is not in the history: $history" ;; esac
echo "clean_cli: ok"
