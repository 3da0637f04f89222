#!/usr/bin/python3
"""A stand-in desktop notification service for tests: owns
org.freedesktop.Notifications on the session bus and records every Notify and
CloseNotification call as one JSON line in the file given as argument 1. It
writes argument 2 (a ready file) once the name is owned."""
import json
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>
"""

log_path, ready_path = sys.argv[1], sys.argv[2]
next_id = [1]


def record(entry):
    with open(log_path, "a", encoding="utf-8") as log:
        log.write(json.dumps(entry) + "\n")


def on_call(connection, sender, path, interface, method, params, invocation):
    if method == "Notify":
        app_name, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
        ident = replaces or next_id[0]
        next_id[0] += 1
        record({"method": "Notify", "app_name": app_name, "replaces_id": replaces, "app_icon": icon,
                "summary": summary, "body": body, "hints": hints, "id": ident})
        invocation.return_value(GLib.Variant("(u)", (ident,)))
    elif method == "CloseNotification":
        (ident,) = params.unpack()
        record({"method": "CloseNotification", "id": ident})
        invocation.return_value(None)
        connection.emit_signal(None, path, interface, "NotificationClosed", GLib.Variant("(uu)", (ident, 3)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
    else:
        invocation.return_value(GLib.Variant("(ssss)", ("test", "test", "1", "1.2")))


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    connection.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call, None, None)


def on_name(connection, name):
    with open(ready_path, "w", encoding="utf-8") as ready:
        ready.write("ready\n")


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                 on_bus, on_name, lambda *a: sys.exit("could not own org.freedesktop.Notifications"))
GLib.MainLoop().run()
