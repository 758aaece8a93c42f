#!/usr/bin/env bash
# A second launch hands over to the running Norv, which brings its window forward, and exits.
source "$(dirname "$0")/lib.bash"
start_xvfb
"$norv_bin" 2>"$work/first.log" &
first=$!
wait_for_line "$work/first.log" "Launch finished"
timeout 20 "$norv_bin" >"$work/second.out" 2>"$work/second.err" || fail "second launch failed: $(cat "$work/second.err")"
grep -q "already running" "$work/second.out" || fail "second launch did not hand over"
wait_for_line "$work/first.log" "Open requested by another launch"
kill -0 "$first" || fail "first instance died"
kill -TERM "$first"; wait "$first" || fail "first instance exit status $?"
echo "single_instance: ok"
