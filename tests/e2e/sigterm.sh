#!/usr/bin/env bash
# SIGTERM, Ctrl+C in the terminal and Ctrl+Q in the main window end Norv through its normal
# termination steps with exit status 0.
source "$(dirname "$0")/lib.bash"
main_window_shown() { ! main_window_hidden; }
start_xvfb
for sig in TERM INT CTRL_Q; do
  log="$work/err-$sig.log"
  "$norv_bin" 2>"$log" &
  pid=$!
  wait_for_line "$log" "Launch finished"
  if [ "$sig" = CTRL_Q ]; then
    wait_until main_window_shown || fail "no main window to press Ctrl+Q in"
    window=$(xdotool search --onlyvisible --name '^Norv$' | head -1)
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
