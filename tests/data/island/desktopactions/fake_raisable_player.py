#!/usr/bin/python3
"""An MPRIS player for the nook's music button: org.mpris.MediaPlayer2.<name> on the session bus.

Usage: fake_raisable_player.py NAME STATUS CAN_RAISE(true|false)
Writes "ready" on stdout once the name is owned and "call Raise" for each Raise call; quits when
its stdin closes.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPS = "org.freedesktop.DBus.Properties"


class Player(dbus.service.Object):
    def __init__(self, bus, status, can_raise):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.status = status
        self.can_raise = can_raise

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        return self.GetAll(interface)[prop]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface == PLAYER:
            return {"PlaybackStatus": self.status}
        if interface == ROOT:
            return {"Identity": "Raisable Player", "CanRaise": self.can_raise}
        return {}

    @dbus.service.method(ROOT)
    def Raise(self):
        print("call Raise", flush=True)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(ROOT + "." + sys.argv[1], bus)
    player = Player(bus, sys.argv[2], sys.argv[3] == "true")
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin, GLib.IO_HUP | GLib.IO_IN, lambda *a: loop.quit())
    loop.run()
    del name, player


if __name__ == "__main__":
    main()
