#!/usr/bin/python3
"""A StatusNotifierWatcher with a host, as a desktop panel provides one, for tray tests.

Owns org.kde.StatusNotifierWatcher on the session bus, says a host is registered, and records
every item that registers. For each item (and again whenever the item announces a new icon or
tooltip) it reads the item's properties and prints one line:

    item <service> <path> tooltip=<title> pixmap=<w>x<h> opaque=<n> bright=<n>

where the pixmap is the largest IconPixmap, opaque counts pixels with alpha > 200 and bright
those that are also light (the readout's text). The largest pixmap is saved as
<outdir>/icon.pam (a PAM image ImageMagick reads). Prints "ready" once the name is owned.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
outdir = sys.argv[1] if len(sys.argv) > 1 else "."


def analyse(pixmaps):
    if not pixmaps:
        return (0, 0, 0, 0, b"")
    w, h, data = max(pixmaps, key=lambda p: int(p[0]) * int(p[1]))
    w, h, data = int(w), int(h), bytes(bytearray(data))
    opaque = bright = 0
    rgba = bytearray()
    # ARGB32 in network byte order: A, R, G, B per pixel.
    for i in range(0, min(len(data), w * h * 4), 4):
        a, r, g, b = data[i], data[i + 1], data[i + 2], data[i + 3]
        rgba += bytes((r, g, b, a))
        if a > 200:
            opaque += 1
            if min(r, g, b) > 200:
                bright += 1
    return (w, h, opaque, bright, bytes(rgba))


INTROSPECTION = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>
"""


class Watcher(dbus.service.Object):
    # Qt reads IsStatusNotifierHostRegistered through an introspected interface, so the
    # properties must be declared; dbus-python's generated introspection leaves them out.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    def __init__(self, bus):
        self.bus = bus
        self.items = []
        super().__init__(bus, "/StatusNotifierWatcher")

    @dbus.service.method(WATCHER, in_signature="s", out_signature="",
                         sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Items pass either their bus name or an object path on their own connection.
        if service.startswith("/"):
            name, path = sender, service
        else:
            name, path = service, "/StatusNotifierItem"
        self.items.append((name, path))
        self.StatusNotifierItemRegistered("%s%s" % (name, path))
        for signal in ("NewIcon", "NewToolTip"):
            self.bus.add_signal_receiver(lambda *a, n=name, p=path: self.report(n, p),
                                         signal_name=signal, dbus_interface=ITEM,
                                         bus_name=name, path=path)
        GLib.timeout_add(300, lambda: self.report(name, path) and False)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        return self.GetAll(interface)[prop]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(
                ["%s%s" % item for item in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    def report(self, name, path):
        try:
            obj = self.bus.get_object(name, path)
            props = obj.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE, timeout=5)
        except dbus.DBusException as error:
            print("error %s %s" % (name, error), flush=True)
            return False
        tooltip = props.get("ToolTip")
        title = " | ".join(str(tooltip[2]).split("\n")) + " " + str(tooltip[3]) if tooltip else ""
        w, h, opaque, bright, rgba = analyse(props.get("IconPixmap", []))
        if w:
            with open("%s/icon.pam" % outdir, "wb") as f:
                f.write(("P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n"
                         "ENDHDR\n" % (w, h)).encode())
                f.write(rgba)
        print("item %s %s tooltip=%s pixmap=%dx%d opaque=%d bright=%d"
              % (name, path, title.strip().replace(" ", "_"), w, h, opaque, bright), flush=True)
        return False


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    Watcher(bus)
    if bus.request_name(WATCHER) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        print("name taken", flush=True)
        return 1
    print("ready", flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
