#!/usr/bin/env bash
# One Norv per user, decided by a lock in the private runtime folder: a later launch hands over
# to the running one, five launches at once leave exactly one Norv and four hand-overs, and a
# listener at the old shared path in /tmp is never talked to.
source "$(dirname "$0")/lib.bash"
start_xvfb

# Someone listens at the predictable path earlier versions used, and notes every visitor.
hash=$(printf '%s' "$NORV_CONFIG_HOME/norv" | sha1sum | cut -c1-12)
squat="/tmp/org.norv.app-$(id -u)-$hash"
rm -f "$squat"
/usr/bin/python3 - "$squat" "$work/squatter.log" <<'PY' &
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1]); server.listen(16)
open(sys.argv[2], "w").write("listening\n")
while True:
    connection, _ = server.accept()
    open(sys.argv[2], "a").write("contacted\n")
    connection.close()
PY
pids+=($!)
wait_for_line "$work/squatter.log" "listening"
trap 'rm -f "$squat"; cleanup' EXIT

# Counts the files among $2... that contain the pattern $1.
count_with() { local pattern=$1; shift; grep -l -- "$pattern" "$@" 2>/dev/null | wc -l; }

launches=()
for i in 1 2 3 4 5; do
  "$norv_bin" >"$work/out.$i" 2>"$work/err.$i" &
  launches[$i]=$!
  pids+=($!)
done
# The files are named, not globbed: a launch in the background creates its file when it starts.
e2e_timeout=60 wait_until at_least 4 count_with "already running" "$work"/out.{1..5} || fail "four launches did not hand over: $(cat "$work"/out.? "$work"/err.?)"
primary=""
for i in 1 2 3 4 5; do
  grep -q "already running" "$work/out.$i" && continue
  [ -z "$primary" ] || fail "launches $primary and $i both stayed"
  primary=$i
done
[ -n "$primary" ] || fail "no launch stayed"
for i in 1 2 3 4 5; do
  [ "$i" = "$primary" ] && continue
  wait "${launches[$i]}" || fail "hand-over $i exited with $?"
done
kill -0 "${launches[$primary]}" || fail "the instance that stayed died: $(cat "$work/err.$primary")"
wait_for_line "$work/err.$primary" "Launch finished"
hand_overs() { grep -c "Open requested by another launch" "$work/err.$primary" || true; }
wait_until at_least 4 hand_overs || true
[ "$(grep -c "Open requested by another launch" "$work/err.$primary")" -eq 4 ] || fail "the instance did not get four hand-overs: $(cat "$work/err.$primary")"

# One more, later: still a hand-over to the same instance.
timeout 20 "$norv_bin" >"$work/late.out" 2>"$work/late.err" || fail "late launch failed: $(cat "$work/late.err")"
grep -q "already running" "$work/late.out" || fail "late launch did not hand over"
kill -0 "${launches[$primary]}" || fail "the instance died"

socket=$(ls "$XDG_RUNTIME_DIR"/org.norv.app-*.socket) || fail "no socket in the runtime folder"
[ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] || fail "the runtime folder is not private"
grep -q contacted "$work/squatter.log" && fail "Norv talked to the listener at $squat"

kill -TERM "${launches[$primary]}"; wait "${launches[$primary]}" || fail "instance exit status $?"
[ -e "$socket" ] && fail "the socket outlived its instance"
echo "single_instance: ok"
