#!/usr/bin/python3
"""A window of another program that files are dragged from, as from a GTK 3 file manager.

usage: gtk_file_drag_source.py --frame X,Y,W,H FILE...

A press on it and a move past GTK's drag threshold start a drag of the files, offered as a list
of URIs for a copy. It prints "shown" once its window is mapped (by the window manager, where
one runs), "dragging" as the drag starts and "done copy" (or "done other") when the drag ends,
then quits.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def main():
    if len(sys.argv) < 4 or sys.argv[1] != "--frame":
        return 2
    x, y, width, height = (int(value) for value in sys.argv[2].split(","))
    uris = [GLib.filename_to_uri(path, None) for path in sys.argv[3:]]

    window = Gtk.Window(type=Gtk.WindowType.TOPLEVEL)
    window.set_decorated(False)
    window.move(x, y)
    window.set_default_size(width, height)
    area = Gtk.EventBox()
    window.add(area)
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    area.drag_source_add_uri_targets()

    failed = []
    area.connect("drag-begin", lambda *_: say("dragging"))
    area.connect("drag-data-get", lambda _widget, _context, data, _info, _time: data.set_uris(uris))
    area.connect("drag-failed", lambda _widget, _context, result: failed.append(result) or False)

    def ended(_widget, context):
        copied = not failed and context.get_selected_action() == Gdk.DragAction.COPY
        say("done copy" if copied else "done other")
        GLib.idle_add(Gtk.main_quit)

    area.connect("drag-end", ended)
    window.connect("map-event", lambda *_: GLib.idle_add(lambda: say("shown")))
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
