#!/usr/bin/python3
"""A small MPRIS player for tests: org.mpris.MediaPlayer2.<name> on the session bus.

Usage: fake_mpris_player.py NAME STATUS TITLE [ARTIST] [ART_URL]
Writes "ready" on stdout once the name is owned. With FAKE_SLOW_METADATA=1 in the environment,
reading Metadata takes 1 s (a player that hangs). Each PlayPause/Next/Previous call is
printed as a line ("call PlayPause") and toggles/changes the state like a real player.
"""
import os
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PLAYER = "org.mpris.MediaPlayer2.Player"
ROOT = "org.mpris.MediaPlayer2"
PROPS = "org.freedesktop.DBus.Properties"


class Player(dbus.service.Object):
    def __init__(self, bus, status, title, artist, art_url):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.status = status
        self.title = title
        self.artist = artist
        self.art_url = art_url
        self.track = 1

    def metadata(self):
        meta = {"mpris:trackid": dbus.ObjectPath("/track/%d" % self.track),
                "xesam:title": self.title}
        if self.artist:
            meta["xesam:artist"] = dbus.Array([self.artist], signature="s")
        if self.art_url:
            meta["mpris:artUrl"] = self.art_url
        return dbus.Dictionary(meta, signature="sv")

    def player_props(self):
        return {"PlaybackStatus": self.status, "Metadata": self.metadata(),
                "CanPlay": True, "CanPause": True, "CanGoNext": True}

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        if prop == "Metadata" and os.environ.get("FAKE_SLOW_METADATA") == "1":
            time.sleep(1)
        return self.GetAll(interface)[prop]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface == PLAYER:
            return self.player_props()
        if interface == ROOT:
            return {"Identity": "Fake Player", "DesktopEntry": "fake-player", "CanRaise": False}
        return {}

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def changed(self):
        self.PropertiesChanged(PLAYER, {"PlaybackStatus": self.status,
                                        "Metadata": self.metadata()}, [])

    @dbus.service.method(PLAYER)
    def PlayPause(self):
        print("call PlayPause", flush=True)
        self.status = "Paused" if self.status == "Playing" else "Playing"
        self.changed()

    @dbus.service.method(PLAYER)
    def Next(self):
        print("call Next", flush=True)
        self.track += 1
        self.title = "Track %d" % self.track
        self.changed()

    @dbus.service.method(PLAYER)
    def Previous(self):
        print("call Previous", flush=True)
        self.changed()


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(ROOT + "." + sys.argv[1], bus)
    args = sys.argv[2:] + [""] * 3
    player = Player(bus, args[0], args[1], args[2], args[3])
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin, GLib.IO_HUP | GLib.IO_IN, lambda *a: loop.quit())
    loop.run()
    del name, player


if __name__ == "__main__":
    main()
