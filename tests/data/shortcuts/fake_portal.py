#!/usr/bin/python3
"""A stand-in for the desktop portal's GlobalShortcuts interface on a private session bus.

It answers CreateSession and BindShortcuts through Request objects the way the portal does,
records what it was sent, and offers a test interface (org.norv.test.FakePortal) to read the
records and to make the portal emit Activated for a shortcut id.
Usage: fake_portal.py [--refuse-session]
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
IFACE = "org.freedesktop.portal.GlobalShortcuts"
REQUEST_IFACE = "org.freedesktop.portal.Request"
TEST_IFACE = "org.norv.test.FakePortal"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST_IFACE, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus, refuse_session):
        super().__init__(bus, PATH)
        self.bus = bus
        self.refuse_session = refuse_session
        self.sessions = []
        self.bound = []  # list of (session, [(id, trigger, description)])

    def _request_path(self, sender, token):
        return "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)

    def _answer(self, path, response, results):
        request = Request(self.bus, path)

        def emit():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.idle_add(emit)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss",
                         out_signature="v")
    def Get(self, interface, name):
        if interface == IFACE and name == "version":
            return dbus.UInt32(1)
        raise dbus.exceptions.DBusException("no such property",
                                            name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(IFACE, in_signature="a{sv}", out_signature="o",
                         sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        path = self._request_path(sender, options["handle_token"])
        session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"),
                                         options["session_handle_token"])
        if self.refuse_session:
            self._answer(path, 2, {})
        else:
            self.sessions.append(session)
            self._answer(path, 0, {"session_handle": dbus.String(session)})
        return dbus.ObjectPath(path)

    @dbus.service.method(IFACE, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        path = self._request_path(sender, options["handle_token"])
        entries = [(str(i), str(p.get("preferred_trigger", "")), str(p.get("description", "")))
                   for i, p in shortcuts]
        self.bound.append((str(session), entries))
        results = {"shortcuts": dbus.Array(
            [(i, {"description": d, "trigger_description": t}) for i, t, d in entries],
            signature="(sa{sv})")}
        self._answer(path, 0, results)
        return dbus.ObjectPath(path)

    @dbus.service.signal(IFACE, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method(TEST_IFACE, in_signature="", out_signature="as")
    def Sessions(self):
        return self.sessions

    @dbus.service.method(TEST_IFACE, in_signature="", out_signature="as")
    def LastBound(self):
        """The last bound set as "id=trigger" texts, in the order they were sent."""
        if not self.bound:
            return dbus.Array([], signature="s")
        return ["%s=%s" % (i, t) for i, t, _ in self.bound[-1][1]]

    @dbus.service.method(TEST_IFACE, in_signature="s", out_signature="")
    def Activate(self, shortcut_id):
        session = self.sessions[-1] if self.sessions else PATH
        self.Activated(dbus.ObjectPath(session), shortcut_id, dbus.UInt64(1), {})


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, "--refuse-session" in sys.argv)
    name = dbus.service.BusName(BUS_NAME, bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    return portal, name


if __name__ == "__main__":
    main()
