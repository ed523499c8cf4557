#!/usr/bin/python3
"""Prints the id of a mapped top-level window of process PID whose title is TITLE.

The title is read from _NET_WM_NAME, which is always UTF-8, so the match does not depend on
the locale of the test or of the program (the old WM_NAME holds bytes in the program's own
encoding). Usage: find-window.py PID TITLE; exit status 1 when there is no such window.
"""
import sys

from Xlib import X, display

pid, title = int(sys.argv[1]), sys.argv[2].encode("utf-8", "surrogateescape")
d = display.Display()
net_pid = d.intern_atom("_NET_WM_PID")
net_name = d.intern_atom("_NET_WM_NAME")
utf8 = d.intern_atom("UTF8_STRING")


def prop(window, atom, kind):
    try:
        reply = window.get_full_property(atom, kind)
    except Exception:  # the window went away meanwhile
        return None
    return reply.value if reply else None


def walk(window):
    try:
        children = window.query_tree().children
    except Exception:
        return
    for child in children:
        yield child
        yield from walk(child)


for window in walk(d.screen().root):
    owner = prop(window, net_pid, X.AnyPropertyType)
    if owner is None or len(owner) == 0 or owner[0] != pid:
        continue
    try:
        if window.get_attributes().map_state != X.IsViewable:
            continue
    except Exception:
        continue
    name = prop(window, net_name, utf8)
    if name is not None and bytes(name) == title:
        print(window.id)
        sys.exit(0)
sys.exit(1)
