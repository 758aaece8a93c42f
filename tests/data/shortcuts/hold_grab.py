#!/usr/bin/python3
"""Holds a passive key grab on the root window, as another program would, until killed.

Usage: hold_grab.py KEYSYM MODIFIER_MASK   (for example: hold_grab.py i 72 for Super+Alt+I)
Prints "held" once the server has accepted the grab.
"""
import ctypes
import signal
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                         ctypes.c_int, ctypes.c_int, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
keycode = x11.XKeysymToKeycode(display, x11.XStringToKeysym(sys.argv[1].encode()))
x11.XGrabKey(display, keycode, int(sys.argv[2]), x11.XDefaultRootWindow(display), 1, 1, 1)
x11.XSync(display, 0)
print("held", flush=True)
signal.sigwait([signal.SIGTERM, signal.SIGINT])
