#!/usr/bin/env bash
# Help, version and the commands' own help answer without a display; a display that does not
# answer ends the launch with a sentence and exit status 1, not an abort.
source "$(dirname "$0")/lib.bash"
unset DISPLAY

out=$("$norv_bin" --help) || fail "--help without a display: exit status $?"
for word in "Usage:" "--version" "clean" "monitor" "lock" "fans"; do
  grep -q -- "$word" <<<"$out" || fail "--help does not mention $word"
done
grep -Eq '^norv [0-9]+\.[0-9]+\.[0-9]+$' <<<"$("$norv_bin" --version)" ||
  fail "--version: $("$norv_bin" --version)"
"$norv_bin" help | grep -q "norv help COMMAND" || fail "norv help shows no usage"
"$norv_bin" help monitor | grep -q "usage: norv monitor" || fail "norv help monitor"
status=0
"$norv_bin" help no-such-command 2>"$work/help.err" || status=$?
[ "$status" -eq 1 ] || fail "help for an unknown command: exit status $status"
grep -q 'no command "no-such-command"' "$work/help.err" || fail "help for an unknown command says nothing"

status=0
"$norv_bin" 2>"$work/none.err" || status=$?
[ "$status" -eq 1 ] || fail "no display: exit status $status"
grep -q "no graphical session" "$work/none.err" || fail "no display: no explanation"

# A display number nobody serves.
status=0
DISPLAY=:987 "$norv_bin" 2>"$work/dead.err" || status=$?
[ "$status" -eq 1 ] || { cat "$work/dead.err"; fail "display that does not answer: exit status $status"; }
grep -q 'cannot open the display ":987"' "$work/dead.err" || { cat "$work/dead.err"; fail "display that does not answer: no explanation"; }
echo "cli_without_display: ok"
