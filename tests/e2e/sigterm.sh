#!/usr/bin/env bash
# SIGTERM, Ctrl+C in the terminal and Ctrl+Q in the main window end Norv through its normal
# termination steps with exit status 0.
source "$(dirname "$0")/lib.bash"
start_xvfb
for sig in TERM INT CTRL_Q; do
  log="$work/err-$sig.log"
  "$norv_bin" 2>"$log" &
  pid=$!
  wait_for_line "$log" "Launch finished"
  if [ "$sig" = CTRL_Q ]; then
    window=""
    for _ in $(seq 1 50); do
      window=$(xdotool search --onlyvisible --name '^Norv$' 2>/dev/null | head -1) && [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || fail "no main window to press Ctrl+Q in"
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+q
  else
    kill -s "$sig" "$pid"
  fi
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$log"; fail "$sig: exit status $status"; }
  grep -q "Termination steps finished" "$log" || { cat "$log"; fail "$sig: termination steps did not run"; }
done
echo "sigterm: ok"
