#!/usr/bin/python3
# A stand-in for the desktop's screen saver on the session bus: answers Inhibit with a new cookie
# and records every call, one line each, in LOG ("Inhibit <application> <reason> <cookie>",
# "UnInhibit <cookie>").   fake_screensaver.py LOG
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="Inhibit">
      <arg type="s" name="application_name" direction="in"/>
      <arg type="s" name="reason_for_inhibit" direction="in"/>
      <arg type="u" name="cookie" direction="out"/>
    </method>
    <method name="UnInhibit">
      <arg type="u" name="cookie" direction="in"/>
    </method>
  </interface>
</node>
"""
log = open(sys.argv[1], "a", buffering=1, encoding="utf-8")
cookies = iter(range(1, 1000))


def call(connection, sender, path, interface, method, parameters, invocation):
    if method == "Inhibit":
        application, reason = parameters.unpack()
        cookie = next(cookies)
        log.write(f"Inhibit {application} {reason} {cookie}\n")
        invocation.return_value(GLib.Variant("(u)", (cookie,)))
    elif method == "UnInhibit":
        (cookie,) = parameters.unpack()
        log.write(f"UnInhibit {cookie}\n")
        invocation.return_value(None)


def acquired(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object("/org/freedesktop/ScreenSaver", node.interfaces[0], call, None, None)


def named(connection, name):
    log.write("ready\n")


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.ScreenSaver", Gio.BusNameOwnerFlags.NONE, acquired, named,
                 lambda *_: sys.exit(1))
GLib.MainLoop().run()
