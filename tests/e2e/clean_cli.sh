#!/usr/bin/env bash
# norv clean on a private home: preview lists what the cleaner would remove, delete removes
# exactly that and nothing outside the cache, prints what it freed, and the run is remembered in
# the history. A file name holding terminal escapes is printed escaped; SIGTERM in the middle of
# a large clean stops it and records exactly what was freed.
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

# A second delete finds nothing to do, says so, and succeeds.
"$norv_bin" clean --delete --yes userCaches >"$work/again.out" 2>&1 || fail "a delete with nothing to do failed: $(cat "$work/again.out")"
grep -qx "Nothing to clean." "$work/again.out" || fail "the second delete did not say there is nothing to clean: $(cat "$work/again.out")"
usage_status=0; "$norv_bin" clean --delete --bogus >/dev/null 2>&1 || usage_status=$?
[ "$usage_status" -eq 2 ] || fail "a usage error exits with $usage_status, not 2"
"$norv_bin" clean --help | grep -q "^Exit status:" || fail "--help does not document the exit status"

# Names are bytes: a name that is not UTF-8 keeps its exact bytes in the JSON preview, and
# --exclude leaves a folder out of this run only.
mkdir -p "$HOME/.cache/bytes" "$HOME/.cache/keep"
printf 'x' >"$HOME/.cache/bytes/"$'caf\xe9-\xff.bin'
printf 'y' >"$HOME/.cache/keep/kept.bin"
"$norv_bin" clean --preview --json --exclude "$HOME/.cache/keep" userCaches >"$work/bytes.json" || fail "--preview --exclude failed"
/usr/bin/python3 - "$work/bytes.json" "$HOME/.cache" <<'PY' || fail "the JSON preview does not give exact paths: $(cat "$work/bytes.json")"
import base64, json, os, sys
entries = json.load(open(sys.argv[1]))
paths = [base64.b64decode(e["pathBase64"]) if "pathBase64" in e else e["path"].encode() for e in entries]
expected = os.path.join(sys.argv[2].encode(), b"bytes", b"caf\xe9-\xff.bin")
assert paths == [expected], paths
assert all("pathBase64" not in e or "\ufffd" in e["path"] for e in entries)
PY
"$norv_bin" clean --delete --yes --exclude "$HOME/.cache/keep" userCaches >"$work/exclude.out" 2>&1 || fail "--delete --exclude failed: $(cat "$work/exclude.out")"
[ -e "$HOME/.cache/keep/kept.bin" ] || fail "--exclude did not keep the folder"
[ -e "$HOME/.cache/bytes/"$'caf\xe9-\xff.bin' ] && fail "the file with a non-UTF-8 name was not deleted"
rm -rf "$HOME/.cache/keep" "$HOME/.cache/bytes"

# TMPDIR set to the home (a shell profile mistake) is skipped with a notice, and nothing in the
# home is offered.
printf 'my notes' >"$HOME/notes.txt"
TMPDIR="$HOME" "$norv_bin" clean --preview --json userTempFiles >"$work/home-tmp.json" 2>"$work/home-tmp.err" || fail "--preview with TMPDIR=HOME failed"
grep -q "skipped TMPDIR=$HOME: it is your home folder" "$work/home-tmp.err" || fail "no notice for TMPDIR=HOME: $(cat "$work/home-tmp.err")"
grep -q "notes.txt" "$work/home-tmp.json" && fail "a file of the home was offered as a temp file"
TMPDIR="$HOME" "$norv_bin" clean --delete --yes userTempFiles installerLeftovers >/dev/null 2>&1 || fail "a temp clean with TMPDIR=HOME failed"
[ "$(cat "$HOME/notes.txt")" = "my notes" ] || fail "a temp clean with TMPDIR=HOME deleted a personal file"

history_field() { # history_field NAME: one field of the stored cleaner history
  /usr/bin/python3 - "$NORV_CONFIG_HOME/norv/preferences.sqlite3" "$1" <<'PY'
import json, sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("SELECT value FROM preferences WHERE key = 'cleaner.history'").fetchone()
print(json.loads(row[0])[sys.argv[2]])
PY
}

# A name that would clear the screen, retitle the window and forge a line of output, in a folder
# this user may not change: its deletion fails and the name is reported.
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --bounding-set -dac_override,-dac_read_search,-fowner --)
evil=$'evil\e[2J\e]0;owned\a\nfailed: forged'
mkdir -p "$HOME/.cache/locked"
printf 'x' >"$HOME/.cache/locked/$evil"
chmod 555 "$HOME/.cache/locked"
"${as_user[@]}" "$norv_bin" clean --delete --yes userCaches >"$work/evil.out" 2>"$work/evil.err" && fail "a failed deletion was not reported in the exit status"
chmod 755 "$HOME/.cache/locked"
[ -e "$HOME/.cache/locked/$evil" ] || fail "the file in the locked folder went away"
grep -q $'\e' "$work/evil.out" "$work/evil.err" && fail "an escape sequence reached the terminal: $(cat -v "$work/evil.err")"
[ "$(grep -c '^failed:' "$work/evil.err")" -eq 1 ] || fail "the name forged a line: $(cat "$work/evil.err")"
grep -qF 'failed: evil\033[2J\033]0;owned\a\nfailed: forged: Permission denied' "$work/evil.err" || fail "the name is not shown escaped: $(cat "$work/evil.err")"
grep -qF 'Delete failed' "$work/evil.err" || fail "the failure is not logged"
rm -rf "$HOME/.cache/locked"

# A large clean stopped by SIGTERM once it has deleted some files.
total_before=$(history_field totalFreedBytes)
/usr/bin/python3 - "$HOME/.cache/big" <<'PY'
import os, sys
for d in range(100):
    folder = os.path.join(sys.argv[1], "d%02d" % d)
    os.makedirs(folder)
    for f in range(600):
        with open(os.path.join(folder, "f%03d" % f), "wb") as out:
            out.write(b"x" * 512)
PY
files_before=60000
"$norv_bin" clean --delete --yes userCaches >"$work/big.out" 2>"$work/big.err" &
cleaner=$!
pids+=($cleaner)
wait_for_line "$work/big.err" "Cleaning… [1-9]"
kill -TERM "$cleaner"
status=0; wait "$cleaner" || status=$?
[ "$status" -eq 143 ] || fail "a stopped clean exited with $status: $(cat "$work/big.err")"
grep -q "stopped by signal 15" "$work/big.err" || fail "the stop is not reported: $(tail -3 "$work/big.err")"
left=$(find "$HOME/.cache/big" -type f | wc -l)
[ "$left" -gt 0 ] || fail "the clean ran to its end before the signal"
freed=$(( (files_before - left) * 512 ))
[ "$freed" -gt 0 ] || fail "nothing was deleted before the signal"
[ "$(history_field lastFreedBytes)" -eq "$freed" ] || fail "history records $(history_field lastFreedBytes) bytes freed, $freed were"
[ "$(history_field totalFreedBytes)" -eq $((total_before + freed)) ] || fail "the total did not grow by $freed"
grep -q "^Freed " "$work/big.out" || fail "the stopped clean did not say what it freed"
echo "clean_cli: ok"
