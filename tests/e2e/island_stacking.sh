#!/usr/bin/env bash
# Stacking under a real window manager (openbox) with a compositor: an active full-screen window
# does not cover the island (it is override-redirect), checked by a pixel probe on the pill. The
# run uses a synthetic notch (NORV_ISLAND_NOTCH=32), so it also checks the notched idle panel:
# 346 x 56 with its top 5 pixels above the screen. ISLAND_SCREENSHOT_DIR=<dir> also saves
# island-notch.png there. ISLAND_WM="xfwm4 --compositor=off" (or another window manager command)
# runs the same check under that window manager instead.
source "$(dirname "$0")/lib.bash"
read -r -a wm <<<"${ISLAND_WM:-openbox}"
for tool in xev "${wm[0]}" xcompmgr xdotool import sqlite3 /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "island_stacking: skipped ($tool missing)"; exit 0; }
done
start_xvfb

mkdir -p "$NORV_CONFIG_HOME/norv"
sqlite3 "$NORV_CONFIG_HOME/norv/preferences.sqlite3" \
  "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;
   INSERT INTO preferences VALUES ('island.enabled', 'bool', 1);
   INSERT INTO preferences VALUES ('island.liquidGlass', 'bool', 0);"

"${wm[@]}" >"$work/wm.log" 2>&1 &
pids+=($!)
xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)
# The window manager announces itself on the root window once it manages the screen; the
# compositor owns the screen's _NET_WM_CM_S0 selection.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
compositor_running() {
  /usr/bin/python3 - <<'PY'
import ctypes, ctypes.util, sys
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_WM_CM_S0", 0)) else 1)
PY
}
wait_until wm_running || fail "the window manager did not start"
wait_until compositor_running || fail "the compositor did not start"

NORV_ISLAND_NOTCH=32 "$norv_bin" 2>"$work/norv.log" &
norv=$!
pids+=($norv)
wait_for_line "$work/norv.log" "Dynamic Island shown on"
wait_for_line "$work/norv.log" "Launch finished"

# A notch of 32 on a 1440-point screen without a top panel: a 305.6-point pill in a canvas
# rounded up to 346, centred at 720, lifted 1 + 4 above the top edge.
[ "$(island_geometry)" = "547 -5 346 56" ] || fail "notched island at '$(island_geometry)'"

# A helper window made full-screen and active after the island appeared.
xev -geometry 600x400+100+100 >"$work/xev.log" 2>&1 &
pids+=($!)
wait_until window_named 'Event Tester' || fail "the helper window did not appear"
helper=$(xdotool search --name '^Event Tester$' | head -1)
/usr/bin/python3 - "$helper" <<'PY'
# Asks the window manager for _NET_WM_STATE_FULLSCREEN on the helper (xdotool 3.2016 cannot).
import ctypes, ctypes.util, sys
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
ev = Event()
ev.xclient.type = 33  # ClientMessage
ev.xclient.window = int(sys.argv[1])
ev.xclient.message_type = x.XInternAtom(d, b"_NET_WM_STATE", 0)
ev.xclient.format = 32
ev.xclient.data[0] = 1  # add
ev.xclient.data[1] = x.XInternAtom(d, b"_NET_WM_STATE_FULLSCREEN", 0)
ev.xclient.data[3] = 1
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(d, root, 0, (1 << 20) | (1 << 19), ctypes.byref(ev))
x.XFlush(d)
PY
xdotool windowactivate --sync "$helper" 2>/dev/null || xdotool windowfocus "$helper"
helper_size() { xwininfo -id "$helper" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
helper_full_screen() { [ "$(helper_size)" = "1440x900" ]; }
wait_until helper_full_screen || fail "the helper did not go full screen ($(helper_size))"
# The full-screen helper (white) covers the desktop once the compositor has drawn it.
wait_until pixel_is 100 500 "#FFFFFF" || fail "the full-screen helper is not on top of the desktop"
wait_settled 520x120+460+0 || fail "the screen did not settle over the island"

# The full-screen helper is white; the pill (opaque black at 0.92) must still show over it.
[ "$(pixel 100 500)" = "#FFFFFF" ] || fail "the full-screen helper is not on top of the desktop"
pill=$(pixel 720 20)
[ "$pill" != "#FFFFFF" ] || fail "the active full-screen window covers the island"
[ "$(pixel 400 20)" = "#FFFFFF" ] || fail "the island draws outside its chrome"
[ -n "${ISLAND_SCREENSHOT_DIR:-}" ] && import -window root -crop 520x120+460+0 "$ISLAND_SCREENSHOT_DIR/island-notch.png"
kill -0 "$norv" || fail "norv died"
echo "island_stacking: ok (pill $pill over a full-screen window)"
