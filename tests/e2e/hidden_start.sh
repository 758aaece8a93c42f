#!/usr/bin/env bash
# The login start and the launcher's actions: "norv --hidden" brings up the island but no main
# window (and a second hidden start leaves it so), "norv --open systemMonitor" brings the window
# forward on that screen, closing it on a desktop without a tray posts one notification on how to
# come back (once: the second close posts none), and "norv --quit" ends the running Norv, or says
# that none runs.
source "$(dirname "$0")/lib.bash"
fakes="$(cd "$(dirname "$0")/../data/island/data/fakes" && pwd)"
start_xvfb
start_session_bus

# The fake notification daemon runs until its stdin (a pipe held open here) closes.
mkfifo "$work/hold"
exec 9<>"$work/hold"
/usr/bin/python3 "$fakes/fake_notification_daemon.py" <&9 >"$work/notifications.log" 2>&1 &
pids+=($!)
wait_for_line "$work/notifications.log" "ready"

# Asks a window to close the way a window manager's close button does (WM_DELETE_WINDOW).
close_window() {
  /usr/bin/python3 - "$1" <<'PY'
import ctypes, ctypes.util, sys
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
d = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, window, 0, 0, ctypes.byref(event))
x.XFlush(d)
PY
}
# The island on, so a hidden start has something to show.
mkdir -p "$NORV_CONFIG_HOME/norv"
/usr/bin/python3 - "$NORV_CONFIG_HOME/norv/preferences.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID")
db.execute("INSERT INTO preferences VALUES ('island.enabled', 'bool', 1)")
db.commit()
PY

main_window() { xdotool search --onlyvisible --name '^Norv$' | sed -n 1p; }
main_window_shown() { [ -n "$(main_window)" ]; }
notifications() { grep -c "^notify " "$work/notifications.log" || true; }

# A desktop whose first UI language is Russian: a first start speaks Russian.
LANGUAGE=ru:en "$norv_bin" --hidden >"$work/norv.out" 2>"$work/norv.log" &
norv=$!
pids+=($norv)
wait_for_line "$work/norv.log" "Launch finished"
wait_for_line "$work/norv.log" "Dynamic Island shown on"
main_window_hidden || fail "a hidden start showed the main window"

timeout 20 "$norv_bin" --hidden >"$work/second.out" 2>&1 || fail "second hidden start: $(cat "$work/second.out")"
grep -q "already running" "$work/second.out" || fail "second hidden start did not find Norv: $(cat "$work/second.out")"
main_window_hidden || fail "a second hidden start showed the main window"

timeout 20 "$norv_bin" --open systemMonitor >"$work/open.out" 2>&1 || fail "--open: $(cat "$work/open.out")"
wait_for_line "$work/norv.log" "Open systemMonitor requested by another launch"
wait_until main_window_shown || fail "--open did not bring the main window forward"

# No tray under a bare Xvfb: closing the window leaves Norv running and says how to come back.
close_window "$(main_window)"
wait_until main_window_hidden || fail "the main window did not close"
wait_for_line "$work/norv.log" "Main window closed without a tray"
wait_until at_least 1 notifications || fail "no notification on how to come back"
# No language was chosen, and the desktop's first one is Russian.
grep -q "^notify Norv продолжает работать" "$work/notifications.log" ||
  fail "the notification is not the Russian text: $(cat "$work/notifications.log")"
kill -0 "$norv" || fail "Norv ended when its window closed"

# Once: after the next close only the quit follows.
timeout 20 "$norv_bin" >"$work/again.out" 2>&1 || fail "open again: $(cat "$work/again.out")"
wait_until main_window_shown || fail "the main window did not come back"
close_window "$(main_window)"
wait_until main_window_hidden || fail "the main window did not close the second time"

timeout 20 "$norv_bin" --quit >"$work/quit.out" 2>&1 || fail "--quit: $(cat "$work/quit.out")"
grep -q "asked to quit" "$work/quit.out" || fail "--quit: $(cat "$work/quit.out")"
wait "$norv" || fail "Norv exited with $? after --quit"
grep -q "Quit requested by another launch" "$work/norv.log" || fail "the quit request was not logged"
[ "$(grep -c "Main window closed without a tray" "$work/norv.log")" -eq 1 ] || fail "the notification was posted twice"
[ "$(notifications)" -eq 1 ] || fail "$(notifications) notifications: $(cat "$work/notifications.log")"

timeout 20 "$norv_bin" --quit >"$work/none.out" 2>&1 || fail "--quit with none running: $(cat "$work/none.out")"
grep -q "not running" "$work/none.out" || fail "--quit with none running: $(cat "$work/none.out")"
echo "hidden_start: ok"
