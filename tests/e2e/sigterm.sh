#!/usr/bin/env bash
# SIGTERM (and Ctrl+C) end Norv through its normal termination steps with exit status 0.
source "$(dirname "$0")/lib.bash"
start_xvfb
for sig in TERM INT; do
  log="$work/err-$sig.log"
  "$norv_bin" 2>"$log" &
  pid=$!
  wait_for_line "$log" "Launch finished"
  kill -s "$sig" "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$log"; fail "SIG$sig: exit status $status"; }
  grep -q "Termination steps finished" "$log" || { cat "$log"; fail "SIG$sig: termination steps did not run"; }
done
echo "sigterm: ok"
